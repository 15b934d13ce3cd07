/*
 * Drives the window shown at the end of a level and checks what it displays, pays and records. A
 * test writes small level assets, sets the mode and crash counts, adjusts enemies and saved coins,
 * and then opens the window. Level, mode, counts and coins are shared state that the window reads
 * as it is shown, so they must be set before that call. The later tests open a level already won
 * in part and play the ad SDK's callbacks by hand to see when the video offer pays.
 */
#include "screens/level_fixture.h"

#include <limits>

namespace {

class WinWindowTest : public LevelFixture {
protected:
    // Empty until SetUpLevels has run, since the window is built only after the managers have
    // their levels.
    WinWindow win;

    // Level 0 is the tutorial level; level 1 has two tasks and rewards per mode; level 2 is a boss level.
    void SetUpLevels(int rows = 6) {
        WriteAsset("L0", R"({"scene": "S0", "unlocked": true, "tasks": [{"type": "Radiation", "count": 10, "reward": 5}]})");
        WriteAsset("L1", R"({"scene": "S1", "unlocked": true,
            "tasks": [{"type": "Buildings", "count": 20, "countHM1": 30, "reward": 10, "rewardHM1": 15},
                      {"type": "Cars", "count": 5, "countHM1": 8, "reward": 20, "rewardHM1": 25}],
            "enemiesTaskReward": 30, "enemiesTaskRewardHM1": 35,
            "allTasksReward": 100, "allTasksRewardHM1": 150, "allTasksRewardHM2": 200})");
        WriteAsset("L2", R"({"scene": "S2", "bossMode": true, "tasks": [{"type": "Boss", "count": 1, "reward": 70}],
            "enemiesTaskReward": 30, "allTasksReward": 100})");
        // Level 3 has an empty slot between its two tasks.
        WriteAsset("L3", R"({"scene": "S3", "tasks": [{"type": "Buildings", "count": 20, "reward": 10},
            {"type": "None", "reward": 40}, {"type": "Cars", "count": 5, "reward": 20}],
            "enemiesTaskReward": 30, "allTasksReward": 100})");
        // The position in this list is the level number that Play takes.
        MakeManagers({"L0", "L1", "L2", "L3"});
        win = MakeWinWindow(rows);
        Frame();
    }
    void Play(int level, LevelModeEnum mode, std::vector<std::pair<LevelTaskType, int>> counts) {
        LevelDataClass::levelMode() = mode;
        Session().currentLevel = level;
        // The counts are cleared first, so any task type the caller leaves out stands at zero.
        Session().ResetStats();
        for (auto [type, n] : counts) Session().stats[static_cast<size_t>(type)] = n;
    }
    // Opens the window and lets its show (stars, count-up) jump to its end state.
    void Open(const std::string& source) {
        win.window->Show(source);
        win.window->SkipReveal();
    }
    std::string ReadStateFile() const {
        // A file that cannot be opened gives an empty string, so a search in it fails instead of
        // crashing the test.
        std::ifstream in(root / "data" / "state.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Turns the visible rows into one string each, such as "Crash 30 Buildings | 15 done star", so
    // that text, income and both marks are compared together. Hidden rows are skipped, which lets
    // a test prove that a row is absent.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> out;
        for (UITaskStatWidget* row : win.rows)
            if (row->gameObject()->activeSelf())
                out.push_back(row->taskText->text + " | " + row->incomeText->text + (row->doneImage->activeSelf() ? " done" : "") +
                              (row->starImage->activeSelf() ? " star" : ""));
        return out;
    }
};

TEST_F(WinWindowTest, AllTasksMetInHardModePaysTheHardRewardsTheEnemiesTaskAndTheBonus) {
    SetUpLevels();
    // Buildings go past their hard-mode goal of 30 and cars meet theirs of 8 exactly, so both
    // reaching and exceeding a goal count as done.
    Play(1, LevelModeEnum::hard1, {{LevelTaskType::Buildings, 31}, {LevelTaskType::Cars, 8}});
    LevelDataClass::enemiesCount() = 4;
    LevelDataClass::enemiesDestroyed() = 4;
    Data().coinCount = 1000;

    Open("Timer");
    EXPECT_TRUE(win.window->IsActive());
    EXPECT_TRUE(win.window->isWin);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Crash 30 Buildings | 15 done star", "Crash 8 Cars | 25 done star",
                                                    "Eliminate 4 Enemies | 35 done star", "Completion bonus | 150"}));
    EXPECT_EQ(win.window->rewardTotal(), 15 + 25 + 35 + 150);
    EXPECT_EQ(win.window->totalText->text, "225");
    EXPECT_EQ(Data().coinCount, 1225);
    EXPECT_TRUE(Session().IsStarEarned(0) && Session().IsStarEarned(1) && Session().IsEnemyStarEarned());
    EXPECT_EQ(win.x3Label->text, "X3");
    // The 225 on the sheet is already paid, so tripling it means adding twice that amount, 450.
    EXPECT_EQ(win.window->x3reward(), 450);
    EXPECT_TRUE(win.window->x3Button->interactable);
    // The level-end analytics event goes out with the sheet.
    bool levelEnd = false;
    // Levels are numbered from one in the event, so current level 1 is reported as 2. Only the
    // start of the event is compared.
    for (const auto& e : analytics->events) levelEnd |= e.starts_with("custom level_end {mode=hard1,level=2,");
    EXPECT_TRUE(levelEnd);
}

TEST_F(WinWindowTest, MissedTasksPayNothingButKeepAStarEarnedBeforeAndSpareRowsHide) {
    SetUpLevels();
    Play(1, LevelModeEnum::normal, {{LevelTaskType::Buildings, 3}});
    Session().SetStarEarned(1, true); // the cars task was met in an earlier play
    LevelDataClass::enemiesCount() = 4;
    LevelDataClass::enemiesDestroyed() = 1;

    Open("DoDamage Player");
    EXPECT_FALSE(win.window->isWin);
    // The cars row has a star without the done mark: the star comes from the earlier play, while
    // this play earns nothing.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Crash 20 Buildings | 0", "Crash 5 Cars | 0 star", "Eliminate 4 Enemies | 0"}));
    EXPECT_EQ(win.window->totalText->text, "0");
    EXPECT_FALSE(win.window->x3Button->interactable); // nothing to multiply
}

TEST_F(WinWindowTest, BossLevelShowsNeitherTheEnemiesRowNorTheBonus) {
    SetUpLevels();
    Play(2, LevelModeEnum::normal, {{LevelTaskType::Boss, 1}});
    SetBoss(0.0f, 500.0f);

    Open("DoDamage Boss");
    EXPECT_TRUE(win.window->isWin);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Eliminate Boss | 70 done star"}));
    // The level asset also names 30 for the enemies and 100 for all tasks, yet only the boss
    // task's 70 is counted.
    EXPECT_EQ(win.window->rewardTotal(), 70);
}

TEST_F(WinWindowTest, FirstLevelOffersFiveHundredRadsAndNamesItsRadiationTaskCompleteLevel) {
    SetUpLevels();
    Play(0, LevelModeEnum::normal, {});
    Open("Timer");
    EXPECT_EQ(win.x3Label->text, "+500");
    // Nothing was earned here, so doubling the total would give 0. The first level offers a fixed
    // amount instead, and its button stays usable where another level's zero total disables it.
    EXPECT_EQ(win.window->x3reward(), 500);
    EXPECT_TRUE(win.window->x3Button->interactable);
    ASSERT_FALSE(RowTexts().empty());
    EXPECT_EQ(RowTexts()[0], "Complete level | 0");
}

TEST_F(WinWindowTest, RowTextsByTaskKind) {
    SetUpLevels();
    Play(1, LevelModeEnum::normal, {});
    struct Case {
        LevelTaskType type;
        int count;
        const char* text;
    };
    // Radiation and Boss leave the count out of their text. Pumpkin has no verb of its own, so its
    // text starts with a space and the type is logged as bad.
    const Case cases[] = {
        {LevelTaskType::Helicopters, 3, "Down 3 Helicopters"}, {LevelTaskType::Oiltanks, 2, "Blast 2 Oiltanks"},
        {LevelTaskType::Radiation, 0, "Collect Radiation"},    {LevelTaskType::TrainCars, 4, "Crash 4 TrainCars"},
        {LevelTaskType::Boss, 1, "Eliminate Boss"},            {LevelTaskType::Pumpkin, 2, " 2 Pumpkin"},
    };
    Open("Timer");
    for (const Case& c : cases) {
        engine::LogCapture log;
        LevelTask task;
        task.type = c.type;
        task.count = c.count;
        int row = 1;
        win.window->FillTaskWidget(row, task);
        // The row index is passed by reference and moves on by one, even for the bad type, so the
        // next task lands in the next row.
        EXPECT_EQ(row, 2);
        EXPECT_EQ(win.rows[1]->taskText->text, c.text);
        EXPECT_EQ(log.Contains("Bad task type: Pumpkin"), c.type == LevelTaskType::Pumpkin);
    }
}

TEST_F(WinWindowTest, FreeModeShowsNoSheetAndGoesBackToTheMap) {
    SetUpLevels();
    Play(1, LevelModeEnum::free, {{LevelTaskType::Buildings, 100}});
    Data().coinCount = 10;
    Open("Timer");
    EXPECT_FALSE(win.window->IsActive());
    EXPECT_EQ(Data().coinCount, 10);
    // Open runs no frame, so the change of scene is still waiting at this point.
    EXPECT_EQ(world->sceneManager().pendingScene(), "MenuMap");
    for (const auto& e : analytics->events) EXPECT_FALSE(e.starts_with("custom level_end"));
}

// The rating prompt needs more than 20 rads picked up, a win and the saved state's permission.
TEST_F(WinWindowTest, RatingPromptNeedsMoreThanTwentyRadsAndIsAskedOnce) {
    SetUpLevels();
    Data().persistentMonsterData.resize(2);
    for (auto& m : Data().persistentMonsterData) m.unlocked = true;
    RemoteSettings::Current().rateUsStars = 1;
    Play(1, LevelModeEnum::normal, {{LevelTaskType::Buildings, 20}}); // one star

    // The values are the limit itself, one above it, and the same again. A second prompt on the
    // last pass would raise the count and the number of events to 2.
    for (const int rads : {20, 21, 21}) {
        LevelDataClass::radCollected() = rads;
        Open("Timer");
        win.window->Hide();
    }
    // The prompt outlives the window's Hide and goes away only with the click below.
    EXPECT_TRUE(win.rateUs->activeSelf());
    EXPECT_TRUE(Data().askedRateUs);
    EXPECT_EQ(Data().askedRateUsCount, 1);
    int prompts = 0;
    for (const auto& e : analytics->events) prompts += e.starts_with("custom rate_us ");
    EXPECT_EQ(prompts, 1);

    win.window->OnClickRateUs();
    EXPECT_FALSE(win.rateUs->activeSelf());
}

// An empty slot is no task: no row, no star, no reward, and the bonus needs only the real tasks.
TEST_F(WinWindowTest, AnEmptyTaskSlotEarnsNothingAndIsNoPartOfEveryTaskMet) {
    struct Case {
        const char* name;
        int cars;
        std::vector<std::string> rows;
        int total;
    };
    // No enemy is destroyed in either case, yet the first still gets the bonus: 10 + 20 + 100 =
    // 130. The enemies row is therefore no condition for it, and the 40 named by the empty slot
    // never appears.
    const Case cases[] = {
        {"both real tasks met", 5,
         {"Crash 20 Buildings | 10 done star", "Crash 5 Cars | 20 done star", "Eliminate 1 Enemies | 0", "Completion bonus | 100"},
         10 + 20 + 100},
        {"one real task missed", 0, {"Crash 20 Buildings | 10 done star", "Crash 5 Cars | 0", "Eliminate 1 Enemies | 0"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stars and the booked sheet would carry over between cases, so each starts from a fresh
        // fixture. The framework has already called SetUp once and calls TearDown after the body,
        // so the calls stay paired.
        TearDown();
        SetUp();
        SetUpLevels();
        Play(3, LevelModeEnum::normal, {{LevelTaskType::Buildings, 20}, {LevelTaskType::Cars, c.cars}});
        LevelDataClass::enemiesCount() = 1;
        Data().coinCount = 0;
        Open("Timer");
        EXPECT_EQ(RowTexts(), c.rows);
        EXPECT_EQ(win.window->rewardTotal(), c.total);
        EXPECT_EQ(Data().coinCount, c.total);
        EXPECT_TRUE(Session().IsStarEarned(0));
        EXPECT_FALSE(Session().IsStarEarned(1)); // the empty slot
        // Stars go by the task's slot in the level, not by its visible row, so the cars keep index
        // 2 although they are drawn second.
        EXPECT_EQ(Session().IsStarEarned(2), c.cars >= 5);
    }
}

// The sheet is booked once: a second show draws it again and pays nothing more.
TEST_F(WinWindowTest, ShowingTheWindowTwiceInOneLevelPaysOnce) {
    SetUpLevels();
    Play(1, LevelModeEnum::normal, {{LevelTaskType::Buildings, 20}, {LevelTaskType::Cars, 5}});
    LevelDataClass::enemiesCount() = 1;
    LevelDataClass::enemiesDestroyed() = 1;
    Data().coinCount = 0;
    Open("Timer");
    ASSERT_EQ(Data().coinCount, 10 + 20 + 30 + 100);
    const std::vector<std::string> sheet = RowTexts();
    win.window->Hide();

    Open("Timer");
    EXPECT_EQ(Data().coinCount, 160);
    EXPECT_EQ(win.window->rewardTotal(), 160);
    EXPECT_EQ(win.window->totalText->text, "160");
    EXPECT_EQ(RowTexts(), sheet);
    // The offer is still twice the 160 on the sheet, so showing it again neither loses nor doubles
    // it.
    EXPECT_EQ(win.window->x3reward(), 320);
    int levelEnds = 0;
    for (const auto& e : analytics->events) levelEnds += e.starts_with("custom level_end ");
    EXPECT_EQ(levelEnds, 1);
}

// Rads saturate: a huge saved count plus the level's reward and the video bonus stays at the top.
TEST_F(WinWindowTest, RewardsOnAHugeSavedCountStopAtTheLargest) {
    SetUpLevels();
    RunFor(1.1); // the ad SDK is set up
    Play(1, LevelModeEnum::hard1, {{LevelTaskType::Buildings, 30}, {LevelTaskType::Cars, 8}});
    LevelDataClass::enemiesCount() = 1;
    LevelDataClass::enemiesDestroyed() = 1;
    // The level pays 15 + 25 + 35 + 150 = 225, but only 47 more fit below the 32-bit limit of
    // 2147483647.
    Data().coinCount = 2147483600;
    Open("Timer");
    EXPECT_EQ(Data().coinCount, std::numeric_limits<int32_t>::max());
    EXPECT_NE(ReadStateFile().find("\"coinCount\":2147483647"), std::string::npos);

    // The offer of 450 is now added to a count already at the limit, which must stay there instead
    // of wrapping to a negative number.
    win.window->OnClickX3();
    sdk->rewardedListener->onRewardedVideoFinished(1.0, "rads");
    sdk->rewardedListener->onRewardedVideoClosed(true);
    Frame();
    EXPECT_EQ(Data().coinCount, std::numeric_limits<int32_t>::max());
}

// Starts each test with the window open, 10 rads paid and the offer not yet taken.
class WinWindowVideoTest : public WinWindowTest {
protected:
    void SetUp() override {
        WinWindowTest::SetUp();
        SetUpLevels();
        RunFor(1.1); // the ad SDK is set up
        Play(1, LevelModeEnum::normal, {{LevelTaskType::Buildings, 20}});
        LevelDataClass::enemiesCount() = 1; // not destroyed: only the buildings task pays
        Data().coinCount = 0;
        Open("Timer"); // pays 10; the offer is worth 20 more
        ASSERT_EQ(Data().coinCount, 10);
    }
    // Plays the SDK's usual order, finished and then closed. A video that was broken off reports
    // only the closing.
    void FinishVideo(bool finished) {
        if (finished) sdk->rewardedListener->onRewardedVideoFinished(1.0, "rads");
        sdk->rewardedListener->onRewardedVideoClosed(finished);
        Frame(); // notifications reach the main thread at the next frame
    }
};

TEST_F(WinWindowVideoTest, AWatchedVideoPaysTheOfferOnceAndSkipsTheNextInterstitial) {
    win.window->OnClickX3();
    // The button goes off at the click, before the video has ended, so the offer cannot be taken
    // twice.
    EXPECT_FALSE(win.window->x3Button->interactable);
    FinishVideo(true);
    EXPECT_EQ(Data().coinCount, 30);
    EXPECT_TRUE(win.window->skipInterstitialOnce);
    Frame(60); // the total follows within a second of real time
    EXPECT_EQ(win.window->totalText->text, "30");
    EXPECT_FALSE(win.window->x3Button->interactable);
}

TEST_F(WinWindowVideoTest, AVideoClosedEarlyOrStartedElsewherePaysNothingHere) {
    win.window->OnClickX3();
    FinishVideo(false);
    // The total on the sheet moves over time, so it gets a second's worth of frames in which a
    // wrong payment would show.
    Frame(60);
    EXPECT_EQ(Data().coinCount, 10);
    EXPECT_EQ(win.window->totalText->text, "10");

    // Another window's video (the lootbox on top of this one) is not this window's reward.
    Ads().ShowRewardedVideo("lootbox");
    // The video did finish, so only the fact that this window did not start it keeps the coins at
    // 10.
    FinishVideo(true);
    EXPECT_EQ(Data().coinCount, 10);
}

TEST_F(WinWindowVideoTest, AFinishedThatComesAfterClosedStillPaysTheOffer) {
    win.window->OnClickX3();
    sdk->rewardedListener->onRewardedVideoClosed(true);
    // This frame delivers the closing before the finish is reported, so the window cannot settle
    // the offer on the closing alone.
    Frame();
    sdk->rewardedListener->onRewardedVideoFinished(1.0, "rads");
    Frame();
    EXPECT_EQ(Data().coinCount, 30);
    Frame(60);
    EXPECT_EQ(win.window->totalText->text, "30");
}

// The advert goes between the window's "is loaded" and the show: the offer comes back once one loads.
TEST_F(WinWindowVideoTest, AnAdvertGoneBeforeTheShowLeavesTheOfferWaitingForTheNextOne) {
    sdk->rewardedLoadedAnswers = 1; // the window's check says loaded, the manager's says not
    win.window->OnClickX3();
    EXPECT_TRUE(sdk->shows.empty());
    bool notLoaded = false;
    for (const auto& e : analytics->events) notLoaded |= e.starts_with("custom rewarded_x2_not_loaded");
    EXPECT_TRUE(notLoaded);
    // With no advert to be had the button must stay off, however many frames pass.
    Frame(100);
    EXPECT_FALSE(win.window->x3Button->interactable);
    sdk->rewardedLoadedAnswers = -1;
    Frame(60);
    EXPECT_TRUE(win.window->x3Button->interactable);
    win.window->OnClickX3();
    // The failed attempt must not have used up the offer: it still pays its 20, once.
    FinishVideo(true);
    EXPECT_EQ(Data().coinCount, 30);
}

TEST_F(WinWindowVideoTest, NoVideoLoadedDisablesTheOfferUntilOneLoads) {
    // Here the window's own first check already fails, unlike the test above, where the advert is
    // lost after that check.
    sdk->rewardedLoaded = false;
    win.window->OnClickX3();
    bool notLoaded = false;
    for (const auto& e : analytics->events) notLoaded |= e.starts_with("custom rewarded_x2_not_loaded");
    EXPECT_TRUE(notLoaded);
    Frame(100);
    EXPECT_FALSE(win.window->x3Button->interactable);
    sdk->rewardedLoaded = true;
    // No click is needed: the window notices the loaded video by itself within these frames and
    // offers it again.
    Frame(60);
    EXPECT_TRUE(win.window->x3Button->interactable);
}

} // namespace
