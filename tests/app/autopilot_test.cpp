#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/shipped_levels.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "app/autoplay_run.h"
#include "core/game_enums.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/io/files.h"
#include "platform/log/log.h"

namespace {
using Json = nlohmann::json;

using test_support::FreshFolder;
using test_support::kSanitized;

engine::LaunchOptions Autoplay(int level, const std::string& mode, uint64_t seed, const std::filesystem::path& dir) {
    engine::LaunchOptions o;
    o.headless = true;
    o.autoplay = true;
    o.level = level;
    o.mode = mode;
    o.seed = seed;
    o.dataDir = dir.string();
    return o;
}

// The result line of one autoplayed level, with its exit status as "exit".
Json PlayInChild(const engine::LaunchOptions& options, Controls controls = Controls::Swipe) {
    const std::string out = test_support::RunInChild([&] {
        AutoplaySession session(options);
        // The scheme is read when the level's scene starts, after this.
        if (PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) data->controls = static_cast<int>(controls);
        while (session.Frame()) {
        }
        PersistentDataManager::OnApplicationQuit();
        Json line = Json::parse(session.Report().Json());
        line["exit"] = session.Report().levelStarted ? 0 : 1;
        return line.dump();
    });
    return Json::parse(out, nullptr, false);
}

Json WithoutMachineFigures(Json line) {
    line.erase("wallSeconds");
    line.erase("peakRssKb");
    return line;
}
} // namespace

struct SchemeCase {
    Controls controls;
    std::string levelEnd;
    std::string button;
};
class AutopilotScheme : public ::testing::TestWithParam<SchemeCase> {};

// The first level, played through each control scheme and left through each level-end button: the
// autopilot finishes its tasks, the level ends by its clock, and the result line says so.
TEST_P(AutopilotScheme, WinsTheFirstLevelWithEveryTaskDone) {
    {
        const SchemeCase& c = GetParam();
        const std::filesystem::path dir = FreshFolder("stomp_autopilot_level1");
        engine::LaunchOptions options = Autoplay(1, "normal", 1, dir);
        options.levelEnd = c.levelEnd;
        // Under the sanitizers a whole level takes minutes: a minute in which the scheme's steering breaks something.
        if (kSanitized) options.frames = 3600;
        const Json line = PlayInChild(options, c.controls);
        ASSERT_TRUE(line.is_object()) << line;
        for (const char* key : {"level", "mode", "seed", "outcome", "endSource", "allTasksDone", "tasks", "enemiesDestroyed",
                                "enemiesCount", "stars", "rads", "frames", "simSeconds", "wallSeconds", "peakRssKb"})
            EXPECT_TRUE(line.contains(key)) << key;
        EXPECT_EQ(line["level"], 1);
        EXPECT_EQ(line["mode"], "normal");
        if (kSanitized) {
            int broken = 0;
            for (const Json& task : line["tasks"]) broken += task["count"].get<int>();
            EXPECT_GT(broken, 0) << line;
            std::filesystem::remove_all(dir);
            return;
        }
        EXPECT_EQ(line["outcome"], "won") << line;
        EXPECT_EQ(line["endSource"], "Timer");
        EXPECT_EQ(line["allTasksDone"], true);
        const std::vector<test_support::ShippedLevel> levels = test_support::ShippedLevels();
        ASSERT_FALSE(levels.empty());
        ASSERT_EQ(line["tasks"].size(), levels[0].taskCount);
        for (const Json& task : line["tasks"]) EXPECT_GE(task["count"].get<int>(), task["target"].get<int>()) << task;
        EXPECT_EQ(line["stars"], static_cast<int>(levels[0].taskCount) + 1); // every task and the enemies task
        EXPECT_GT(line["rads"].get<int>(), 0);
        EXPECT_GT(line["frames"].get<int>(), 0);
        EXPECT_EQ(line["autopilot"]["levelEndButton"], c.button);
        // The win window's payment reached the disk.
        std::string text;
        ASSERT_EQ(engine::ReadWholeFile(StateFilePath(dir.string()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
        SavedState saved;
        ASSERT_TRUE(ReadSavedState(text, saved));
        EXPECT_GE(saved.coinCount, line["rads"].get<int>());
        std::filesystem::remove_all(dir);
    }
}
INSTANTIATE_TEST_SUITE_P(Autopilot, AutopilotScheme,
                         ::testing::Values(SchemeCase{Controls::Swipe, "map", "LevelEnd"},
                                           SchemeCase{Controls::ScreenButtons, "next", "OnContinue"},
                                           SchemeCase{Controls::Both, "restart", "LevelRestart"}));

// The same level, mode and seed give the same line, the state hash of every pose and counter
// included; only the machine's own figures differ. With adverts: in a headless run the local ad
// network runs on the world's clock, so a video loads, plays and pays at the same frame every time.
TEST(Autopilot, TheSameSeedRepeatsTheSameResultLineAdvertsIncluded) {
    const std::filesystem::path dir = FreshFolder("stomp_autopilot_determinism");
    engine::LaunchOptions options = Autoplay(1, "normal", 42, dir);
    options.ads = "fill";
    // Under the sanitizers a frame costs tens of times more: a slice of the level, with its adverts loaded.
    if (kSanitized) options.frames = 2400;
    auto play = [&] {
        const std::string out = test_support::RunInChild([&] {
            engine::LogCapture log;
            AutoplaySession session(options);
            while (session.Frame()) {
            }
            Json line = Json::parse(session.Report().Json());
            line["advertsShown"] = log.Count("Rewarded Video shown") + log.Count("Interstitial opened");
            line["advertsLoaded"] = log.Count("Rewarded Video loaded") + log.Count("Interstitial loaded");
            return line.dump();
        });
        std::filesystem::remove_all(dir);
        return Json::parse(out, nullptr, false);
    };
    const Json first = play();
    const Json second = play();
    ASSERT_TRUE(first.is_object()) << first;
    EXPECT_GT(first["advertsLoaded"].get<int>(), 0);
    if (!kSanitized) {
        EXPECT_EQ(first["outcome"], "won");
        EXPECT_GT(first["advertsShown"].get<int>(), 0); // the level end shows an interstitial
    }
    EXPECT_EQ(WithoutMachineFigures(first), WithoutMachineFigures(second));
    EXPECT_FALSE(first["stateHash"].get<std::string>().empty());
}

// A level whose assault comes when its tasks are done (no clock in normal mode): the enemies come
// down all round the city, and the autopilot walks them down one after another, charging them in
// rage, until the last is destroyed and the level is won.
TEST(Autopilot, FightsTheAssaultAfterTheTasksToTheLastEnemy) {
    if (kSanitized) GTEST_SKIP() << "a whole level with its assault takes many minutes under the sanitizers";
    const std::filesystem::path dir = FreshFolder("stomp_autopilot_assault");
    const Json line = PlayInChild(Autoplay(3, "normal", 1, dir));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(line.is_object()) << line;
    EXPECT_EQ(line["allTasksDone"], true) << line;
    EXPECT_GT(line["enemiesCount"].get<int>(), 1);
    EXPECT_EQ(line["enemiesDestroyed"], line["enemiesCount"]) << line;
    EXPECT_EQ(line["outcome"], "won") << line;
    EXPECT_EQ(line["endSource"], "Timer");
    EXPECT_GT(line["autopilot"]["rage"].get<int>(), 0);
}

// Saved rads just under the top of their range through a whole autoplayed level (the first: its
// pick-ups alone bring more rads than the 47 left to the limit, then the win pays): every addition
// holds them at the limit, so they never wrap negative in play or on disk. Under the sanitizers the
// first signed overflow stops the run, so the test runs the whole level there too.
TEST(Autopilot, RadsAtTheTopOfTheirRangeNeverWrapThroughAWholeLevel) {
    constexpr int32_t kStart = 2147483600;
    const std::filesystem::path dir = FreshFolder("stomp_autopilot_rads_limit");
    const engine::LaunchOptions options = Autoplay(1, "normal", 1, dir);
    const std::string out = test_support::RunInChild([&] {
        AutoplaySession session(options);
        PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        if (!data) return std::string("no saved state");
        data->coinCount = kStart;
        int32_t lowest = kStart;
        while (session.Frame()) lowest = std::min(lowest, data->coinCount);
        PersistentDataManager::OnApplicationQuit();
        Json line = Json::parse(session.Report().Json());
        line["lowest"] = lowest;
        return line.dump();
    });
    const Json line = Json::parse(out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << out;
    EXPECT_EQ(line["outcome"], "won") << line;
    EXPECT_EQ(line["lowest"], kStart) << line;
    std::string text;
    ASSERT_EQ(engine::ReadWholeFile(StateFilePath(dir.string()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
    SavedState saved;
    ASSERT_TRUE(ReadSavedState(text, saved));
    EXPECT_EQ(saved.coinCount, INT32_MAX);
    std::filesystem::remove_all(dir);
}
