#include "screens/level_fixture.h"

#include "core/core_scenes.h"
#include "screens/map_screen.h"
#include "core/daily_rewards.h"
#include "core/upgrade_screen.h"
#include "platform/scene/type_registry.h"

namespace {

class WindowsTest : public LevelFixture {
protected:
    UIBaseWindow* MakeWindow(const std::string& name) {
        engine::GameObject* object = world->CreateGameObject(name);
        auto* window = object->AddComponent<UIBaseWindow>();
        object->SetActive(false);
        return window;
    }
    void WriteLevels() {
        WriteAsset("L0", R"({"scene": "S0", "unlocked": true, "tasks": [{"type": "Buildings", "count": 5}]})");
        WriteAsset("L1", R"({"scene": "S1", "tasks": [{"type": "Cars", "count": 2}]})");
    }
};

// Every open window holds the clock; only closing the last one lets it run again.
TEST_F(WindowsTest, StackedAndRepeatedOpensHoldTheClockUntilTheLastClose) {
    UIBaseWindow* a = MakeWindow("A");
    UIBaseWindow* b = MakeWindow("B");
    struct Step {
        UIBaseWindow* window;
        bool show;
        int count;
        float timeScale;
    };
    const Step steps[] = {
        {a, true, 1, 0.0f},  {b, true, 2, 0.0f},  {b, false, 1, 0.0f}, {a, false, 0, 1.0f}, // stacked
        {a, true, 1, 0.0f},  {a, true, 2, 0.0f},  {a, false, 1, 0.0f}, {a, false, 0, 1.0f}, // the same one twice
        {b, false, 0, 1.0f},                                                                // a close without an open
        {b, true, 1, 0.0f},  {b, false, 0, 1.0f},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        s.show ? s.window->Show() : s.window->Hide();
        EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), s.count) << "step " << i;
        EXPECT_EQ(engine::Time::timeScale(), s.timeScale) << "step " << i;
        EXPECT_EQ(s.window->IsActive(), s.show) << "step " << i;
    }
}

TEST_F(WindowsTest, ResetRepairsALeftOverCountWithItsWarningAndIsSilentOtherwise) {
    engine::LogCapture log;
    UIBaseWindow::ResetTimeStoppedCounter();
    EXPECT_FALSE(log.ContainsSubstring("Wrong times stopped count"));

    MakeWindow("Left open")->Show();
    MakeWindow("Also open")->Show();
    UIBaseWindow::ResetTimeStoppedCounter();
    EXPECT_TRUE(log.Contains("Wrong times stopped count during reset: 2"));
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The repair forgets every window's opens: one still open across it closes without taking the count
// below zero, and the clock stops and runs again with the next window.
TEST_F(WindowsTest, AWindowOpenAcrossTheRepairClosesWithoutBreakingTheCount) {
    UIBaseWindow* open = MakeWindow("Open across the repair");
    UIBaseWindow* next = MakeWindow("Next");
    open->Show();
    open->Show();
    UIBaseWindow::ResetTimeStoppedCounter();
    open->Hide();
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_FALSE(open->IsActive());
    open->Hide();
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    next->Show();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    next->Hide();
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Opened again after the repair, the same window counts as usual.
    open->Show();
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
    open->Hide();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The level result: the enemy counters decide, unless the level has a boss.
TEST_F(WindowsTest, LevelEndSettlesWinOrLossAndShowsTheMatchingFrame) {
    WriteLevels();
    MakeManagers({"L0", "L1"});
    engine::GameObject* object = world->CreateGameObject("End");
    auto* end = object->AddComponent<UIIngameEnd>();
    end->frameWin = engine::Ref<engine::GameObject>(Child(object, "Win"));
    end->frameLose = engine::Ref<engine::GameObject>(Child(object, "Lose"));
    object->SetActive(false);

    struct Case {
        int count, destroyed;
        std::optional<float> bossHp;
        bool win;
    };
    const Case cases[] = {
        {5, 5, std::nullopt, true}, {5, 4, std::nullopt, false}, {0, 0, std::nullopt, true},
        {5, 5, 10.0f, false},       {5, 0, 0.0f, true},          {5, 0, -3.0f, true},
    };
    for (const Case& c : cases) {
        LevelDataClass::enemiesCount() = c.count;
        LevelDataClass::enemiesDestroyed() = c.destroyed;
        SetBoss(c.bossHp);
        end->skipInterstitialOnce = true;
        engine::LogCapture log;
        end->Show("Timer");
        EXPECT_TRUE(log.Contains("UIGameEnd from Timer"));
        EXPECT_EQ(end->isWin, c.win) << c.count << " " << c.destroyed;
        EXPECT_EQ(end->frameWin->activeSelf(), c.win);
        EXPECT_EQ(end->frameLose->activeSelf(), !c.win);
        EXPECT_FALSE(end->skipInterstitialOnce);
        end->Hide();
        // The player's death is a loss whatever the counters and the boss say.
        end->Show("DoDamage Player");
        EXPECT_FALSE(end->isWin) << c.count << " " << c.destroyed;
        EXPECT_TRUE(end->frameLose->activeSelf());
        end->Hide();
    }
}

// The level-finish step: saved, then an interstitial by chance unless the skip flag is set.
TEST_F(WindowsTest, LevelFinishAsksForAnInterstitialByChanceOrSkipsItOnce) {
    WriteLevels();
    MakeManagers({"L0", "L1"});
    RunFor(1.1); // the ad SDK is set up
    engine::GameObject* object = world->CreateGameObject("End");
    auto* end = object->AddComponent<UIIngameEnd>();

    Data().coinCount = 77;
    end->skipInterstitialOnce = true;
    engine::LogCapture log;
    end->OnLevelFinish(true);
    EXPECT_TRUE(log.Contains("Interstitial skipped"));
    EXPECT_FALSE(end->skipInterstitialOnce);
    EXPECT_TRUE(sdk->shows.empty());
    std::ifstream saved(root / "data" / "state.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(saved), {}).find("\"coinCount\":77"), std::string::npos);

    Ads().interstitialOnLevelWon = 1.0f;
    Ads().interstitialOnLevelLost = 0.0f;
    for (int i = 0; i < 5; ++i) end->OnLevelFinish(false);
    EXPECT_TRUE(sdk->shows.empty());
    end->OnLevelFinish(true);
    EXPECT_TRUE(log.Contains("Show Interstitial"));
    EXPECT_EQ(sdk->shows, std::vector<int>{engine::AdType::Interstitial});
}

// The exit buttons finish the level and then leave for the same level, the map or the next level.
TEST_F(WindowsTest, ExitButtonsLoadTheirScene) {
    WriteLevels();
    MakeManagers({"L0", "L1"});
    engine::GameObject* object = world->CreateGameObject("End");
    auto* end = object->AddComponent<UIIngameEnd>();
    Ads().interstitialOnLevelWon = Ads().interstitialOnLevelLost = 0.0f;

    end->LevelRestart();
    EXPECT_EQ(LevelLoader::levelToLoad(), "S0");
    end->OnContinue();
    EXPECT_EQ(LevelLoader::levelToLoad(), "S1");
    EXPECT_EQ(Session().currentLevel, 1);
    // Leaving for the map from the open window: the map starts with the clock running.
    world->sceneManager().Register("MenuMap", [](engine::World& w) { w.CreateGameObject("Map")->AddComponent<UIMapScreen>(); });
    end->Show("Timer");
    end->LevelEnd();
    EXPECT_EQ(world->sceneManager().pendingScene(), "MenuMap");
    engine::LogCapture log;
    Frame();
    Frame(); // the map screen starts in the frame after the switch
    EXPECT_EQ(world->activeScene().name(), "MenuMap");
    EXPECT_TRUE(log.Contains("Wrong times stopped count during reset: 1"));
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The map's windows build on the same base: the upgrade window is counted but leaves the clock
// running; the calendar stops it while it is open. Their buttons reach the base's operations by name.
TEST_F(WindowsTest, MapWindowsOpenAndCloseThroughTheBase) {
    WriteLevels();
    MakeManagers({"L0", "L1"});
    engine::GameObject* upgradesObject = world->CreateGameObject("Upgrades");
    auto* upgrades = upgradesObject->AddComponent<UIUpgradeScreen>();
    engine::GameObject* calendarObject = world->CreateGameObject("Calendar");
    auto* calendar = calendarObject->AddComponent<UIDailyReward>();
    upgradesObject->SetActive(false);
    calendarObject->SetActive(false);

    ASSERT_TRUE(engine::TypeRegistry::Invoke(*upgrades, "Show"));
    EXPECT_TRUE(upgrades->IsActive());
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(engine::TypeRegistry::Invoke(*calendar, "Show"));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    ASSERT_TRUE(engine::TypeRegistry::Invoke(*calendar, "Hide"));
    // Back to the upgrade window alone: the clock runs again.
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(engine::TypeRegistry::Invoke(*upgrades, "Hide"));
    EXPECT_FALSE(upgrades->IsActive());
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

} // namespace
