// The game in its window: screenshots of the loading screen, the map and a level, read back and
// checked for content. Each run is a child process (class-wide game state starts fresh, as in two
// launches of the program); SDL's offscreen driver serves when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "core/daily_rewards.h"
#include "hud/level_timer.h"
#include "platform/io/file_faults.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "services/game_services.h"
#include "support/shot_pixels.h"

namespace {
namespace fs = std::filesystem;

using test_support::Shot;
Shot Load(const fs::path& path) { return test_support::LoadShot(path); }

// Scenery a level will have once the city and the monster exist: a camera, a sun, fog, ground,
// buildings and a monster-sized sphere.
void StageScenery(engine::World& world) {
    using namespace engine;
    GameObject* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.0f, 9.0f, -16.0f});
    cameraObject->transform().LookAt({0.0f, 0.0f, 4.0f});
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.55f, 0.7f, 0.9f, 1.0f};
    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sun->AddComponent<Light>();
    RenderSettings& s = RenderSettings::Current();
    s.fog = true;
    s.fogColor = {0.55f, 0.7f, 0.9f, 1.0f};
    s.fogDensity = 0.02f;
    auto shape = [&](PrimitiveType type, glm::vec3 at, glm::vec3 scale, Color color) {
        GameObject* o = world.CreateGameObject("Scenery");
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->SetSharedMesh(MakePrimitive(type));
        auto material = std::make_shared<Material>("Scenery");
        material->SetColor(color);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    };
    shape(PrimitiveType::Plane, {0, 0, 10}, {6, 1, 6}, {0.35f, 0.55f, 0.3f, 1.0f});
    for (int i = 0; i < 12; ++i)
        shape(PrimitiveType::Cube, {static_cast<float>(i % 6) * 4.0f - 10.0f, 2.0f, static_cast<float>(i / 6) * 8.0f + 8.0f},
              {3.0f, 4.0f + static_cast<float>(i % 3), 3.0f}, {0.8f, 0.75f - 0.05f * static_cast<float>(i % 4), 0.65f, 1.0f});
    shape(PrimitiveType::Sphere, {0, 1.5f, 0}, glm::vec3(3.0f), {0.3f, 0.7f, 0.2f, 1.0f});
}

class DesktopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stompville_desktop_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // STOMP_SHOT_DIR keeps the screenshots (named after the tests) for a person to look at.
    void TearDown() override {
        if (const char* keep = std::getenv("STOMP_SHOT_DIR"); keep && fs::exists(dir / "shot.png")) {
            std::error_code ec;
            fs::copy_file(dir / "shot.png", fs::path(keep) / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"),
                          fs::copy_options::overwrite_existing, ec);
        }
        fs::remove_all(dir);
    }

    // Runs the game in a child to its screenshot; the child's exit status (0: the PNG was written).
    int Run(engine::LaunchOptions options, const DesktopRunHooks& hooks = {}) {
        options.dataDir = (dir / "data").string();
        options.screenshot = (dir / "shot.png").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const DesktopRunSummary s = RunDesktop(options, hooks);
            _exit(s.windowOpened && s.screenshotWritten ? s.exitCode : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
    fs::path dir;
};

// A screenshot is written the way saves are: a link at the path is replaced, never written through,
// and a write that fails (a full disk) is a failed run with no half picture left, never "written".
TEST_F(DesktopRunTest, AScreenshotThatCouldNotBeWrittenIsNotReportedAsWritten) {
    engine::LaunchOptions o;
    o.frames = 1;
    o.windowWidth = 320;
    o.windowHeight = 180;
    const fs::path shot = dir / "shot.png";
    const fs::path notes = dir / "notes.txt";
    std::ofstream(notes) << "the player's own file";
    fs::create_symlink(notes, shot);
    ASSERT_EQ(Run(o), 0);
    EXPECT_FALSE(fs::is_symlink(shot));
    EXPECT_EQ(Load(shot).width, 320);
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's own file");

    fs::remove(shot);
    o.windowWidth = 1280; // a picture far larger than the room left
    o.windowHeight = 720;
    o.dataDir = (dir / "data").string();
    o.screenshot = shot.string();
    const pid_t pid = fork();
    if (pid == 0) {
        // Room for the state file, not for the picture.
        test_faults::FullDiskScope full(6000);
        const DesktopRunSummary s = RunDesktop(o);
        _exit(!s.windowOpened ? 7 : s.screenshotWritten ? 0 : s.exitCode == 1 ? 5 : 6);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5) << "a failed screenshot is a failed run (exit 1)";
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(shot.string() + ".tmp"));
}

TEST_F(DesktopRunTest, LoadingScreenShowsItsBarAndCaption) {
    engine::LaunchOptions o;
    o.frames = 3;
    ASSERT_EQ(Run(o), 0);
    const Shot p = Load(dir / "shot.png");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    EXPECT_GE(test_support::DistinctColours(p, {0, 0, p.width, p.height}), 12u) << "the loading picture over the screen";
    EXPECT_GT(test_support::DistinctColours(p, {300, 630, 980, 665}), 3u) << "the framed progress bar along the bottom";
    EXPECT_GT(test_support::DistinctColours(p, {440, 570, 840, 620}), 1u) << "the caption above it";
    // The player's monster above the caption: a picture, not a plain square.
    EXPECT_GT(test_support::DistinctColours(p, {560, 340, 720, 480}), 8u) << "the monster's picture";
    EXPECT_NE(p.At(640, 410), glm::ivec3(255, 255, 255)) << "a picture without an image";
}

TEST_F(DesktopRunTest, MapShowsItsDailyCalendar) {
    engine::LaunchOptions o;
    o.scene = "MenuMap";
    o.frames = 6;
    DesktopRunHooks hooks;
    hooks.afterFrame = [](engine::World& world, int64_t frame) {
        if (frame != 2) return;
        if (UIDailyReward* calendar = world.FindObjectOfType<UIDailyReward>(true)) calendar->Show();
    };
    ASSERT_EQ(Run(o, hooks), 0);
    const Shot p = Load(dir / "shot.png");
    ASSERT_EQ(p.width, 1280);
    EXPECT_GE(test_support::DistinctColours(p, {0, 0, p.width, p.height}), 3u) << "the calendar's day texts";
}

TEST_F(DesktopRunTest, LevelDrawsItsSceneryUnderTheHud) {
    engine::LaunchOptions o;
    o.level = 1;
    o.frames = 40;
    DesktopRunHooks hooks;
    bool staged = false;
    hooks.afterFrame = [&staged](engine::World& world, int64_t) {
        if (staged || world.activeScene().name().rfind("Level", 0) != 0) return;
        StageScenery(world);
        staged = true;
    };
    ASSERT_EQ(Run(o, hooks), 0);
    const Shot p = Load(dir / "shot.png");
    ASSERT_EQ(p.width, 1280);
    EXPECT_GE(test_support::DistinctColours(p, {0, 0, p.width, p.height}), 24u);
    EXPECT_GE(test_support::DistinctColours(p, {300, 250, 980, 480}), 8u) << "the 3D area: sky, fog, ground, lit and shaded walls";
    // The pause button (blue, top right; above its outlined label) and the ability buttons (orange,
    // bottom right).
    const glm::ivec3 pause = p.At(1226, 18);
    EXPECT_GT(pause.b, 180);
    EXPECT_LT(pause.r, 90);
    const glm::ivec3 ability = p.At(1160, 600);
    EXPECT_GT(ability.r, 180);
    EXPECT_LT(ability.b, 80);
}

// --level-seconds shortens the clock the HUD shows, and --player-hints reads the same clock and the
// nearest thing the level's tasks count, from the monster's heading. Hard mode on the second level
// has a clock (normal mode plays without one by default: the tasks end it).
TEST_F(DesktopRunTest, ShortClockAndThePlayersHintAgreeWithTheHud) {
    engine::LaunchOptions o;
    o.level = 2;
    o.mode = "hard1";
    o.frames = 80;
    o.levelSeconds = 15;
    DesktopRunHooks hooks;
    int levelFrames = 0;
    hooks.afterFrame = [&levelFrames](engine::World& world, int64_t frame) {
        if (frame == 79 && levelFrames < 20) _exit(15);
        if (world.activeScene().name() != "Level02" || ++levelFrames != 20) return;
        const UITimerController* timer = UITimerController::instance();
        if (!timer || timer->timerTime > 15.0f || timer->timerTime < 10.0f) _exit(11);
        const std::string hint = PlayerGoalHint(world);
        const long seconds = static_cast<long>(timer->timerTime);
        // The level's hard-mode tasks: none done yet.
        for (const std::string& part : {fmt::format("(clock {:02}:{:02},", seconds / 60, seconds % 60), std::string(" Buildings 0/16"),
                                        std::string(" Cars 0/12"), std::string(" bearing ")})
            if (hint.find(part) == std::string::npos) _exit(12);
        if (hint.rfind("Player hint: goal Buildings ", 0) != 0 && hint.rfind("Player hint: goal Cars ", 0) != 0) _exit(13);
        if (hint.find("nothing the level asks for") != std::string::npos) _exit(14);
    };
    ASSERT_EQ(Run(o, hooks), 0) << "11: the clock is not the short one; 12-14: the hint does not say the clock, the tasks or a goal; "
                                   "15: the level was not reached";
}

} // namespace

// In the window an advert that has played stays on its full-screen panel until the player closes it;
// the last frame shows the panel over the level. A screenshot run's adverts load and play on the
// frames' clock: 150 frames of 50 ms are 7.5 s, the load (1 s) and the play (5 s) fit well inside.
TEST_F(DesktopRunTest, PlayedAdvertWaitsOnItsPanelForThePlayer) {
    engine::LaunchOptions o;
    o.level = 1;
    o.frames = 150;
    o.frameTime = 0.05;
    DesktopRunHooks hooks;
    hooks.afterFrame = [](engine::World& world, int64_t frame) {
        GameServices* services = world.GetSystem<GameServices>();
        auto* ads = services ? dynamic_cast<engine::LocalAdNetwork*>(services->adSdk()) : nullptr;
        if (!ads) return;
        if (frame == 1 && !ads->simulatedClock()) _exit(6);
        if (!ads->CurrentShow() && ads->IsLoaded(engine::AdType::RewardedVideo) && frame < 60) ads->Show(engine::AdType::RewardedVideo, "test");
        // Near the end the advert has long played (5 s) and must still be on screen.
        if (frame == 149) {
            const std::optional<engine::LocalAdShow> show = ads->CurrentShow();
            if (!show || !show->played) _exit(5);
        }
    };
    ASSERT_EQ(Run(o, hooks), 0) << "5: the played advert closed itself; 6: the adverts run on the wall clock";
    const Shot p = Load(dir / "shot.png");
    ASSERT_EQ(p.width, 1280);
    const glm::ivec3 panel = p.At(200, 600);
    EXPECT_LT(panel.r + panel.g + panel.b, 90) << "the dark panel covers the level";
    EXPECT_GT(test_support::DistinctColours(p, {1184, 24, 1256, 96}), 1u) << "the close button, top right";
}
