/*
 * Checks the daily reward on a small hand-built map: a lock with a countdown, and a window of
 * seven day widgets that pays out rads. Both sides meet in the saved data: a press on collect
 * writes the claim time and the day count, the controller works out the seconds left from that
 * time, and the widgets draw themselves from the count. Tests that depend on the date set a fake
 * clock before building the map, since the first frame already reads it. After that they move the
 * clock by hand and let the controller look again, either directly or by running frames.
 */
#include <gtest/gtest.h>

#include "core/core_scenes.h"
#include "core/daily_rewards.h"
#include "core/upgrade_screen.h"
#include "platform/time/time.h"
#include "core_fixture.h"

struct DailyRewardsTest : CoreFixture {
    engine::GameObject* lock = nullptr;
    DailyRewardController* controller = nullptr;
    UIDailyReward* window = nullptr;
    std::vector<UIDailyRewardWidget*> days;
    FakeMapScreen* mapScreen = nullptr;

    void SetUp() override {
        CoreFixture::SetUp();
        setenv("TZ", "UTC", 1); // local time = UTC, so the day boundaries below are exact
        tzset();
        // The managers exist before the map does, so a test can change Data() first and have the
        // map's first frame draw from it.
        MakeManagers(SimpleContent(1, {{0, 0}}));
    }
    void TearDown() override {
        // Dropping the variable and rereading it keeps the forced zone from reaching tests that
        // run later in the same process.
        unsetenv("TZ");
        tzset();
        CoreFixture::TearDown();
    }
    // Wires every reference before the closing Frame(), so whatever the components do on their
    // first frame finds its lock, texts and widgets. Tests look at the result straight after this
    // call.
    void BuildMap() {
        engine::GameObject* map = world->CreateGameObject("Map");
        mapScreen = map->AddComponent<FakeMapScreen>();
        engine::GameObject* button = world->CreateGameObject("DailyButton", map);
        controller = button->AddComponent<DailyRewardController>();
        controller->_uiMapScreen = engine::Ref<engine::Component>(mapScreen);
        lock = world->CreateGameObject("Lock", button);
        controller->lockImage = engine::Ref<engine::GameObject>(lock);
        controller->cooldownText = engine::Ref<engine::Text>(world->CreateGameObject("Countdown", lock)->AddComponent<engine::Text>());
        engine::GameObject* windowObject = world->CreateGameObject("Window", map);
        window = windowObject->AddComponent<UIDailyReward>();
        window->_uiMapScreen = engine::Ref<engine::Component>(mapScreen);
        engine::GameObject* container = world->CreateGameObject("Days", windowObject);
        window->rewardsContainer = engine::Ref<engine::GameObject>(container);
        for (int d = 0; d < 7; ++d) {
            engine::GameObject* o = world->CreateGameObject("Day", container);
            UIDailyRewardWidget* w = o->AddComponent<UIDailyRewardWidget>();
            // Days count from 0 here and from 1 on screen: widget 0 reads "Day 1".
            w->day = d;
            w->frame_ac = engine::Ref<engine::GameObject>(world->CreateGameObject("On", o));
            w->frame_in = engine::Ref<engine::GameObject>(world->CreateGameObject("Off", o));
            w->checkMark = engine::Ref<engine::GameObject>(world->CreateGameObject("Check", o));
            w->dayText = engine::Ref<engine::Text>(world->CreateGameObject("DayText", o)->AddComponent<engine::Text>());
            w->valueText = engine::Ref<engine::Text>(world->CreateGameObject("ValueText", o)->AddComponent<engine::Text>());
            days.push_back(w);
        }
        Frame();
    }
    // Reads today from the lit frame instead of the saved count, so it tests what the player sees.
    // It gives -1 when no frame is lit, and the last one if several are.
    int Today() const {
        int today = -1;
        for (const UIDailyRewardWidget* w : days)
            if (w->frame_ac->activeSelf()) today = w->day;
        return today;
    }
    // Counts the ticked days without saying which ones; together with Today() it pins the picture:
    // three days rewarded means 3 checks and today at index 3.
    int Checks() const {
        int n = 0;
        for (const UIDailyRewardWidget* w : days) n += w->checkMark->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(DailyRewardsTest, CountdownLockAndCollection) {
    const engine::DateTime start = *engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0);
    engine::FakeClockScope clock(start);
    BuildMap();
    // Fresh state: available at once, day 1 is today.
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_EQ(mapScreen->exclamation.back(), true);
    EXPECT_EQ(Today(), 0);
    EXPECT_EQ(days[0]->dayText->text, "Day 1");
    EXPECT_EQ(days[0]->dayText->color, days[0]->colorCurrent);
    EXPECT_EQ(days[1]->dayText->color, days[1]->colorNext);
    EXPECT_EQ(days[6]->valueText->text, "1500");

    // Starting from 10 rather than 0 shows that the reward is added to the coins and does not
    // replace them.
    Data().coinCount = 10;
    window->OnCollectPressed();
    EXPECT_EQ(Data().coinCount, 10 + UIDailyReward::kFirstDayRads);
    EXPECT_EQ(mapScreen->infos.back(), "Added +" + std::to_string(UIDailyReward::kFirstDayRads) + " rads");
    // Collecting closes the window, which is why other tests call Show() before they press again.
    EXPECT_FALSE(window->gameObject()->activeSelf());
    EXPECT_EQ(Data().dailyReward.daysRewarded, 1);
    EXPECT_EQ(Data().dailyReward.rewardsInRow, 1);
    EXPECT_EQ(Data().dailyReward.lastRewardClaimedTime, "2026-06-10T10:00:00.0000000+00:00");
    // Looks at the stored state, not at Data(): the collection is written out at once, with no
    // application quit in between.
    EXPECT_NE(ReadState().find("\"daysRewarded\":1"), std::string::npos);
    EXPECT_TRUE(lock->activeSelf());
    EXPECT_EQ(controller->cooldown(), "24:00\n00");

    // 09:59:15 the next day: 45 seconds left; at 10:00:00 available again (the one-second step sees it).
    clock.Set(*engine::DateTime::FromUtcParts(2026, 6, 11, 9, 59, 15));
    // A direct call updates the countdown without running frames up to the next one-second step.
    controller->UpdateTime();
    EXPECT_EQ(controller->secondsLeft(), 45);
    EXPECT_EQ(controller->cooldown(), "00:00\n45");
    EXPECT_EQ(controller->cooldownText->text, "00:00\n45");
    EXPECT_TRUE(lock->activeSelf());
    clock.Set(*engine::DateTime::FromUtcParts(2026, 6, 11, 10, 0, 0));
    // Frames advance game time only; the fake clock stays at 10:00:00 until it is set again.
    Frame(51); // just over a second of game time
    EXPECT_EQ(controller->secondsLeft(), 0);
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_EQ(mapScreen->exclamation.back(), true);

    // A clock moved back by a day frees the reward too.
    clock.Set(start - engine::TimeSpan::FromHours(30));
    // 30 hours back is past the one-day limit, so the wait is dropped. A smaller step back would
    // leave the lock up with a full day to go.
    controller->UpdateTime();
    EXPECT_EQ(controller->secondsLeft(), 0);
}

// The collect button checks for itself: a second press, or one while the lock is up, pays nothing.
TEST_F(DailyRewardsTest, CollectPaysOnlyWhenTodaysRewardIsAvailable) {
    const engine::DateTime start = *engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0);
    engine::FakeClockScope clock(start);
    BuildMap();
    Data().coinCount = 0;
    window->OnCollectPressed();
    ASSERT_EQ(Data().coinCount, UIDailyReward::kFirstDayRads);

    // The first press closed the window, so it is opened again; the refusal below then comes from
    // the time check, with one hour still to wait.
    window->Show();
    clock.Set(start + engine::TimeSpan::FromHours(23));
    engine::LogCapture log;
    window->OnCollectPressed();
    EXPECT_TRUE(log.Contains("Daily reward not available yet"));
    EXPECT_EQ(Data().coinCount, UIDailyReward::kFirstDayRads);
    EXPECT_EQ(Data().dailyReward.daysRewarded, 1);
    // A refused press must leave the claim time alone. If it moved to 23 hours, the press at 24
    // hours below would be refused as well.
    EXPECT_EQ(Data().dailyReward.lastRewardClaimedTime, "2026-06-10T10:00:00.0000000+00:00");

    clock.Set(start + engine::TimeSpan::FromHours(24));
    window->OnCollectPressed();
    EXPECT_EQ(Data().coinCount, UIDailyReward::kFirstDayRads + 200);
    EXPECT_EQ(Data().dailyReward.daysRewarded, 2);
}

// The reward is free again from 24 hours after the collection on: through the 25th hour and long
// after, and also when the clock went back a day or more. Before that the seconds left count down.
TEST_F(DailyRewardsTest, TheRewardIsFreeFromTheTwentyFourthHourOn) {
    const engine::DateTime start = *engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0);
    struct Case {
        int64_t after; // seconds from the collection to now (negative: the clock went back)
        int64_t left;
    };
    // From the collection on, the result is 86400 minus the time passed, never below 0: 86399
    // leaves 1, and 86400 leaves 0. A clock that went back less than a day gives the full 86400,
    // as for -86399, and from -86400 on the reward is free.
    const Case cases[] = {{0, 86400},          {1, 86399},      {86399, 1},      {86400, 0},           {86401, 0},
                          {86400 + 1800, 0},   {89999, 0},      {90000, 0},      {30 * 86400, 0},      {-1, 86400},
                          {-86399, 86400},     {-86400, 0},     {-86400 - 1800, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const engine::DateTime now = c.after >= 0 ? start + engine::TimeSpan::FromSeconds(c.after)
                                                  : start - engine::TimeSpan::FromSeconds(-c.after);
        EXPECT_EQ(DailyRewardController::SecondsLeftAt(start, now), c.left);
    }

    // Through the window: the second day is paid half an hour into the 25th hour.
    engine::FakeClockScope clock(start);
    BuildMap();
    Data().coinCount = 0;
    window->OnCollectPressed();
    ASSERT_EQ(Data().coinCount, UIDailyReward::kFirstDayRads);
    window->Show();
    const engine::DateTime later = start + engine::TimeSpan::FromSeconds(86400 + 1800);
    clock.Set(later);
    // Asked before the press, because collecting moves the claim time to now and locks the reward
    // again.
    EXPECT_TRUE(DailyRewardController::IsRewardAvailable(Data().dailyReward, later));
    window->OnCollectPressed();
    EXPECT_EQ(Data().coinCount, UIDailyReward::kFirstDayRads + 200);
    // Coming half an hour late does not restart the calendar: the count goes on to 2 and the
    // second day's 200 is paid.
    EXPECT_EQ(Data().dailyReward.daysRewarded, 2);
}

// A clock moved back by less than a day: the lock never shows more than a day, and counts down from it.
TEST_F(DailyRewardsTest, AClockMovedBackNeverMakesTheWaitLongerThanADay) {
    const engine::DateTime start = *engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0);
    // One second, one hour, and one second short of the full day that would free the reward.
    const int64_t backBy[] = {1, 3600, 86399};
    for (const int64_t seconds : backBy) {
        SCOPED_TRACE(seconds);
        // Each pass gets a fixture of its own. Tearing down before setting up keeps the calls
        // paired with the ones the test framework makes around the test body.
        TearDown();
        SetUp();
        engine::FakeClockScope clock(start);
        BuildMap();
        window->OnCollectPressed();
        const engine::DateTime moved = start - engine::TimeSpan::FromSeconds(seconds);
        clock.Set(moved);
        // This update has to come before the clock moves on, as it makes the moved time the new
        // start of the wait. With 3600 seconds back, ten seconds later is still 3590 before the
        // collection, where SecondsLeftAt with the old claim time would give 86400, not the 86390
        // expected below.
        controller->UpdateTime();
        EXPECT_EQ(controller->secondsLeft(), 86400);
        EXPECT_EQ(controller->cooldown(), "24:00\n00");
        clock.Set(moved + engine::TimeSpan::FromSeconds(10));
        controller->UpdateTime();
        EXPECT_EQ(controller->secondsLeft(), 86390);
        // Counted from the moved time, a day is over here. Counted from the collection, the 3600
        // case would still have an hour left.
        clock.Set(moved + engine::TimeSpan::FromHours(24));
        controller->UpdateTime();
        EXPECT_EQ(controller->secondsLeft(), 0);
        EXPECT_FALSE(lock->activeSelf());
    }
}

// The lock follows the saved time: a progress reset that clears the calendar frees the reward.
TEST_F(DailyRewardsTest, TheLockFollowsTheSavedTimeWhenItChanges) {
    engine::FakeClockScope clock(*engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0));
    BuildMap();
    window->OnCollectPressed();
    ASSERT_TRUE(lock->activeSelf());
    // Only the data changes and the clock stands still, so the lock can open only because the step
    // reads the saved time again.
    Data().dailyReward = {};
    Frame(51); // the one-second step
    EXPECT_EQ(controller->secondsLeft(), 0);
    EXPECT_FALSE(lock->activeSelf());
}

// The upgrade window leaves the map's clock running, also after another window opened and closed
// over it: the countdown goes on.
TEST_F(DailyRewardsTest, TheCountdownRunsUnderTheUpgradeWindowAfterAWindowClosedOverIt) {
    const engine::DateTime start = *engine::DateTime::FromUtcParts(2026, 6, 10, 10, 0, 0);
    engine::FakeClockScope clock(start);
    BuildMap();
    engine::GameObject* upgradesObject = world->CreateGameObject("Upgrades");
    UIUpgradeScreen* upgrades = upgradesObject->AddComponent<UIUpgradeScreen>();
    upgradesObject->SetActive(false);
    window->OnCollectPressed();
    ASSERT_EQ(controller->cooldown(), "24:00\n00");

    // The order matters: the reward window opens over the upgrade window and closes first, while
    // the upgrade window stays open.
    upgrades->Show();
    window->Show();
    Frame();
    window->Hide();
    clock.Set(start + engine::TimeSpan::FromSeconds(10));
    Frame(51);
    // 86400 - 10 = 86390 seconds, which is 23 hours, 59 minutes and 50 seconds.
    EXPECT_EQ(controller->cooldown(), "23:59\n50");
    // A time scale left at 0 would stop game time, and with it the one-second step that refreshes
    // the countdown.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(DailyRewardsTest, CalendarRestartsAfterTheSeventhDay) {
    // The count of rewarded days is also the index of today: with 3, days 0 to 2 are ticked and
    // lose their value text, and day 3 offers 500.
    Data().dailyReward.daysRewarded = 3;
    BuildMap();
    EXPECT_EQ(Today(), 3);
    EXPECT_EQ(Checks(), 3);
    EXPECT_FALSE(days[0]->valueText->gameObject()->activeSelf());
    EXPECT_TRUE(days[3]->valueText->gameObject()->activeSelf());
    EXPECT_EQ(days[0]->dayText->color, days[0]->colorTaken);
    EXPECT_EQ(window->currentReward().rewardValue, 500);

    Data().dailyReward.daysRewarded = 7; // day 7 was just collected
    // Refreshing does more than draw: on a count of 7 it writes 0 back to the saved data, so the
    // next reward is the first day's again.
    window->RefreshWidgets();
    EXPECT_EQ(Data().dailyReward.daysRewarded, 0);
    EXPECT_EQ(Today(), 0);
    EXPECT_EQ(Checks(), 0);
    EXPECT_EQ(window->currentReward().rewardValue, UIDailyReward::kFirstDayRads);
}

// Unreadable text must not lock the player out: the reward is offered as on a fresh save, whatever
// the real clock says.
TEST_F(DailyRewardsTest, ASavedTextThatIsNoDateCountsAsNeverCollected) {
    Data().dailyReward.lastRewardClaimedTime = "yesterday-ish";
    BuildMap();
    EXPECT_EQ(controller->secondsLeft(), 0);
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_EQ(mapScreen->exclamation.back(), true);
}

TEST(DailyRewardFormat, SecondsToTimeFormat) {
    // 5025 = 1 * 3600 + 23 * 60 + 45. Hours and minutes share the first line and the seconds go on
    // the second.
    EXPECT_EQ(DailyRewardController::SecondsToTimeFormat(5025), "01:23\n45");
    EXPECT_EQ(DailyRewardController::SecondsToTimeFormat(0), "00:00\n00");
    // A full day stays 24:00 and does not wrap to 00:00, which would look like a finished wait.
    EXPECT_EQ(DailyRewardController::SecondsToTimeFormat(86400), "24:00\n00");
}
