#include <gtest/gtest.h>

#include "support/autoplay_options.h"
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
#include "monster/camera_controller.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"

namespace {
using Json = nlohmann::json;

using test_support::FreshFolder;
using test_support::kSanitized;

engine::LaunchOptions Autoplay(int level, const std::string& mode, uint64_t seed, const std::filesystem::path& dir) {
    return test_support::AutoplayOptions(level, mode, seed, dir.string());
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
                                "enemiesCount", "stars", "rads", "frames", "simSeconds", "tasksDoneSeconds", "wallSeconds", "peakRssKb"})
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
        // The tasks were done before the assault that ended the level, at the tutorial's pace.
        EXPECT_GT(line["tasksDoneSeconds"].get<double>(), 0.0);
        EXPECT_LT(line["tasksDoneSeconds"].get<double>(), line["simSeconds"].get<double>());
        // The pace is the swipe player's (the autopilot's own scheme); the turn buttons steer more slowly.
        if (c.controls == Controls::Swipe) {
            EXPECT_LE(line["simSeconds"].get<double>(), 150.0);
        }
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

// A headless run skips the camera pass (no culling, no render hooks, no mirror camera) and keeps only
// Renderer::isVisible: played with the full pass instead, a level with a water mirror ends in the
// same state, every pose and counter the same. The one difference is the object that only draws:
// the mirror's reflection camera (an on-demand camera), which a run that draws nothing never makes.
TEST(Autopilot, SkippingTheCameraPassChangesNoResult) {
    const std::filesystem::path dir = FreshFolder("stomp_autopilot_camera_pass");
    auto play = [&](engine::CameraPass pass) {
        const std::string out = test_support::RunInChild([&] {
            engine::LaunchOptions options = Autoplay(14, "normal", 3, dir);
            options.frames = 6000;   // by then the camera has looked at the water
            AutoplaySession session(options);
            engine::RenderSystem* render = session.world().GetSystem<engine::RenderSystem>();
            if (!render || render->cameraPass() != engine::CameraPass::VisibilityOnly) return std::string("{}");
            render->SetCameraPass(pass);
            int framesFaded = 0;   // only a drawn picture fades what hides the monster
            while (session.Frame())
                if (const CameraController* camera = CameraController::InstanceOrNull(); camera && camera->occlusion().fadedCount() > 0)
                    ++framesFaded;
            Json line = Json::parse(session.Report().Json());
            line.erase("stateHash");   // covers the reflection camera too: the poses are compared below
            line["cameraDraws"] = render->backendAs<engine::NullRenderBackend>()->cameraDraws;
            Json& poses = line["poses"] = Json::array();
            int onDemandCameras = 0;
            for (const engine::GameObject* o : session.world().allObjects()) {
                if (const auto* camera = o->GetComponent<engine::Camera>(); camera && !camera->enabled()) {
                    ++onDemandCameras;
                    continue;
                }
                const glm::vec3 p = o->transform().position();
                const glm::quat q = o->transform().rotation();
                poses.push_back({o->name(), o->activeInHierarchy(), p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
            line["onDemandCameras"] = onDemandCameras;
            line["framesFaded"] = framesFaded;
            return line.dump();
        });
        std::filesystem::remove_all(dir);
        return Json::parse(out, nullptr, false);
    };
    Json full = play(engine::CameraPass::Full);
    Json skipped = play(engine::CameraPass::VisibilityOnly);
    ASSERT_TRUE(full.contains("poses")) << full;
    EXPECT_GT(full["cameraDraws"].get<int>(), full["frames"].get<int>());   // the mirror's camera drew too
    EXPECT_EQ(full["onDemandCameras"], 1);
    EXPECT_EQ(skipped["cameraDraws"], 0);
    EXPECT_EQ(skipped["onDemandCameras"], 0);
    EXPECT_GT(full["framesFaded"].get<int>(), 0);
    EXPECT_EQ(skipped["framesFaded"], 0);
    for (const char* key : {"cameraDraws", "onDemandCameras", "framesFaded"}) {
        full.erase(key);
        skipped.erase(key);
    }
    EXPECT_EQ(WithoutMachineFigures(full), WithoutMachineFigures(skipped));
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

// --autoplay only reports a level it played: a level the game does not have is a command-line error
// (exit 2, nothing played), one whose scene is missing or broken a failed run (exit 1) with the reason
// in the result line, at once rather than "unfinished" after the whole time limit on the map.
TEST(Autopilot, ALevelThatDoesNotExistOrCannotBeLoadedIsNeverReportedAsPlayed) {
    const std::filesystem::path dir = FreshFolder("stomp_autoplay_missing");
    const size_t levels = test_support::ShippedLevels().size();
    ASSERT_GE(levels, 2u);
    const std::string missing = test_support::RunInChild([&] {
        const AutoplayRunResult result = RunAutoplay(Autoplay(static_cast<int>(levels) + 1, "normal", 1, dir / "data"));
        return Json{{"exit", result.exitCode}, {"error", result.commandLineError}}.dump();
    });
    const Json line = Json::parse(missing, nullptr, false);
    EXPECT_EQ(line.value("exit", -1), 2) << missing;
    EXPECT_EQ(line.value("error", ""), "option --level: there is no level " + std::to_string(levels + 1) +
                                           " (the game has " + std::to_string(levels) + ")");

    // A copy of the assets in which level 2's scene is broken, then missing.
    const std::filesystem::path assets = dir / "assets";
    std::filesystem::copy(STOMP_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const std::string scene = test_support::ShippedLevels()[1].scene;
    for (const bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "broken scene" : "missing scene");
        const std::filesystem::path file = assets / "scenes" / (scene + ".json");
        if (broken) engine::WriteFileAtomic(file.string(), "{\"objects\": [");
        else std::filesystem::remove(file);
        const std::string out = test_support::RunInChild([&] {
            engine::LaunchOptions options = Autoplay(2, "normal", 1, dir / ("data" + std::to_string(broken)));
            options.assetsDir = assets.string();
            const AutoplayRunResult result = RunAutoplay(options);
            Json report = Json::parse(result.report.Json());
            report["exit"] = result.exitCode;
            return report.dump();
        });
        const Json report = Json::parse(out, nullptr, false);
        EXPECT_EQ(report.value("exit", -1), 1) << out;
        EXPECT_EQ(report.value("failure", ""), "level 2's scene '" + scene + "' could not be loaded") << out;
        EXPECT_LT(report.value("frames", 1 << 30), 600) << "reported at once, not after the time limit";
    }
    std::filesystem::remove_all(dir);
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
