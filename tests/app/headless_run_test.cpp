#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"

namespace {
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each run is its own process, as two launches of the program are: class-wide state starts fresh.
std::string RunInChild(const engine::LaunchOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const HeadlessResult r = RunHeadless(options);
        const std::string text = std::to_string(r.exitCode) + " " + r.summary;
        if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}
} // namespace

// The whole program, headless: the first run starts the first level straight from the loading
// scene and saves the first-run state at quit; once two levels are unlocked the next run opens the map.
TEST(HeadlessRun, FirstRunPlaysLevelOneAndALaterRunWithTwoUnlockedLevelsOpensTheMap) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "stompville_headless_run_test";
    std::filesystem::remove_all(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.frames = 120;
    options.dataDir = dir.string();

    const std::string first = RunInChild(options);
    EXPECT_EQ(first.rfind("0 Headless run:", 0), 0u) << first;
    EXPECT_NE(first.find("scene \"Level01\""), std::string::npos) << first;
    const std::string state = ReadAll(dir / "state.json");
    ASSERT_FALSE(state.empty());
    EXPECT_NE(state.find("\"timesLaunched\":0"), std::string::npos) << state.substr(0, 200);
    const std::string analytics = ReadAll(dir / "analytics.jsonl");
    EXPECT_NE(analytics.find(R"("name":"level_start","params":{"mode":"normal","level":1,"monster":0,"version":")"),
              std::string::npos)
        << analytics;
    EXPECT_NE(analytics.find(R"(","ad_engine":"LocalAds_2.12.0-Beta","controls":"Swipe"}})"), std::string::npos);

    // Unlock the second level in the saved file, as winning level one does.
    std::string edited = state;
    const std::string locked = "{\"unlocked\":false";
    const size_t secondLevel = edited.find(locked);
    ASSERT_NE(secondLevel, std::string::npos);
    edited.replace(secondLevel, locked.size(), "{\"unlocked\":true");
    std::ofstream(dir / "state.json") << edited;

    const std::string second = RunInChild(options);
    EXPECT_NE(second.find("scene \"MenuMap\""), std::string::npos) << second;
    EXPECT_NE(ReadAll(dir / "state.json").find("\"timesLaunched\":1"), std::string::npos);
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

// A level started from the command line in a mode with a clock runs to its time-out; with no
// enemies to wait for the level-end window opens at once, and the run ends there.
TEST(HeadlessRun, ALevelPlayedByTheClockEndsWithItsResultAndTheLevelEndEvent) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "stompville_headless_level_test";
    std::filesystem::remove_all(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 2;
    options.mode = "hard1";

    const std::string out = RunInChild(options);
    EXPECT_EQ(out.rfind("0 Headless run:", 0), 0u) << out;
    EXPECT_NE(out.find("scene \"Level02\""), std::string::npos) << out;
    EXPECT_NE(out.find("level 2 (hard1) won"), std::string::npos) << out;
    const std::string analytics = ReadAll(dir / "analytics.jsonl");
    EXPECT_NE(analytics.find(R"("name":"level_start","params":{"mode":"hard1","level":2,"monster":0,)"), std::string::npos)
        << analytics;
    const size_t end = analytics.find(R"("name":"level_end","params":{"mode":"hard1","level":2,"monster":0,"version":")");
    ASSERT_NE(end, std::string::npos) << analytics;
    EXPECT_NE(analytics.find(R"(","ad_engine":"LocalAds_2.12.0-Beta"}})", end), std::string::npos) << analytics;
    // The enemies task's reward was paid and saved.
    EXPECT_EQ(ReadAll(dir / "state.json").find("\"coinCount\":0,"), std::string::npos);
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}
