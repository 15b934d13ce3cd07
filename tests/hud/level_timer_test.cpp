#include "screens/level_fixture.h"

#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_system.h"
#include "platform/audio/audio_system.h"
#include "sound/sound_manager.h"
#include "sound/sound_types.h"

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
        LevelDataClass::levelMode() = mode;
        Session().currentLevel = 1;
        Session().ResetStats();
        if (withWindow) win = MakeWinWindow(4);
        engine::CreationBatch batch(*world);
        engine::GameObject* area = world->CreateGameObject("Timer");
        group = area->AddComponent<engine::CanvasGroup>();
        if (withLooks) AddClockLooks(area);
        engine::GameObject* object = Child(area, "TimerText");
        text = object->AddComponent<engine::Text>();
        timer = object->AddComponent<UITimerController>();
        if (withWindow) timer->uiIngameEnd = engine::Ref<UIIngameEnd>(win.window);
    }
    // Frames of 0.02 s until `seconds` of game time have passed.
    void Run(double seconds) { RunFor(seconds); }

    // The clock area's blink animation and a sound manager that plays "ClockTick" as the clip "tick".
    engine::NullAudioBackend* audio = nullptr;
    bool withLooks = false;
    void WithClockLooks() { withLooks = true; }
    void AddClockLooks(engine::GameObject* area) {
        engine::RegisterAnimTypes();
        RegisterSoundTypes();
        world->AddSystem<engine::AnimatorSystem>();
        audio = world->AddSystem<engine::AudioSystem>().backendAs<engine::NullAudioBackend>();
        engine::AnimatorControllers::AddFromText("test_timer", R"({"format_version": 1, "layers": [{"name": "Base Layer",
            "states": [{"name": "Timer_Idle", "length": 1, "loop": true}, {"name": "Timer_Blink", "length": 1, "loop": true}]}]})");
        area->AddComponent<engine::Animator>()->controller = "test_timer";
        std::string wav = "RIFF";
        auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
        auto put16 = [&](uint16_t v) { wav.push_back(static_cast<char>(v)); wav.push_back(static_cast<char>(v >> 8)); };
        put32(36 + 1600);
        wav += "WAVEfmt ";
        put32(16); put16(1); put16(1); put32(8000); put32(16000); put16(2); put16(16);
        wav += "data";
        put32(1600);
        wav.append(1600, '\0');
        std::filesystem::create_directories(root / "assets" / "sounds");
        std::ofstream(root / "assets" / "sounds" / "tick.wav", std::ios::binary) << wav;
        SoundManager* sound = GameManager::Instance()->gameObject()->AddComponent<SoundManager>();
        Sound tick;
        tick.name = "ClockTick";
        tick.clip = "tick";
        sound->sounds = {tick};
    }
    bool Blinking() const {
        const engine::Animator* anim = group->gameObject()->GetComponent<engine::Animator>();
        return anim && anim->GetCurrentAnimatorStateInfo(0).IsName("Timer_Blink");
    }
};

TEST_F(LevelTimerTest, ShowsTheLevelTimePlusTheUpgradeAtTheStart) {
    StartLevel(120, 30.0f);
    Frame();
    EXPECT_EQ(timer->levelTime(), 150.0f);
    EXPECT_EQ(text->text, "02:30");
    Run(5.5);
    EXPECT_EQ(text->text, "02:25"); // the last tick came at exactly 5 s: 145 s left
    // The level session reads the same clock through its seam.
    EXPECT_EQ(UITimerController::instance(), timer);
    EXPECT_EQ(timer->LevelTimeLeft(), timer->timerTime);
}

// Hurry from 21 s left on: the colour, the blink and the tick sound; at time-out all three end. Ticks
// come a second apart from 22 s (then 21.0 s) or 22.5 s (then 21.5 s: not yet) left.
TEST_F(LevelTimerTest, HurryColoursBlinksAndTicksFromTwentyOneSecondsLeftUntilTimeOut) {
    struct Case {
        float bonus;
        double firstHurryAfter; // seconds of play until the first hurry tick
    };
    for (const Case& c : {Case{0.0f, 1.0}, Case{0.5f, 2.0}}) {
        SCOPED_TRACE(c.bonus);
        TearDown();
        SetUp();
        WithClockLooks();
        StartLevel(22, c.bonus);
        Frame();
        Run(c.firstHurryAfter - 1.0);
        Run(1.0 - 0.1);
        EXPECT_NE(text->color, timer->hurryColor);
        EXPECT_FALSE(Blinking());
        EXPECT_EQ(audio->CountPlays("tick"), 0);
        Run(0.2);
        EXPECT_LE(timer->timerTime, UITimerController::kHurrySeconds);
        EXPECT_EQ(text->color, timer->hurryColor);
        EXPECT_TRUE(Blinking());
        EXPECT_EQ(audio->CountPlays("tick"), 1);
        Run(1.0);
        EXPECT_EQ(audio->CountPlays("tick"), 2) << "one tick a second";

        Run(25.0); // past time-out: the enemies' count shows, the hurry is over
        EXPECT_TRUE(timer->endTimeShown());
        EXPECT_EQ(text->color, engine::Colors::white);
        EXPECT_FALSE(Blinking());
        EXPECT_FALSE(audio->stops.empty()) << "the tick is stopped";
    }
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
    engine::GameObject* icon = world->CreateGameObject("EnemyIcon", group->gameObject()); // beside the count
    timer->enemyIcon = engine::Ref<engine::GameObject>(icon);
    Frame();
    EXPECT_FALSE(icon->activeSelf()) << "no enemy count while the clock runs";
    LevelDataClass::enemiesCount() = 5; // the assault's enemies
    LevelDataClass::enemiesDestroyed() = 3;
    Run(2.5);
    EXPECT_TRUE(timer->endTimeShown());
    EXPECT_EQ(text->text, "3 / 5");
    EXPECT_TRUE(icon->activeSelf()) << "the count reads as enemies";
    EXPECT_EQ(text->color, engine::Colors::white);
    EXPECT_FALSE(win.window->IsActive());
    LevelDataClass::enemiesDestroyed() = 5;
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
