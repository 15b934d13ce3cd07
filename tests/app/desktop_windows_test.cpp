// Windows in the game's window, drawn as a player sees them (SDL's offscreen driver when there is no
// display): the pause window with its exits, the no-rads window over the monster screen, the lootbox
// rows with their pictures, a button's rounded and shaded look and its press. Each is drawn twice from the same start: once whole, once with the widget
// hidden just before the last frame. Where the widget's rectangle is, the two pictures must differ
// (it is drawn there, on top), and a picture must show more than one flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "core/daily_rewards.h"
#include "core/persistent_data_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "screens/open_lootbox.h"
#include "support/shot_pixels.h"

namespace {
namespace fs = std::filesystem;
constexpr int kShotWidth = 640, kShotHeight = 360;
constexpr int kShotFrames = 40;

using test_support::Box;
using test_support::ChangedShare;
using test_support::DistinctColours;
using test_support::Shot;
bool Inside(const Shot& s, const Box& b) { return s.Contains(b); }

// The share of the box whose pixels are close to the colour (0..255 channels).
double ShareOfColour(const Shot& shot, const Box& box, int r, int g, int b) {
    if (!Inside(shot, box)) return 0.0;
    int near = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const unsigned char* p = shot.at(x, y);
            near += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40 ? 1 : 0;
        }
    return static_cast<double>(near) / box.area();
}

// A scene in a window, staged by `stage(world, frame)`; before the last frame the objects at `paths`
// are measured (their boxes written) and, when `hide`, switched off.
class DesktopWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("stompville_windows_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The pictures stay for a look when a test failed or STOMP_KEEP_SHOTS is set.
    void TearDown() override {
        if (!HasFailure() && !std::getenv("STOMP_KEEP_SHOTS")) fs::remove_all(dir);
    }

    int Run(const std::string& shot, bool hide, const engine::LaunchOptions& base,
            const std::function<void(engine::World&, int64_t)>& stage, const std::vector<std::string>& paths) {
        const pid_t pid = fork();
        if (pid == 0) {
            engine::LaunchOptions options = base;
            options.windowWidth = kShotWidth;
            options.windowHeight = kShotHeight;
            options.frames = kShotFrames;
            options.dataDir = (dir / (shot + "_data")).string();
            options.screenshot = (dir / (shot + ".png")).string();
            DesktopRunHooks hooks;
            hooks.afterFrame = [&](engine::World& world, int64_t frame) {
                stage(world, frame);
                if (frame != kShotFrames - 1) return;
                std::ofstream boxes(dir / "boxes.txt");
                std::vector<engine::GameObject*> found;
                for (const std::string& path : paths) {
                    engine::GameObject* object = engine::FindObjectByPath(world, path);
                    auto* rect = object && object->activeInHierarchy() ? object->GetComponent<engine::RectTransform>() : nullptr;
                    const engine::Rect r = rect ? rect->screenRect() : engine::Rect{};
                    boxes << static_cast<int>(r.xMin()) << ' ' << kShotHeight - static_cast<int>(r.yMax()) << ' '
                          << static_cast<int>(r.xMax()) << ' ' << kShotHeight - static_cast<int>(r.yMin()) << '\n';
                    found.push_back(object);
                }
                if (hide)
                    for (engine::GameObject* object : found)
                        if (object) object->SetActive(false);
            };
            const DesktopRunSummary s = RunDesktop(options, hooks);
            _exit(s.windowOpened && s.screenshotWritten ? s.exitCode : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
    // Both runs; the boxes of `paths` in order.
    std::vector<Box> Shoot(const engine::LaunchOptions& options, const std::function<void(engine::World&, int64_t)>& stage,
                           const std::vector<std::string>& paths) {
        EXPECT_EQ(Run("whole", false, options, stage, paths), 0);
        std::vector<Box> boxes(paths.size());
        std::ifstream in(dir / "boxes.txt");
        for (Box& b : boxes) in >> b.x0 >> b.y0 >> b.x1 >> b.y1;
        EXPECT_EQ(Run("hidden", true, options, stage, paths), 0);
        whole = test_support::LoadShot(dir / "whole.png");
        hidden = test_support::LoadShot(dir / "hidden.png");
        EXPECT_EQ(whole.width, kShotWidth);
        return boxes;
    }
    fs::path dir;
    Shot whole, hidden;
};

void ClickAt(engine::World& world, const std::string& path) {
    if (engine::UISystem* ui = world.GetSystem<engine::UISystem>()) ui->ClickPath(path);
}

TEST_F(DesktopWindowsTest, ThePauseWindowShowsItsThreeExits) {
    engine::LaunchOptions options;
    options.level = 1;
    const std::vector<std::string> exits = {"IngameUI/PauseWindow/RestartButton", "IngameUI/PauseWindow/ResumeButton",
                                            "IngameUI/PauseWindow/MapButton"};
    const std::vector<Box> boxes = Shoot(options, [](engine::World& world, int64_t frame) {
        if (frame == 10) ClickAt(world, "IngameUI/SafeArea/PauseButton");
    }, exits);
    for (size_t i = 0; i < exits.size(); ++i) {
        SCOPED_TRACE(exits[i]);
        ASSERT_TRUE(Inside(whole, boxes[i])) << "not on screen";
        EXPECT_GT(ChangedShare(whole, hidden, boxes[i]), 0.5) << "not drawn where it is";
    }
    // MAP is the orange button, RESTART grey, RESUME blue (the colours the tool gives them).
    EXPECT_GT(ShareOfColour(whole, boxes[2], 242, 140, 31), 0.5);
    EXPECT_GT(ShareOfColour(whole, boxes[1], 51, 128, 230), 0.5);
}

TEST_F(DesktopWindowsTest, TheNoRadsWindowIsDrawnOverTheMonsterScreen) {
    engine::LaunchOptions options;
    options.scene = "MenuMap";
    const std::string monsters = "MapScreen/Windows/MonstrumWindow/Panel/MonstersPanel/Scroll/MonsterRow/Gorlax";
    const std::vector<Box> boxes = Shoot(options, [&](engine::World& world, int64_t frame) {
        if (frame == 5) {
            PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
            if (!data) return;
            data->coinCount = 0;
            data->persistentMonsterData.at(1).unlocked = true;
            ClickAt(world, "MapScreen/SafeArea/BottomBar/Entries/MonstersButton");
        }
        if (frame == 10) ClickAt(world, monsters);
    }, {"MapScreen/Windows/NoCoinsWindow/Panel", "MapScreen/Windows/MonstrumWindow/Panel"});
    ASSERT_TRUE(Inside(whole, boxes[0])) << "the no-rads window is not open";
    ASSERT_TRUE(Inside(whole, boxes[1])) << "the monster screen is not open";
    // The panel covers part of the monster screen: hidden, the monster screen shows there instead.
    EXPECT_GT(ChangedShare(whole, hidden, boxes[0]), 0.5) << "the no-rads window is not drawn on top";
}

TEST_F(DesktopWindowsTest, TheLootboxRowsShowTheirPictures) {
    engine::LaunchOptions options;
    options.level = 1;
    const std::string rewards = "IngameUI/LootboxWindow/AskPanel/Rewards/";
    const std::vector<std::string> icons = {rewards + "RewardRadiation/Icon", rewards + "RewardRage/Icon",
                                            rewards + "RewardSpecialAbility/Icon", rewards + "RewardHeart/Icon",
                                            rewards + "RewardRevive/Icon"};
    const std::vector<Box> boxes = Shoot(options, [](engine::World& world, int64_t frame) {
        auto* window = world.FindObjectOfType<UIIngameOpenLootbox>(true);
        if (frame == 11 && window) window->SkipOpening(); // the rows as they stand once the box is open
        if (frame != 10 || !window) return;
        Lootbox box;
        box.lootboxType = LootboxType::CollectOnly;
        for (BonusType type : {BonusType::Radiation, BonusType::Rage, BonusType::SpecialAbility, BonusType::Heart, BonusType::Revive})
            box.items.push_back(LootboxItem{type, 1, 2});
        window->lootbox = box;
        window->Show();
    }, icons);
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(icons[i]);
        ASSERT_TRUE(Inside(whole, boxes[i])) << "the row's picture is not on screen";
        EXPECT_GT(ChangedShare(whole, hidden, boxes[i]), 0.2) << "nothing drawn where the picture is";
        EXPECT_GT(DistinctColours(whole, boxes[i]), 6u) << "a flat square, not a picture";
    }
}

} // namespace

// The buttons' look as drawn: the map's shop button is rounded (its corner shows the bar behind it),
// shaded (lighter at the top than at the bottom), and held down it sinks: smaller, so its old corner
// area shows more of what is behind, and darker.
double Brightness(const Shot& shot, const Box& box) {
    if (!shot.Contains(box)) return -1.0;
    double sum = 0.0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const unsigned char* p = shot.at(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return sum / (3.0 * box.area());
}

TEST_F(DesktopWindowsTest, AButtonIsRoundedShadedAndSinksWhileHeld) {
    engine::LaunchOptions options;
    options.scene = "MenuMap";
    const std::string shop = "MapScreen/SafeArea/BottomBar/Entries/ShopButton";
    // The player closes the calendar that opens itself on the day's first map visit.
    auto closeDaily = [](engine::World& world) {
        if (UIDailyReward* daily = world.FindObjectOfType<UIDailyReward>(true); daily && daily->IsActive()) daily->Hide();
    };
    ASSERT_EQ(Run("whole", false, options, [&](engine::World& world, int64_t) { closeDaily(world); }, {shop}), 0);
    Box b;
    std::ifstream(dir / "boxes.txt") >> b.x0 >> b.y0 >> b.x1 >> b.y1;
    ASSERT_EQ(Run("pressed", false, options, [&](engine::World& world, int64_t frame) {
        closeDaily(world);
        if (frame == kShotFrames - 12)
            if (engine::UISystem* ui = world.GetSystem<engine::UISystem>()) ui->Press(engine::FindObjectByPath(world, shop));
    }, {shop}), 0);
    const Shot normal = test_support::LoadShot(dir / "whole.png");
    const Shot pressed = test_support::LoadShot(dir / "pressed.png");
    ASSERT_TRUE(Inside(normal, b)) << "the shop button is not on screen";
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    const Box corner{b.x0, b.y0, b.x0 + 3, b.y0 + 3};
    const Box side{b.x0 + 4, b.y0 + h / 3, b.x0 + 10, b.y1 - h / 3};   // left of the label
    EXPECT_LT(ShareOfColour(normal, corner, 242, 140, 31), 0.5) << "the corner is not rounded off";
    EXPECT_GT(ShareOfColour(normal, side, 242, 140, 31), 0.5) << "the button's orange";
    const Box top{b.x0 + w / 8, b.y0 + 4, b.x0 + w / 4, b.y0 + h / 4};
    const Box bottom{b.x0 + w / 8, b.y1 - h / 4, b.x0 + w / 4, b.y1 - 4};
    EXPECT_GT(Brightness(normal, top), Brightness(normal, bottom) + 10.0) << "no shade from top to bottom";
    const Box rim{b.x0, b.y0 + h / 3, b.x0 + w / 20, b.y1 - h / 3};   // the left edge, inside the resting button
    EXPECT_LT(ShareOfColour(pressed, rim, 242, 140, 31), ShareOfColour(normal, rim, 242, 140, 31) - 0.3) << "the held button did not shrink";
    const Box middle{b.x0 + w / 8, b.y0 + h / 3, b.x0 + w / 5, b.y1 - h / 3};   // left of the label, inside both
    EXPECT_LT(Brightness(pressed, middle), Brightness(normal, middle) - 5.0) << "the held button is not darker";
}
