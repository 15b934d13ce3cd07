// The shipped map and level interface as a player meets them, driven through the engine's UI
// clicks: windows opened over other windows are on top and take the clicks, the pause window leaves
// or restarts a level (free play too), free play is bought once and asked for, and what the map's
// locks and hidden controls do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base_window.h"
#include "core/level_session.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_end.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/program_fixture.h"

namespace {

const std::string kNoCoins = std::string(kWindows) + "NoCoinsWindow";

class ShippedWindowsTest : public ProgramFixture {
public:
    // The object whose graphic a player's press at the centre of `path` lands on.
    engine::GameObject* TopAt(const std::string& path) {
        engine::GameObject* target = Find(path);
        if (!target) return nullptr;
        const auto* rect = target->GetComponent<engine::RectTransform>();
        engine::Graphic* hit = world->GetSystem<engine::UISystem>()->Raycast(rect->screenRect().center());
        return hit ? hit->gameObject() : nullptr;
    }
    bool Under(const engine::GameObject* object, const std::string& path) {
        const engine::GameObject* ancestor = Find(path);
        return object && ancestor && object->transform().IsChildOf(&ancestor->transform());
    }
    void OpenMap() {
        Start("MenuMap");
        Frames(30);
        CloseDailyOffer();
    }
};

// Each road to the no-rads window on the map: the window shows on top of the screen it came from,
// and its own buttons take the presses.
struct NoRadsRoad {
    const char* name;
    void (*open)(ShippedWindowsTest&);
};

const NoRadsRoad kNoRadsRoads[] = {
    {"monster screen",
     [](ShippedWindowsTest& t) {
         t.Data().persistentMonsterData.at(1).unlocked = true; // earned by stars, not bought
         ASSERT_NE(t.Click("MapScreen/SafeArea/BottomBar/Entries/MonstersButton"), nullptr);
         t.Frames(2);
         ASSERT_NE(t.Click(std::string(kWindows) + "MonstrumWindow/Panel/MonstersPanel/Scroll/MonsterRow/Gorlax"), nullptr);
     }},
    {"upgrade screen",
     [](ShippedWindowsTest& t) {
         ASSERT_NE(t.Click("MapScreen/SafeArea/BottomBar/Entries/UpgradesButton"), nullptr);
         t.Frames(2);
         engine::GameObject* row = t.Find(std::string(kWindows) + "MonstrumWindow/Panel/UpgradesPanel/Scroll/UpgradeRow");
         ASSERT_NE(row, nullptr);
         engine::GameObject* first = nullptr;
         for (engine::GameObject* child : row->transform().children())
             if (!first && child->activeSelf() && child->name() != "End") first = child;
         ASSERT_NE(first, nullptr);
         ASSERT_NE(engine::UISystem::Find()->Click(first->transform().Find("Buy")->gameObject()), nullptr);
     }},
    {"locked-level window",
     [](ShippedWindowsTest& t) {
         ASSERT_NE(t.Click(std::string(kLevels) + "Level2"), nullptr);
         ASSERT_TRUE(t.Shown(std::string(kWindows) + "LockedWindow"));
         ASSERT_NE(t.Click(std::string(kWindows) + "LockedWindow/Panel/UnlockButton"), nullptr);
     }},
    {"play window",
     [](ShippedWindowsTest& t) {
         ASSERT_NE(t.Click(std::string(kLevels) + "Level1"), nullptr);
         ASSERT_TRUE(t.Shown(std::string(kWindows) + "PlayWindow"));
         ASSERT_NE(t.Click(std::string(kWindows) + "PlayWindow/Panel/Modes/FreeButton"), nullptr);
     }},
};

class NoRadsOnTop : public ShippedWindowsTest, public ::testing::WithParamInterface<NoRadsRoad> {};

TEST_P(NoRadsOnTop, TheNoRadsWindowIsDrawnOverTheScreenThatOpenedItAndTakesItsClicks) {
    OpenMap();
    Data().coinCount = 0;
    GetParam().open(*this);
    ASSERT_TRUE(Shown(kNoCoins)) << GetParam().name;
    for (const char* part : {"/Panel", "/Panel/Title", "/Panel/CloseButton"})
        EXPECT_TRUE(Under(TopAt(kNoCoins + part), kNoCoins)) << GetParam().name << part;
    ASSERT_NE(Click(kNoCoins + "/Panel/CloseButton"), nullptr);
    EXPECT_FALSE(Shown(kNoCoins));
}

INSTANTIATE_TEST_SUITE_P(Roads, NoRadsOnTop, ::testing::ValuesIn(kNoRadsRoads), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The rule holds whatever order the windows were authored in: the one opened last is on top.
TEST_F(ShippedWindowsTest, AWindowOpenedLastIsOnTopWhateverItsPlaceInTheFile) {
    OpenMap();
    auto* settings = Find(std::string(kWindows) + "SettingsWindow")->GetComponent<UIBaseWindow>();
    auto* play = Find(std::string(kWindows) + "PlayWindow")->GetComponent<UIBaseWindow>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(play, nullptr);
    settings->Show(); // authored after the play window
    play->Show();
    EXPECT_TRUE(Under(TopAt(std::string(kWindows) + "PlayWindow/Panel/Title"), std::string(kWindows) + "PlayWindow"));
    settings->Show();
    EXPECT_TRUE(Under(TopAt(std::string(kWindows) + "SettingsWindow/Panel/Title"), std::string(kWindows) + "SettingsWindow"));
}

TEST_F(ShippedWindowsTest, FreePlayIsBoughtOnceShowsItsPriceAndIsAskedFor) {
    OpenMap();
    const Level* level = LevelManager::Instance()->GetLevel(0);
    ASSERT_NE(level, nullptr);
    ASSERT_GT(level->freeplayCost, 0);
    Data().coinCount = 3 * level->freeplayCost;
    ASSERT_NE(Click(std::string(kLevels) + "Level1"), nullptr);
    const std::string modes = std::string(kWindows) + "PlayWindow/Panel/Modes/";
    ASSERT_TRUE(Shown(modes + "FreeButton/FreeLocker"));
    EXPECT_EQ(Find(modes + "FreeButton/FreeLocker/Price")->GetComponent<engine::Text>()->text,
              std::to_string(level->freeplayCost) + " RADS");
    // Not bought: free play does not start; the press lands on the locker and buys it.
    auto* play = Find(std::string(kWindows) + "PlayWindow")->GetComponent<UIWindowPlay>();
    play->LevelStartFree();
    Frames(2);
    EXPECT_EQ(world->activeScene().name(), "MenuMap");
    ASSERT_NE(Click(modes + "FreeButton"), nullptr);
    EXPECT_EQ(Data().coinCount, 2 * level->freeplayCost);
    EXPECT_TRUE(OnDisk().levelData.at(0).freeplay);
    EXPECT_FALSE(Shown(modes + "FreeButton/FreeLocker"));
    // Bought: buying again takes nothing, and the button starts free play.
    play->UnlockPressed();
    play->UnlockPressed();
    EXPECT_EQ(Data().coinCount, 2 * level->freeplayCost);
    ASSERT_NE(Click(modes + "FreeButton"), nullptr);
    EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::free);
    ASSERT_TRUE(RunUntilScene("Level01"));
}

TEST_F(ShippedWindowsTest, ALockedDailyRewardDoesNotOpenAndPaysNothing) {
    OpenMap();
    const std::string daily = "MapScreen/SafeArea/BottomBar/Entries/DailyButton";
    ASSERT_NE(Click(daily), nullptr);
    ASSERT_TRUE(Shown(std::string(kWindows) + "DailyRewardWindow"));
    Frames(2);
    ASSERT_NE(Click(std::string(kWindows) + "DailyRewardWindow/Panel/CollectButton"), nullptr);
    EXPECT_FALSE(Shown(std::string(kWindows) + "DailyRewardWindow"));
    Frames(70); // a countdown step or more
    ASSERT_TRUE(Shown(daily + "/Lock"));
    const int rads = Data().coinCount;
    Click(daily);
    Frames(2);
    EXPECT_FALSE(Shown(std::string(kWindows) + "DailyRewardWindow"));
    EXPECT_EQ(Data().coinCount, rads);
    EXPECT_EQ(OnDisk().dailyReward.daysRewarded, 1);
}

TEST_F(ShippedWindowsTest, TheHiddenCheatButtonTurnsOnCheatModeAndItsPanel) {
    OpenMap();
    const std::string title = "MapScreen/SafeArea/TopBar/Title";
    EXPECT_FALSE(Shown("MapScreen/SafeArea/CheatPanel"));
    EXPECT_FALSE(Shown(std::string(kWindows) + "SettingsWindow/Panel/RenderModeButton"));
    for (int i = 0; i < 9; ++i) ASSERT_NE(Click(title), nullptr);
    EXPECT_FALSE(Shown("MapScreen/SafeArea/CheatPanel"));
    ASSERT_NE(Click(title), nullptr);
    EXPECT_TRUE(Shown("MapScreen/SafeArea/CheatPanel"));
    EXPECT_TRUE(Find(std::string(kWindows) + "SettingsWindow/Panel/RenderModeButton")->activeSelf());
    for (const PersistentLevelData& level : Data().levelData) EXPECT_TRUE(level.unlocked);
    EXPECT_FALSE(Shown(std::string(kLevels) + "Level2/Lock"));
}

TEST_F(ShippedWindowsTest, AMonsterNotEarnedYetTellsWhatItTakes) {
    OpenMap();
    ASSERT_FALSE(Data().persistentMonsterData.at(1).unlocked);
    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/MonstersButton"), nullptr);
    Frames(2);
    const int rads = Data().coinCount;
    ASSERT_NE(Click(std::string(kWindows) + "MonstrumWindow/Panel/MonstersPanel/Scroll/MonsterRow/Gorlax"), nullptr);
    const std::string info = std::string(kWindows) + "InfoLabel";
    ASSERT_TRUE(Shown(info));
    EXPECT_NE(Find(info + "/InfoText")->GetComponent<engine::Text>()->text.find("more stars to unlock"), std::string::npos);
    EXPECT_TRUE(Under(TopAt(info + "/InfoText"), info)) << "the message is under the monster screen";
    EXPECT_EQ(Data().coinCount, rads);
    EXPECT_FALSE(Data().persistentMonsterData.at(1).bought);
}

// The map at every aspect a phone or a desktop window may have: what sits at an edge is inside the
// screen, and the top bar's pieces and the menu's buttons do not cover each other.
TEST_F(ShippedWindowsTest, TheMapAndItsWindowsFitEveryAspect) {
    OpenMap();
    const std::vector<std::string> edges = {
        "SafeArea/TopBar/Rads", "SafeArea/TopBar/AddRadsButton", "SafeArea/TopBar/Stars", "SafeArea/TopBar/Title",
        "SafeArea/TopBar/SettingsButton", "SafeArea/LevelScroll", "SafeArea/ScrollLeft", "SafeArea/ScrollRight",
        "SafeArea/BottomBar/MonsterPreview", "SafeArea/BottomBar/Entries/MonstersButton",
        "SafeArea/BottomBar/Entries/UpgradesButton", "SafeArea/BottomBar/Entries/ShopButton",
        "SafeArea/BottomBar/Entries/DailyButton", "Windows/PlayWindow/Panel", "Windows/ShopWindow/Panel",
        "Windows/MonstrumWindow/Panel", "Windows/DailyRewardWindow/Panel", "Windows/NoCoinsWindow/Panel",
        "Windows/LockedWindow/Panel", "Windows/SettingsWindow/Panel"};
    const std::vector<std::string> apart = {"SafeArea/TopBar/Rads", "SafeArea/TopBar/AddRadsButton", "SafeArea/TopBar/Stars",
                                            "SafeArea/TopBar/Title", "SafeArea/TopBar/SettingsButton",
                                            "SafeArea/BottomBar/MonsterPreview", "SafeArea/BottomBar/Entries/MonstersButton",
                                            "SafeArea/BottomBar/Entries/UpgradesButton", "SafeArea/BottomBar/Entries/ShopButton",
                                            "SafeArea/BottomBar/Entries/DailyButton", "SafeArea/LevelScroll"};
    for (const glm::ivec2 screen : {glm::ivec2{800, 600}, glm::ivec2{1280, 720}, glm::ivec2{2520, 1080}, glm::ivec2{1080, 2340},
                                    glm::ivec2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        engine::Screen::SetResolution(screen.x, screen.y);
        Frames(1);
        const engine::Rect whole{0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        const auto rectOf = [&](const std::string& path) {
            engine::GameObject* o = Find("MapScreen/" + path);
            EXPECT_NE(o, nullptr) << path;
            return o ? o->GetComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
        };
        for (const std::string& path : edges) {
            const engine::Rect r = rectOf(path);
            EXPECT_TRUE(whole.Contains(r.min()) && whole.Contains(r.max())) << path << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        for (size_t i = 0; i < apart.size(); ++i)
            for (size_t j = i + 1; j < apart.size(); ++j) {
                const engine::Rect a = rectOf(apart[i]), b = rectOf(apart[j]);
                const bool overlap = a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
                EXPECT_FALSE(overlap) << apart[i] << " covers " << apart[j];
            }
    }
}

// What the windows show matches what the player can do: a hard mode's hint only while it is locked,
// an inactive tab readable, BUY greyed while the rads do not pay for it.
TEST_F(ShippedWindowsTest, WindowsShowOnlyWhatThePlayerCanDo) {
    OpenMap();
    // Every star of the first level in normal, and the stars that reach hard mode on the map.
    PersistentLevelData& first = Data().levelData.at(0);
    first.starsEarned.fill(true);
    first.enemyStarEarned = true;
    for (PersistentLevelData& level : Data().levelData) level.starsEarnedHM2.fill(true); // stars only, no mode opened
    const std::string modes = std::string(kWindows) + "PlayWindow/Panel/Modes/";
    Find(std::string(kWindows) + "PlayWindow")->GetComponent<UIWindowPlay>()->Init(0, false);
    EXPECT_FALSE(Shown(modes + "Hard1Button/Locker"));
    EXPECT_FALSE(Shown(modes + "Hard1Text")) << "the hint to earn every normal star under an open HARD";
    EXPECT_TRUE(Shown(modes + "Hard2Button/Locker"));
    EXPECT_TRUE(Shown(modes + "Hard2Text"));
    ASSERT_NE(Click(std::string(kWindows) + "PlayWindow/Panel/CloseButton"), nullptr);

    // The shop's tabs: the inactive one shows its own dark look under a dimmed label, not a white box.
    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/ShopButton"), nullptr);
    const std::string tabs = std::string(kWindows) + "ShopWindow/Panel/Tabs/";
    for (const char* tab : {"TabRage", "TabExtras"}) {
        const bool on = Find(tabs + tab)->GetComponent<engine::Toggle>()->isOn();
        const engine::Color back = Find(tabs + tab + "/Back")->GetComponent<engine::Image>()->color;
        EXPECT_FLOAT_EQ(back.a, on ? 0.0f : 1.0f) << tab;
        if (!on) {
            EXPECT_LT(back.r + back.g + back.b, 1.5f) << tab << ": the inactive look is light under the white label";
        }
    }
    ASSERT_NE(Click(std::string(kWindows) + "ShopWindow/Panel/CloseButton"), nullptr);

    // BUY on the upgrade screen follows the rads.
    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/UpgradesButton"), nullptr);
    Frames(2);
    engine::GameObject* row = Find(std::string(kWindows) + "MonstrumWindow/Panel/UpgradesPanel/Scroll/UpgradeRow");
    engine::GameObject* buy = nullptr;
    for (engine::GameObject* child : row->transform().children())
        if (!buy && child->activeSelf() && child->name() != "End") buy = child->transform().Find("Buy")->gameObject();
    ASSERT_NE(buy, nullptr);
    auto* map = engine::FindObjectOfType<UIMapScreen>();
    Data().coinCount = 0;
    map->UpdateCash();
    const engine::Color poor = buy->GetComponent<engine::Image>()->color;
    Data().coinCount = 100000;
    map->UpdateCash();
    const engine::Color rich = buy->GetComponent<engine::Image>()->color;
    EXPECT_GT(rich.g, rich.r) << "green while it can be paid";
    EXPECT_NEAR(poor.r, poor.g, 0.1f) << "grey while it cannot";
}

TEST_F(ShippedWindowsTest, ALostLevelOffersNoNext) {
    for (const char* source : {"DoDamage Player", "DoDamage Boss"}) {
        SCOPED_TRACE(source);
        Start("Level01");
        Frames(10);
        auto* end = engine::FindObjectOfType<UIIngameEnd>(true);
        ASSERT_NE(end, nullptr);
        // The enemy counters say won; a dead player has lost all the same.
        end->Show(source);
        EXPECT_EQ(Shown("IngameUI/WinWindow/NextButton"), end->isWin);
        EXPECT_TRUE(Shown("IngameUI/WinWindow/MapButton"));
        EXPECT_TRUE(Shown("IngameUI/WinWindow/RestartButton"));
        world.reset();
    }
}

// The shop's second tab (where the no-rads window leads) sells a revive and ability charges.
TEST_F(ShippedWindowsTest, TheShopsSecondTabSellsExtras) {
    OpenMap();
    const std::string shop = std::string(kWindows) + "ShopWindow/Panel/";
    struct Case {
        const char* card;
        int price;
        std::function<int(PersistentDataManager&)> count;
        int added;
    };
    const Case cases[] = {
        {"Revive", 600, [](PersistentDataManager& d) { return d.reviveCount; }, 1},
        {"Ability", 900, [](PersistentDataManager& d) { return d.SpecialAbilityCount(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        for (const bool affordable : {false, true}) {
            Data().coinCount = affordable ? c.price : c.price - 1;
            const int before = c.count(Data());
            ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/ShopButton"), nullptr);
            ASSERT_NE(Click(shop + "Tabs/TabExtras"), nullptr);
            ASSERT_TRUE(Shown(shop + "RadsPanel/" + c.card));
            ASSERT_NE(Click(shop + "RadsPanel/" + c.card + "/BuyButton"), nullptr);
            EXPECT_EQ(c.count(Data()), before + (affordable ? c.added : 0));
            EXPECT_EQ(Data().coinCount, affordable ? 0 : c.price - 1);
            EXPECT_EQ(Shown(kNoCoins), !affordable);
            if (!affordable) {
                ASSERT_NE(Click(kNoCoins + "/Panel/CloseButton"), nullptr);
            }
            Frames(1);
        }
    }
    EXPECT_EQ(OnDisk().reviveCount, Data().reviveCount);
}

// The level interface's windows at every aspect: each lies inside the screen (they shrink to fit a
// screen they would outgrow, whatever the level interface's canvas does).
TEST_F(ShippedWindowsTest, TheLevelWindowsFitEveryAspect) {
    Start("Level01");
    Frames(10);
    const char* windows[] = {"PauseWindow", "NoVideoWindow", "ShopWindow", "NoCoinsWindow", "WinWindow",
                             "WatchRewardWindow", "ReviveWindow", "LootboxWindow"};
    for (const char* name : windows) {
        engine::GameObject* window = Find(std::string("IngameUI/") + name);
        ASSERT_NE(window, nullptr) << name;
        window->SetActive(true);
        for (const glm::ivec2 screen : {glm::ivec2{800, 600}, glm::ivec2{2520, 1080}, glm::ivec2{720, 1280}, glm::ivec2{1080, 2340}}) {
            engine::Screen::SetResolution(screen.x, screen.y);
            Frames(1);
            const engine::Rect r = window->GetComponent<engine::RectTransform>()->screenRect();
            const engine::Rect whole{0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
            EXPECT_TRUE(whole.Contains(r.min()) && whole.Contains(r.max()))
                << name << " at " << screen.x << "x" << screen.y << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        window->SetActive(false);
    }
}

// RESTART and MAP of the pause window, in a level played normally and in free play (which has no
// end of its own): each leaves the level the way the level-end window's buttons do.
struct PauseExit {
    const char* mode;
    const char* button;
    const char* scene; // where it leads
};

class PauseExits : public ShippedWindowsTest, public ::testing::WithParamInterface<PauseExit> {};

TEST_P(PauseExits, ThePauseWindowLeavesOrRestartsTheLevel) {
    const PauseExit& c = GetParam();
    Start("Level01", c.mode);
    Frames(20);
    ASSERT_EQ(world->activeScene().name(), "Level01");
    ASSERT_NE(Click("IngameUI/SafeArea/PauseButton"), nullptr);
    ASSERT_TRUE(Shown("IngameUI/PauseWindow"));
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
    for (const char* exit : {"RestartButton", "MapButton", "ResumeButton"})
        EXPECT_TRUE(Under(TopAt(std::string("IngameUI/PauseWindow/") + exit), "IngameUI/PauseWindow")) << exit;
    engine::LogCapture log;
    ASSERT_NE(Click(std::string("IngameUI/PauseWindow/") + c.button), nullptr);
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0); // the pause window gave the clock back
    // A restart goes through the loading scene; the map loads at once.
    if (std::string(c.scene) != "MenuMap") {
        ASSERT_TRUE(RunUntilScene("LoadingScene", 5));
    }
    ASSERT_TRUE(RunUntilScene(c.scene));
    Frames(10);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("Wrong times stopped count"), std::string::npos) << line.text;
}

const PauseExit kPauseExits[] = {
    {"normal", "MapButton", "MenuMap"},
    {"normal", "RestartButton", "Level01"},
    {"free", "MapButton", "MenuMap"},
    {"free", "RestartButton", "Level01"},
};

INSTANTIATE_TEST_SUITE_P(Exits, PauseExits, ::testing::ValuesIn(kPauseExits), [](const auto& info) {
    return std::string(info.param.mode) + "_" + info.param.button;
});

} // namespace
