// The level HUD in the game's window: each picture is taken twice from the same start, once as the
// player sees it and once with the widget under test hidden (or not shown) before the last frame;
// where the widget's rectangle lies on screen the two pictures must differ, so it is drawn there,
// on screen and not under something else. Each run is a child process; SDL's offscreen driver serves
// when there is no display. STOMP_SHOT_DIR keeps the pictures for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "city/destructibles.h"
#include "core/level_session.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "monster/monster_selector.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/shot_pixels.h"
#include "support/shipped_levels.h"

namespace {
namespace fs = std::filesystem;
using test_support::Shot;

using test_support::Box;

engine::GameObject* Under(engine::GameObject* root, const std::string& path) {
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// A rectangle on screen as a box of the picture.
Box BoxOf(const engine::GameObject* o) {
    auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Rect r = rect ? rect->screenRect() : engine::Rect{};
    const float h = static_cast<float>(engine::Screen::height());
    return {static_cast<int>(r.xMin()), static_cast<int>(h - r.yMax()), static_cast<int>(r.xMax()), static_cast<int>(h - r.yMin())};
}

// What a hook does: names the boxes to measure on the last frame (object paths under the HUD's
// root) and, in the second run, hides what is under test.
struct Stage {
    std::vector<std::string> measured;
    std::function<void(UIIngameController&, int64_t frame, int64_t frames)> everyFrame; // optional, the first run
    std::function<void(UIIngameController&)> hide;                                      // the second run
};

class DesktopHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("stompville_hud_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (const char* keep = std::getenv("STOMP_SHOT_DIR")) {
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
                if (e.path().extension() == ".png")
                    fs::copy_file(e.path(), fs::path(keep) / (dir.filename().string() + "_" + e.path().filename().string()),
                                  fs::copy_options::overwrite_existing, ec);
        }
        fs::remove_all(dir);
    }

    // Both runs; a failure (with the reason) when a run failed. Fills the boxes of the whole run.
    ::testing::AssertionResult Shoot(engine::LaunchOptions options, const Stage& stage) {
        for (const bool hidden : {false, true}) {
            const std::string shot = hidden ? "hidden" : "whole";
            options.dataDir = (dir / (shot + "_data")).string();
            options.screenshot = (dir / (shot + ".png")).string();
            const pid_t pid = fork();
            if (pid == 0) {
                DesktopRunHooks hooks;
                const int64_t frames = options.frames;
                hooks.afterFrame = [&](engine::World& world, int64_t frame) {
                    UIIngameController* hud = world.FindObjectOfType<UIIngameController>();
                    if (!hud) return;
                    if (stage.everyFrame && !hidden) stage.everyFrame(*hud, frame, frames);
                    if (frame != frames - 1) return;
                    std::ofstream out(dir / (shot + "_boxes.txt"));
                    for (const std::string& path : stage.measured) {
                        engine::GameObject* o = Under(hud->gameObject(), path);
                        if (!o || !o->activeInHierarchy()) continue;
                        const Box b = BoxOf(o);
                        out << path << ' ' << b.x0 << ' ' << b.y0 << ' ' << b.x1 << ' ' << b.y1 << '\n';
                    }
                    if (hidden && stage.hide) stage.hide(*hud);
                };
                const DesktopRunSummary s = RunDesktop(options, hooks);
                const bool inLevel = s.scene.rfind("Level", 0) == 0;
                _exit(s.windowOpened && s.screenshotWritten ? (inLevel ? s.exitCode : 8) : 7);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
            if (code != 0) return ::testing::AssertionFailure() << shot << " run exited with " << code << " (7: no picture, 8: not in a level)";
        }
        std::ifstream in(dir / "whole_boxes.txt");
        std::string path;
        Box b;
        while (in >> path >> b.x0 >> b.y0 >> b.x1 >> b.y1) boxes[path] = b;
        whole = test_support::LoadShot(dir / "whole.png");
        hidden = test_support::LoadShot(dir / "hidden.png");
        if (whole.width != options.windowWidth || hidden.width != options.windowWidth) return ::testing::AssertionFailure() << "no pictures";
        return ::testing::AssertionSuccess();
    }
    double Changed(const Box& b) const { return test_support::ChangedShare(whole, hidden, b); }

    fs::path dir;
    std::map<std::string, Box> boxes;
    Shot whole, hidden;
};

engine::LaunchOptions LevelOptions(int level, int width, int height, const char* mode = "normal") {
    engine::LaunchOptions o;
    o.level = level;
    o.mode = mode;
    o.windowWidth = width;
    o.windowHeight = height;
    o.frames = 40;
    return o;
}

// The HUD on screens narrower and wider than the 16:9 it was drawn for: every element is inside the
// window and drawn where its rectangle is.
class DesktopHudAspectTest : public DesktopHudTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DesktopHudAspectTest, EveryElementIsInsideTheScreenAndDrawn) {
    const auto [width, height] = GetParam();
    // Each element with the share of its box that must change when the HUD goes: buttons and bars
    // fill theirs, a text or a counter slot (a picture and a short count) only part of it.
    const std::vector<std::pair<std::string, double>> elements = {
        {"SafeArea/PauseButton", 0.5},         {"SafeArea/RageButton", 0.3}, {"SafeArea/FireBreathButton", 0.3},
        {"SafeArea/HpBar", 0.5},               {"SafeArea/TaskPanel/Counter1", 0.1}, {"SafeArea/TaskPanel/Counter2", 0.1},
        {"SafeArea/TextRadiationCounter/Icon", 0.3}, {"SafeArea/Timer", 0.03}};
    Stage stage;
    for (const auto& [path, share] : elements) stage.measured.push_back(path);
    stage.hide = [](UIIngameController& hud) {
        if (engine::GameObject* safe = Under(hud.gameObject(), "SafeArea")) safe->SetActive(false);
    };
    // A hard mode of a level with a clock: every task slot shows, and so does the clock.
    ASSERT_TRUE(Shoot(LevelOptions(2, width, height, "hard1"), stage));
    for (const auto& [path, share] : elements) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(boxes.count(path)) << "not shown";
        const Box& b = boxes[path];
        EXPECT_TRUE(b.Inside(width, height)) << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1;
        EXPECT_GT(Changed(b), share) << "not drawn where it stands";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopHudAspectTest, ::testing::Values(std::pair{800, 600}, std::pair{1260, 540}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

// A pick-up toast: its picture drawn (a picture, not a plain patch) on its backdrop, over the level.
TEST_F(DesktopHudTest, TheToastShowsItsPictureOnItsBackdrop) {
    Stage stage;
    stage.measured = {"ToastLabel", "ToastLabel/RageImage"};
    stage.everyFrame = [](UIIngameController& hud, int64_t frame, int64_t frames) {
        // Shown again every frame near the end: it stays in full view whatever the frames' real time.
        if (frame >= frames - 10)
            if (UIToastLabel* toast = hud.windowCollect.get()) toast->ShowToast(AbilityType::Rage, 2);
    };
    ASSERT_TRUE(Shoot(LevelOptions(1, 960, 540), stage));
    ASSERT_TRUE(boxes.count("ToastLabel/RageImage")) << "the picture is not shown";
    const Box picture = boxes["ToastLabel/RageImage"], label = boxes["ToastLabel"];
    EXPECT_GT(Changed(picture), 0.3) << "the picture is not drawn";
    EXPECT_GT(test_support::DistinctColours(whole, picture), 8u) << "a plain patch, not the picture";
    // The backdrop: the label's lower strip, under no text, is changed and dark.
    const Box strip{label.x0 + 4, label.y1 - 8, label.x1 - 4, label.y1 - 2};
    EXPECT_GT(Changed(strip), 0.5) << "no backdrop behind the toast";
    const glm::ivec3 c = whole.At((strip.x0 + strip.x1) / 2, (strip.y0 + strip.y1) / 2);
    EXPECT_LT(c.r + c.g + c.b, 240) << "the white text needs a dark backdrop";
}

// On the boss level the boss bar is drawn, framed and named, clear of the headline (hiding the bar
// changes nothing where the headline is).
TEST_F(DesktopHudTest, TheBossBarIsDrawnClearOfTheHeadline) {
    int bossLevel = 0;
    const std::vector<test_support::ShippedLevel> levels = test_support::ShippedLevels();
    for (size_t i = 0; i < levels.size() && !bossLevel; ++i)
        if (levels[i].bossMode) bossLevel = static_cast<int>(i) + 1;
    ASSERT_GT(bossLevel, 0) << "no boss level shipped";
    Stage stage;
    stage.measured = {"SafeArea/BossHp", "SafeArea/BossHp/Frame", "SafeArea/BossHp/BossName", "SafeArea/TaskPanel/Headline"};
    stage.hide = [](UIIngameController& hud) {
        if (engine::GameObject* boss = Under(hud.gameObject(), "SafeArea/BossHp")) boss->SetActive(false);
    };
    ASSERT_TRUE(Shoot(LevelOptions(bossLevel, 960, 540), stage));
    ASSERT_TRUE(boxes.count("SafeArea/BossHp")) << "the boss bar is not shown on the boss level";
    const Box bar = boxes["SafeArea/BossHp/Frame"], name = boxes["SafeArea/BossHp/BossName"], headline = boxes["SafeArea/TaskPanel/Headline"];
    EXPECT_GT(Changed(bar), 0.5) << "the framed bar is not drawn";
    EXPECT_GT(Changed(name), 0.03) << "the boss's name is not drawn";
    EXPECT_FALSE(boxes["SafeArea/BossHp"].Meets(headline));
    EXPECT_LT(Changed(headline), 0.01) << "the boss bar covers the headline";
    EXPECT_GT(test_support::DistinctColours(whole, headline), 2u) << "the headline is not drawn";
}

// The goal arrow: on the first level only the trucks' task is left open, and its trucks are moved
// where the test wants them. Out of view (far to the monster's right) the arrow shows at the right
// edge pointing right and is drawn there; with the trucks in front of the monster it hides.
TEST_F(DesktopHudTest, TheGoalArrowPointsToTheNearestGoalOutOfViewAndHidesWhenOneIsInView) {
    for (const bool inView : {false, true}) {
        SCOPED_TRACE(inView ? "trucks in view" : "trucks out of view");
        engine::LaunchOptions o = LevelOptions(1, 960, 540);
        o.dataDir = (dir / (inView ? "in_data" : "out_data")).string();
        o.screenshot = (dir / (inView ? "in.png" : "out.png")).string();
        const fs::path box = dir / "arrow.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            DesktopRunHooks hooks;
            hooks.afterFrame = [&](engine::World& world, int64_t frame) {
                UIIngameController* hud = world.FindObjectOfType<UIIngameController>();
                engine::GameObject* player = MonsterSelector::InstanceOrNull() ? MonsterSelector::Player() : nullptr;
                LevelManager* session = LevelManager::InstanceOrNull();
                const Level* level = session ? session->GetCurrentLevel() : nullptr;
                if (!hud || !player || !level) return;
                if (frame >= 10) {
                    // Only the trucks are left to crash, and they stand where the test puts them.
                    for (const LevelTask& task : level->tasks)
                        if (task.type != LevelTaskType::Trucks && static_cast<size_t>(task.type) < session->stats.size())
                            session->stats[static_cast<size_t>(task.type)] = task.GetCount();
                    const engine::Transform& t = player->transform();
                    glm::vec3 forward = t.forward(), right = t.right();
                    forward.y = right.y = 0.0f;
                    forward = glm::normalize(forward);
                    right = glm::normalize(right);
                    const glm::vec3 at = inView ? t.position() + forward * 14.0f : t.position() + right * 90.0f + forward * 4.0f;
                    for (UtilityController* prop : world.FindObjectsOfType<UtilityController>())
                        if (prop->objectType == LevelTaskType::Trucks) prop->transform().SetPosition(at);
                }
                if (frame != o.frames - 1) return;
                engine::GameObject* arrow = Under(hud->gameObject(), "SafeArea/GoalArrow/Arrow");
                if (!arrow) _exit(20);
                if (arrow->activeInHierarchy() == inView) _exit(inView ? 21 : 22);
                const Box b = BoxOf(arrow);
                std::ofstream(box) << b.x0 << ' ' << b.y0 << ' ' << b.x1 << ' ' << b.y1 << ' ' << arrow->GetComponent<engine::Text>()->text;
            };
            const DesktopRunSummary s = RunDesktop(o, hooks);
            _exit(s.windowOpened && s.screenshotWritten ? s.exitCode : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 99, 0) << "20: no arrow; 21: shown with the goal in view; 22: hidden with it out of view";
        if (inView) continue;
        Box b;
        std::string glyph;
        std::ifstream in(box);
        ASSERT_TRUE(in >> b.x0 >> b.y0 >> b.x1 >> b.y1 >> glyph);
        EXPECT_TRUE(b.Inside(960, 540));
        EXPECT_GT(b.x0, 960 * 3 / 4) << "at the right edge";
        EXPECT_TRUE(glyph == "\u2192" || glyph == "\u2197" || glyph == "\u2198") << glyph;
        // Drawn there: the gold glyph.
        const Shot shot = test_support::LoadShot(dir / "out.png");
        int gold = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const glm::ivec3 c = shot.At(x, y);
                gold += c.r > 200 && c.g > 170 && c.b < 120 ? 1 : 0;
            }
        EXPECT_GT(gold, 40) << "the arrow is not drawn where it stands";
    }
}

} // namespace
