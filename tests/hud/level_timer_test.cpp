#include "screens/level_fixture.h"

namespace {

// The level clock in a level built in code: the timer text under a canvas group, the win window.
class LevelTimerTest : public LevelFixture {
protected:
    UITimerController* timer = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Text* text = nullptr;
    WinWindow win;

    // Level 1 (not the first: that one never shows a clock) lasts `levelTime` seconds; the timer
    // upgrade adds `bonus` seconds at its first level.
    void StartLevel(int levelTime, float bonus, LevelModeEnum mode = LevelModeEnum::hard1, bool withWindow = true) {
        WriteAsset("L0", R"({"scene": "S0", "unlocked": true})");
        WriteAsset("L1", fmt::format(R"({{"scene": "S1", "levelTime": {}, "tasks": [{{"type": "Cars", "count": 2}}]}})", levelTime));
        WriteAsset("LevelTimer", fmt::format(R"({{"type": "LevelTimer", "masterUpgrade": true, "values": [{}, 60], "prices": [0, 100]}})", bonus));
        MakeManagers({"L0", "L1"}, {"LevelTimer"});
        LevelDataClass::levelMode = mode;
        Session().currentLevel = 1;
        Session().ResetStats();
        if (withWindow) win = MakeWinWindow(4);
        engine::CreationBatch batch(*world);
        engine::GameObject* area = world->CreateGameObject("Timer");
        group = area->AddComponent<engine::CanvasGroup>();
        engine::GameObject* object = Child(area, "TimerText");
        text = object->AddComponent<engine::Text>();
        timer = object->AddComponent<UITimerController>();
        if (withWindow) timer->uiIngameEnd = engine::Ref<UIIngameEnd>(win.window);
    }
    // Frames of 0.02 s until `seconds` of game time have passed.
    void Run(double seconds) { RunFor(seconds); }
};

TEST_F(LevelTimerTest, ShowsTheLevelTimePlusTheUpgradeAtTheStart) {
    StartLevel(120, 30.0f);
    Frame();
    EXPECT_EQ(timer->levelTime(), 150.0f);
    EXPECT_EQ(text->text, "02:30");
    Run(5.5);
    EXPECT_EQ(text->text, "02:25"); // the last tick came at exactly 5 s: 145 s left
    EXPECT_EQ(Links().levelTimeLeft(), timer->timerTime);
}

// Hurry from 21 s left on: the colour, the blink and the tick sound. Ticks come a second apart from
// 22 s (then 21.0 s) or 22.5 s (then 21.5 s) left.
TEST_F(LevelTimerTest, HurryStartsAtTwentyOneSecondsLeft) {
    StartLevel(22, 0.0f);
    Frame();
    EXPECT_NE(text->color, timer->hurryColor);
    Run(1.0);
    EXPECT_NEAR(timer->timerTime, 21.0f, 0.05f);
    EXPECT_EQ(text->color, timer->hurryColor);
}

TEST_F(LevelTimerTest, HurryWaitsAtTwentyOneAndAHalfSecondsLeft) {
    StartLevel(22, 0.5f);
    Frame();
    Run(1.0);
    EXPECT_NEAR(timer->timerTime, 21.5f, 0.05f);
    EXPECT_NE(text->color, timer->hurryColor);
    Run(1.0);
    EXPECT_EQ(text->color, timer->hurryColor);
}

TEST_F(LevelTimerTest, ALevelWithoutEnemiesEndsAtTheFirstTickAfterTimeOut) {
    StartLevel(3, 0.0f);
    engine::LogCapture log;
    Run(2.5);
    EXPECT_FALSE(win.window->IsActive());
    EXPECT_GT(timer->timerTime, 0.0f);
    Run(1.0);
    EXPECT_TRUE(win.window->IsActive());
    EXPECT_TRUE(log.Contains("UIGameEnd from Timer"));
    EXPECT_TRUE(win.window->isWin);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(LevelTimerTest, AfterTimeOutTheTextCountsEnemiesAndTheLastOneEndsTheLevel) {
    StartLevel(2, 0.0f);
    Frame();
    LevelDataClass::enemiesCount = 5; // the assault's enemies
    LevelDataClass::enemiesDestroyed = 3;
    Run(2.5);
    EXPECT_TRUE(timer->endTimeShown());
    EXPECT_EQ(text->text, "3 / 5");
    EXPECT_EQ(text->color, engine::Colors::white);
    EXPECT_FALSE(win.window->IsActive());
    LevelDataClass::enemiesDestroyed = 5;
    Run(1.0);
    EXPECT_TRUE(win.window->IsActive());
    EXPECT_EQ(text->text, "5 / 5");
}

// An open window stops game time and with it the clock; an advert on screen holds the tick.
TEST_F(LevelTimerTest, PauseAndAdvertsFreezeTheDisplayedTime) {
    StartLevel(60, 0.0f);
    Run(10.1);
    const std::string shown = text->text;
    EXPECT_EQ(shown, "00:50");
    engine::GameObject* pauseObject = world->CreateGameObject("Pause");
    auto* pause = pauseObject->AddComponent<UIBaseWindow>();
    pause->Show();
    Run(5.0);
    EXPECT_EQ(text->text, shown);
    pause->Hide();
    Run(1.0);
    EXPECT_EQ(text->text, "00:49");

    GameManager::Instance()->adVideoInProgress = true;
    Run(3.0);
    EXPECT_EQ(text->text, "00:49");
}

TEST_F(LevelTimerTest, WithoutAVisibleClockTheAreaHidesUntilEveryTaskIsDone) {
    StartLevel(30, 0.0f, LevelModeEnum::normal); // normal levels run without a clock by default
    Run(40.0);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(text->text, "");
    EXPECT_FALSE(win.window->IsActive());

    Session().stats[static_cast<size_t>(LevelTaskType::Cars)] = 2; // the only task is met
    Run(1.0);
    EXPECT_EQ(timer->timerTime, 0.0f);
    EXPECT_TRUE(win.window->IsActive());
}

TEST_F(LevelTimerTest, FreePlayHidesTheClockAndNeverEnds) {
    StartLevel(5, 0.0f, LevelModeEnum::free);
    Run(20.0);
    EXPECT_FALSE(group->gameObject()->activeSelf());
    EXPECT_EQ(timer->timerTime, 300.0f);
    EXPECT_FALSE(win.window->IsActive());
}

TEST_F(LevelTimerTest, WithoutALevelEndWindowTheClockNeverRuns) {
    engine::LogCapture log;
    StartLevel(5, 0.0f, LevelModeEnum::hard1, false);
    Run(10.0);
    EXPECT_TRUE(log.Contains("Game Timer don't have ref to GUIIngameEnd"));
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(timer->timerTime, 300.0f);
}

} // namespace
