#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/render/color.h"
#include "platform/scene/type_registry.h"

using engine::LogCapture;

namespace {
// The three targets differ so that a counter reading the wrong mode's field shows up: 40 in
// normal, 60 in hard1, 80 in hard2.
constexpr const char* kBuildings = R"({"type": "Buildings", "count": 40, "countHM1": 60, "countHM2": 80})";
constexpr const char* kCars = R"({"type": "Cars", "count": 12, "countHM1": 15, "countHM2": 20})";
constexpr const char* kRads = R"({"type": "Radiation", "count": 80, "countHM1": 90, "countHM2": 100})";
constexpr const char* kBoss = R"({"type": "Boss", "count": 1, "countHM1": 1, "countHM2": 1})";
constexpr const char* kNone = R"({"type": "None"})";
std::string Tasks(std::initializer_list<const char*> tasks) {
    std::string out = "[";
    // `out` starts as "[", so a size above 1 means an entry is already there and a comma is due.
    // An empty list gives "[]".
    for (const char* t : tasks) out += (out.size() > 1 ? ", " : "") + std::string(t);
    return out + "]";
}
} // namespace

struct LevelTaskTextTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        // Level 0 teaches; level 1 is an ordinary level; level 2 is small enough to finish.
        MakeLevels({Tasks({kRads, kBuildings}), Tasks({kBuildings, kNone, kCars, kRads, kBoss}),
                    Tasks({R"({"type": "Cars", "count": 2, "countHM1": 3, "countHM2": 3})",
                           R"({"type": "Trucks", "count": 1, "countHM1": 1, "countHM2": 1})"})});
        world->CreateGameObject("Clock")->AddComponent<FakeLevelClock>()->timeLeft = 100.0f;
    }
    // The level and mode are chosen before the HUD is built from them; the frame then lets the new
    // HUD settle before a test reads it.
    void Start(int level, LevelModeEnum mode, bool firstPlay = false) {
        PlayLevel(level, mode, firstPlay);
        BuildHud();
        Frame();
    }
};

TEST_F(LevelTaskTextTest, SentencesAndCountersUseTheModesTarget) {
    struct Case {
        LevelModeEnum mode;
        const char* sentence;
        const char* counter;
    };
    const Case cases[] = {{LevelModeEnum::normal, "Crash 40 Buildings", "0/40"},
                          {LevelModeEnum::hard1, "Crash 60 Buildings", "0/60"},
                          {LevelModeEnum::hard2, "Crash 80 Buildings", "0/80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        Start(1, c.mode);
        EXPECT_EQ(Sentence()->text, c.sentence);
        EXPECT_EQ(CounterText(0)->text, c.counter);
        EXPECT_EQ(scene.tasks->txt->text, "Hit and Smash!");
        // Without this the next round's Start would build a second HUD beside the old one. The
        // frame lets the destruction finish.
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(LevelTaskTextTest, SlotsShowEachTasksPictureAndSentencesFollowTheTaskKind) {
    Start(1, LevelModeEnum::hard1);
    // Sentences are packed while slots keep the task's own index: with the empty task at index 1,
    // Cars is sentence 1 but slot 2. The boss sentence carries no number.
    EXPECT_EQ(scene.tasks->taskStrings(),
              (std::vector<std::string>{"Crash 60 Buildings", "Crash 15 Cars", "Collect 90 Radiation", "Eliminate BOSS!"}));
    const bool shown[] = {true, false, true, true, true}; // the empty task has no slot
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SlotShown(i), shown[i]) << i;
    EXPECT_EQ(scene.slots[2]->imgTask->sprite, "ico2");
    EXPECT_EQ(scene.slots[4]->imgTask->sprite, "ico13");
    EXPECT_EQ(CounterText(2)->text, "0/15");
}

TEST_F(LevelTaskTextTest, ReachingATargetTurnsItsCounterGreenWithItsStarAndBlinksTheCountedSlot) {
    Start(1, LevelModeEnum::normal);
    // The starting colour is remembered rather than assumed, so the check at 11/12 holds whatever
    // colour the HUD is built with.
    const engine::Color before = CounterText(2)->color;
    Crash(LevelTaskType::Cars, 11);
    EXPECT_EQ(CounterText(2)->text, "11/12");
    EXPECT_EQ(CounterText(2)->color, before);
    EXPECT_FALSE(StarShown(2));
    // The count requests the blink; the animator needs a frame before it reports the new state.
    Frame();
    EXPECT_TRUE(Playing(scene.slots[2]->anim.get(), "Blink"));
    EXPECT_FALSE(Playing(scene.slots[0]->anim.get(), "Blink"));

    Crash(LevelTaskType::Cars);
    EXPECT_EQ(CounterText(2)->text, "12/12");
    EXPECT_EQ(CounterText(2)->color, engine::Colors::green);
    EXPECT_TRUE(StarShown(2));
    EXPECT_FALSE(StarShown(0));

    Crash(LevelTaskType::Cars, 6); // counting goes on; the counter reads done, not 18/12
    EXPECT_EQ(CounterText(2)->text, "12/12");
}

TEST_F(LevelTaskTextTest, SavedStarsOfTheModeAreShownAtTheStart) {
    struct Case {
        LevelModeEnum mode;
        bool star0, star2;
    };
    // Each mode reads its own saved stars: normal finds star 0 in `starsEarned`, hard1 finds star
    // 2 in `starsEarnedHM1`. Hard2 and free play must borrow neither.
    const Case cases[] = {{LevelModeEnum::normal, true, false}, {LevelModeEnum::hard1, false, true},
                          {LevelModeEnum::hard2, false, false}, {LevelModeEnum::free, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.mode));
        PersistentLevelData& saved = Data().levelData[1];
        saved.starsEarned[0] = true;
        saved.starsEarnedHM1[2] = true;
        Start(1, c.mode);
        EXPECT_EQ(StarShown(0), c.star0);
        EXPECT_EQ(StarShown(2), c.star2);
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(LevelTaskTextTest, FirstLevelHidesItsOpeningRadTaskOnlyInNormal) {
    for (LevelModeEnum mode : {LevelModeEnum::normal, LevelModeEnum::hard1}) {
        SCOPED_TRACE(engine::EnumToString(mode));
        const bool teaching = mode == LevelModeEnum::normal;
        Start(0, mode);
        // Level 0 lists Radiation, then Buildings. In normal the first is hidden and the sentences
        // begin at index 1; in hard1 both slots show and they begin at 0.
        EXPECT_EQ(SlotShown(0), !teaching);
        EXPECT_TRUE(SlotShown(1));
        EXPECT_EQ(Sentence()->text, teaching ? "Crash 40 Buildings" : "Collect 90 Radiation");
        EXPECT_EQ(scene.tasks->currentTask(), teaching ? 1 : 0);
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(LevelTaskTextTest, SentencesAdvanceWithTheirAnimationUpToTheLast) {
    Start(1, LevelModeEnum::normal);
    auto* sentenceAnim = Sentence()->gameObject()->GetComponent<engine::Animator>();
    scene.tasks->CheckNextTask();
    EXPECT_EQ(Sentence()->text, "Crash 12 Cars");
    Frame();
    EXPECT_TRUE(Playing(sentenceAnim, "TextTaskNew_Show"));

    // The sentence's animation ends in TriggerNextTask, which asks for the next one.
    Frame(60);
    // Sixty frames of 0.02 s make 1.2 s: enough for one sentence's animation to end but not two,
    // so each wait advances by one.
    EXPECT_EQ(Sentence()->text, "Collect 80 Radiation");
    Frame(60);
    EXPECT_EQ(Sentence()->text, "Eliminate BOSS!");
    Frame(60);
    // The four sentences have indexes 0 to 3; asking again at 3 must neither move the index nor
    // change the text.
    scene.tasks->CheckNextTask();
    EXPECT_EQ(Sentence()->text, "Eliminate BOSS!");
    EXPECT_EQ(scene.tasks->currentTask(), 3);
}

TEST_F(LevelTaskTextTest, FirstPlayShowsNoSentenceButCounts) {
    Start(1, LevelModeEnum::normal, /*firstPlay=*/true);
    EXPECT_FALSE(Sentence()->gameObject()->activeSelf());
    scene.tasks->CheckNextTask();
    EXPECT_FALSE(Sentence()->gameObject()->activeSelf());
    // Index 4 is one past the last of the four sentences, so there is nothing left to show, while
    // the slots still count.
    EXPECT_EQ(scene.tasks->currentTask(), 4);
    Crash(LevelTaskType::Buildings, 3);
    EXPECT_EQ(CounterText(0)->text, "3/40");
}

TEST_F(LevelTaskTextTest, EnemyTaskReplacesTheSentencesForTheRestOfTheLevel) {
    LevelDataClass::enemiesCount() = 7;
    // On a first play the sentence object starts inactive, so the enemy task has to switch it on;
    // on a later play it has to replace a sentence already showing.
    for (bool firstPlay : {true, false}) {
        SCOPED_TRACE(firstPlay ? "first play" : "later play");
        Start(1, LevelModeEnum::normal, firstPlay);
        // Called by its registered name, so renaming the method or dropping its registration
        // breaks this test.
        engine::TypeRegistry::Invoke(*scene.tasks, "ShowEnemiesTask", {});
        EXPECT_TRUE(Sentence()->gameObject()->activeSelf());
        EXPECT_EQ(Sentence()->text, "Crash 7 enemies!");
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(SlotShown(i)) << i;
        Frame();
        EXPECT_TRUE(Playing(Sentence()->gameObject()->GetComponent<engine::Animator>(), "TextTaskNew_Show"));

        // The end of its animation asks for the next task sentence; the enemy task stays.
        Frame(60);
        scene.tasks->CheckNextTask();
        EXPECT_EQ(Sentence()->text, "Crash 7 enemies!");
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(LevelTaskTextTest, AllTasksDoneNoticeShowsOnceAndOnlyWithAVisibleTimer) {
    struct Case {
        const char* name;
        int level;
        LevelModeEnum mode;
        bool shown;
    };
    const Case cases[] = {
        {"ordinary level", 2, LevelModeEnum::hard1, true},
        {"normal runs without a timer by default", 2, LevelModeEnum::normal, false},
        {"first level has no visible timer", 0, LevelModeEnum::hard1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts belong to the session and outlive the HUD; left over, they could meet a target
        // before the case begins.
        Session().ResetStats();
        Start(c.level, c.mode);
        LogCapture cap;
        const auto& tasks = Session().GetCurrentLevel()->tasks;
        // Leaves each task one short: in level 2 on hard1 that is 2 of 3 Cars and 0 of 1 Trucks.
        // The next loop adds 2 to each and passes both targets; the third counts on to prove the
        // notice is not repeated.
        for (const LevelTask& task : tasks) Crash(task.type, task.GetCount() - 1);
        EXPECT_FALSE(scene.tasks->allTasksNoticeShown());
        for (const LevelTask& task : tasks) Crash(task.type, 2);
        // The flag is set even where no notice appears; whether the player sees one is checked
        // separately through `info` and the log.
        EXPECT_TRUE(scene.tasks->allTasksNoticeShown());
        for (const LevelTask& task : tasks) Crash(task.type);
        EXPECT_EQ(scene.info->gameObject()->activeSelf(), c.shown);
        EXPECT_EQ(cap.Count("Well Done!\nGet ready for enemy assault"), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(scene.info->infoText->text, "Well Done!\nGet ready for enemy assault");
        }
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(LevelTaskTextTest, FreePlayAnnouncesNoAssault) {
    Start(2, LevelModeEnum::free);
    Crash(LevelTaskType::Cars, 3);
    EXPECT_FALSE(scene.info->gameObject()->activeSelf());
}

TEST_F(LevelTaskTextTest, TooFewSlotsAreReportedAndSkipped) {
    PlayLevel(1, LevelModeEnum::normal);
    // Capturing starts before the HUD is built, because the missing slot is reported while it is
    // built and started.
    LogCapture cap;
    BuildHud(2);
    Frame();
    EXPECT_TRUE(cap.Contains("No counter slot for task 2"));
    // Radiation is task 3 and has no slot among the two, so its count must pass without disturbing
    // slot 0.
    Crash(LevelTaskType::Radiation);
    EXPECT_EQ(CounterText(0)->text, "0/40");
}

TEST_F(LevelTaskTextTest, ToastNamesTheAbilityWithItsPicture) {
    struct Case {
        AbilityType ability;
        int count;
        const char* text;
        bool ragePicture;
    };
    const Case cases[] = {{AbilityType::Rage, 2, "+2 RAGE!", true},
                          {AbilityType::FireBreath, 1, "+1 FIREBREATH!", false},
                          {AbilityType::MeteorShower, 3, "+3 METEOR!", false},
                          {AbilityType::LaserBot, 4, "+4 LASERBOT!", false},
                          {AbilityType::TripleShot, 5, "+5 TRIPLESHOT!", false}};
    Start(1, LevelModeEnum::normal);
    UIToastLabel* toast = scene.toast;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Hidden first, so that each ShowToast has to activate the object again.
        toast->Hide();
        toast->ShowToast(c.ability, c.count);
        EXPECT_TRUE(toast->gameObject()->activeSelf());
        EXPECT_EQ(toast->toastText->text, c.text);
        EXPECT_EQ(toast->rageImage->enabled(), c.ragePicture);
        EXPECT_EQ(toast->specialAbilityImage->enabled(), !c.ragePicture);
    }

    toast->Hide();
    LogCapture cap;
    // 9 matches no known ability: the toast still opens, but with both pictures off and the text
    // of the last case above, so reordering the cases changes the expected text.
    toast->ShowToast(static_cast<AbilityType>(9), 1);
    EXPECT_TRUE(cap.Contains("Unknown toast type"));
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toast->toastText->text, "+5 TRIPLESHOT!");
    EXPECT_FALSE(toast->rageImage->enabled());
    EXPECT_FALSE(toast->specialAbilityImage->enabled());
}

TEST_F(LevelTaskTextTest, ToastHidesItselfAndANewOneGetsTheWholeTime) {
    Start(1, LevelModeEnum::normal);
    UIToastLabel* toast = scene.toast;
    toast->ShowToast(AbilityType::Rage, 1);
    Frame(100);   // 2 s
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    // Shown again at 2 s, the toast gets a fresh 2.5 s and lasts until 4.5 s: still up at 4 s,
    // gone by 5 s.
    toast->ShowToast(AbilityType::Rage, 1);
    Frame(100);   // 4 s: the first would have gone at 2.5 s
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    Frame(50);
    EXPECT_FALSE(toast->gameObject()->activeSelf());
}
