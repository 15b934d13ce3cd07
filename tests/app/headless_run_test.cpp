#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// Two runs in one process are two launches of the program: each run is its own world, which holds
// everything the run changes, so nothing of the first run reaches the second.
std::string RunProgram(const engine::LaunchOptions& options) {
    const HeadlessResult r = RunHeadless(options);
    return std::to_string(r.exitCode) + " " + r.summary;
}
} // namespace

// The whole program, headless: the first run starts the first level straight from the loading
// scene and saves the first-run state at quit; once two levels are unlocked the next run opens the map.
TEST(HeadlessRun, FirstRunPlaysLevelOneAndALaterRunWithTwoUnlockedLevelsOpensTheMap) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stompville_headless_run_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.frames = 120;
    options.dataDir = dir.string();

    const std::string first = RunProgram(options);
    EXPECT_EQ(first.rfind("0 Headless run:", 0), 0u) << first;
    EXPECT_NE(first.find("rads on disk 0"), std::string::npos) << first;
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

    const std::string second = RunProgram(options);
    EXPECT_NE(second.find("scene \"MenuMap\""), std::string::npos) << second;
    EXPECT_NE(ReadAll(dir / "state.json").find("\"timesLaunched\":1"), std::string::npos);
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

// A level started from the command line in a mode with a clock runs past its time-out into the
// enemy assault; an idle monster far from the enemies ends nothing, so the run stops at its limit
// with no level result, and the level counts as one with enemies to fight.
TEST(HeadlessRun, ALevelPlayedByTheClockGoesOnIntoTheAssault) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stompville_headless_level_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 2;
    options.mode = "hard1";
    options.maxSeconds = 170.0;

    const std::string out = RunProgram(options);
    EXPECT_EQ(out.rfind("0 Headless run:", 0), 0u) << out;
    EXPECT_NE(out.find("scene \"Level02\""), std::string::npos) << out;
    EXPECT_EQ(out.find("level 2 (hard1)"), std::string::npos) << out;
    EXPECT_EQ(out.find("no enemies"), std::string::npos) << out;
    const std::string analytics = ReadAll(dir / "analytics.jsonl");
    EXPECT_NE(analytics.find(R"("name":"level_start","params":{"mode":"hard1","level":2,"monster":0,)"), std::string::npos)
        << analytics;
    EXPECT_EQ(analytics.find(R"("name":"level_end")"), std::string::npos) << analytics;
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

// A run that could not start or keep the game exits with 1 and says why; the rads shown are the
// ones on disk, not the ones in memory. --frames and --max-seconds both apply.
TEST(HeadlessRun, TheExitStatusAndSummaryTellWhatReachedTheDisk) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stompville_headless_exit_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.frames = 30;

    // A data folder that is a file: nothing can be saved.
    std::ofstream(dir / "file") << "x";
    options.dataDir = (dir / "file").string();
    std::string out = RunProgram(options);
    EXPECT_EQ(out.rfind("1 Headless run:", 0), 0u) << out;
    EXPECT_NE(out.find("rads not saved"), std::string::npos) << out;
    EXPECT_NE(out.find("; data folder unusable, progress not saved"), std::string::npos) << out;

    // A state file that cannot be read: left alone, and the run says the progress was not saved.
    options.dataDir = (dir / "data").string();
    std::filesystem::create_directories(dir / "data" / "state.json");
    out = RunProgram(options);
    EXPECT_EQ(out.rfind("1 Headless run:", 0), 0u) << out;
    EXPECT_NE(out.find("rads not saved; progress not saved: "), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "state.json"));
    std::filesystem::remove(dir / "data" / "state.json");

    // A first scene that does not exist.
    options.scene = "NoSuchScene";
    out = RunProgram(options);
    EXPECT_EQ(out.rfind("1 Headless run: 0 frames", 0), 0u) << out;
    EXPECT_NE(out.find("; first scene \"NoSuchScene\" could not be loaded"), std::string::npos) << out;
    options.scene.clear();

    // Whichever limit comes first ends the run.
    options.frames = 600;
    options.maxSeconds = 0.5;
    out = RunProgram(options);
    EXPECT_EQ(out.rfind("0 Headless run: 30 frames, 0.50 s", 0), 0u) << out;
    options.frames = 12;
    options.maxSeconds = 600;
    out = RunProgram(options);
    EXPECT_EQ(out.rfind("0 Headless run: 12 frames", 0), 0u) << out;
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}
