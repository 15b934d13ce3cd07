#include "screens/reward_fixture.h"

namespace {

class WatchRewardTest : public RewardFixture {
protected:
    Panels panels;
    UIWindowWatchReward* window = nullptr;
    void MakeWatchWindow(bool videoLoaded = true) {
        MakeLevel(videoLoaded);
        window = MakeWindow<UIWindowWatchReward>("WatchRewardWindow", panels);
        Data().firebreathCount = 0;
        window->Show();
        Frame(); // first frame: InitUI
    }
};

// One finished video adds exactly one charge of the current monster's ability, whatever order the
// two notices come in; a video closed early or shown for another window adds none; the window then
// closes on the next frame and lets the clock run.
TEST_F(WatchRewardTest, PaysOneChargePerWatchedVideoOfItsOwn) {
    struct Case {
        const char* name;
        bool watched;
        bool closedFirst;
        bool otherWindowsVideo;
        int charges;
    };
    for (const Case c : {Case{"watched", true, false, false, 1}, Case{"closed before finished", true, true, false, 1},
                         Case{"closed early", false, false, false, 0}, Case{"another window's", true, false, true, 0}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeWatchWindow();
        if (c.otherWindowsVideo) {
            Ads().ShowRewardedVideo("lootbox");
        } else {
            window->OnWatchClick();
            EXPECT_TRUE(Sent("rewarded_firebreath_button_clicked") && Sent("rewarded_firebreath_displayed"));
            EXPECT_FALSE(panels.ask->activeSelf());
            EXPECT_FALSE(panels.cont->activeSelf());
        }
        EndVideo(c.watched, c.closedFirst);
        EXPECT_EQ(Data().firebreathCount, c.charges);
        if (c.otherWindowsVideo) {
            EXPECT_TRUE(window->IsActive()) << "another window's video does not close this one";
            continue;
        }
        EXPECT_EQ(host->specialUpdates, c.charges);
        Frame();
        EXPECT_FALSE(window->IsActive());
        EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_EQ(body->hits, std::vector<std::string>{"EndGameTriggerOnRevive"});
        EXPECT_TRUE(panels.ask->activeSelf()) << "reset for the next opening";
        // A repeated notice for the same request pays nothing more.
        window->OnRewardedVideoFinished();
        EXPECT_EQ(Data().firebreathCount, c.charges);
    }
}

TEST_F(WatchRewardTest, WithoutAVideoTheWindowClosesAndTheNoVideoNoticeOpens) {
    MakeWatchWindow(false);
    window->OnWatchClick();
    EXPECT_FALSE(window->IsActive());
    EXPECT_EQ(host->noVideoShown, 1);
    EXPECT_TRUE(Sent("rewarded_firebreath_not_loaded"));
    EXPECT_FALSE(Sent("rewarded_firebreath_displayed"));
    EXPECT_EQ(Data().firebreathCount, 0);
}

// The continue panel follows a paid reward by half a second of game time, which only runs with the clock.
TEST_F(WatchRewardTest, ContinuePanelWaitsHalfASecondOfGameTime) {
    MakeWatchWindow();
    window->OnWatchClick();
    sdk->rewardedListener->onRewardedVideoFinished(1.0, "reward");
    Frame();
    EXPECT_FLOAT_EQ(window->continueDelayLeft(), UIWindowWatchReward::continueDelaySec);
    Frame(40); // the window holds the clock: nothing runs down
    EXPECT_FALSE(panels.cont->activeSelf());
    engine::Time::SetTimeScale(1.0f);
    engine::LogCapture log;
    RunFor(0.6);
    EXPECT_TRUE(panels.cont->activeSelf());
    EXPECT_TRUE(log.Contains("Activating continue UI"));
    window->OnContinue();
    EXPECT_FALSE(window->IsActive());
    EXPECT_FALSE(VideoInProgress());
}

class ReviveTest : public RewardFixture {
protected:
    Panels panels;
    UIIngameRevive* revive = nullptr;
    engine::Button* freeButton = nullptr;
    engine::Button* videoButton = nullptr;
    engine::Text* timer = nullptr;
    engine::Text* loading = nullptr;
    engine::Text* owned = nullptr;

    // The player has died with `revives` owned; the window opens and runs its first frame.
    void Open(int revives, bool videoLoaded) {
        MakeLevel(videoLoaded);
        revive = MakeWindow<UIIngameRevive>("ReviveWindow", panels);
        freeButton = MakeButton(panels.ask, "FreeReviveButton");
        videoButton = MakeButton(panels.ask, "VideoReviveButton");
        timer = MakeText(panels.ask, "TimerText");
        loading = MakeText(panels.ask, "LoadingAdsText");
        owned = MakeText(panels.ask, "RevivesRemaining");
        revive->continueButton = engine::Ref<engine::Button>(freeButton);
        revive->rewardedButton = engine::Ref<engine::Button>(videoButton);
        revive->timerText = engine::Ref<engine::Text>(timer);
        revive->loadingAdsText = engine::Ref<engine::Text>(loading);
        revive->revivesRemainingText = engine::Ref<engine::Text>(owned);
        Data().reviveCount = revives;
        body->status.hpAmount = 0.0f;
        revive->Show();
        Frame();
    }
    bool Revived() const { return body->status.hpAmount == 50.0f; }
};

// What the window offers: the free revive only with revives owned, the video only with one loaded.
TEST_F(ReviveTest, OfferFollowsTheRevivesOwnedAndTheVideo) {
    struct Case {
        int revives;
        bool video;
    };
    for (const Case c : {Case{0, true}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << "revives " << c.revives << " video " << c.video);
        TearDown();
        SetUp();
        engine::LogCapture log;
        Open(c.revives, c.video);
        EXPECT_TRUE(log.Contains("Start:Revive count " + std::to_string(c.revives)));
        EXPECT_EQ(owned->text, std::to_string(c.revives));
        EXPECT_EQ(freeButton->gameObject()->activeSelf(), c.revives > 0);
        EXPECT_EQ(videoButton->gameObject()->activeSelf(), c.video);
        EXPECT_EQ(videoButton->interactable, c.video);
        EXPECT_EQ(loading->gameObject()->activeSelf(), !c.video);
        EXPECT_EQ(timer->text, "5");
    }
}

TEST_F(ReviveTest, FreeReviveWithoutAVideoBringsTheMonsterBackAndPlayGoesOn) {
    Open(1, false);
    engine::LogCapture log;
    revive->OnReviveClick();
    EXPECT_EQ(Data().reviveCount, 0);
    EXPECT_TRUE(log.Contains("Revive count 0"));
    EXPECT_TRUE(Revived());
    Frame();
    EXPECT_FALSE(revive->IsActive());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(body->hits, std::vector<std::string>{"EndGameTriggerOnRevive"}); // on a living monster
    // Saved at once: the state file holds the spent revive.
    SavedState onDisk;
    std::string text;
    ASSERT_EQ(engine::ReadWholeFile(StateFilePath(Data().dataFolder()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
    ASSERT_TRUE(ReadSavedState(text, onDisk));
    EXPECT_EQ(onDisk.reviveCount, 0);
}

// The countdown shows 5, 4, 3, 2, 1 a real second apart, keeps running with the clock stopped, and
// at 0 closes the window on the dead monster: the zero hit that ends the level.
TEST_F(ReviveTest, CountdownRunsInRealTimeAndEndsTheOfferAtZero) {
    Open(1, true);
    std::vector<std::string> shown{timer->text};
    for (int i = 0; i < 6 * 50 && revive->IsActive(); ++i) {
        Frame();
        if (timer->text != shown.back()) shown.push_back(timer->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_FALSE(revive->IsActive());
    EXPECT_EQ(body->hits, std::vector<std::string>{"EndGameTriggerOnRevive"});
    EXPECT_EQ(body->status.hpAmount, 0.0f);
    EXPECT_EQ(Data().reviveCount, 1);
}

// The video revive: paid once for this window's own watched video, in either order of the notices;
// nothing for a video closed early or shown for another window. Asking adds 60 s to the countdown.
TEST_F(ReviveTest, VideoReviveIsPaidOnlyForItsOwnWatchedVideo) {
    struct Case {
        const char* name;
        bool watched;
        bool closedFirst;
        bool otherWindowsVideo;
        bool revived;
    };
    for (const Case c : {Case{"watched", true, false, false, true}, Case{"closed before finished", true, true, false, true},
                         Case{"closed early", false, false, false, false}, Case{"another window's", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open(0, true);
        RunFor(2.5); // "3" shown: 2 seconds left after it
        if (c.otherWindowsVideo) {
            Ads().ShowRewardedVideo("lootbox");
        } else {
            revive->OnRewardedClick();
            EXPECT_EQ(revive->timeToClose(), 62);
            EXPECT_FALSE(videoButton->interactable);
            EXPECT_TRUE(Sent("rewarded_revive_clicked") && Sent("rewarded_revive_displayed"));
        }
        EndVideo(c.watched, c.closedFirst);
        Frame();
        EXPECT_EQ(Revived(), c.revived);
        if (c.otherWindowsVideo) {
            EXPECT_TRUE(revive->IsActive());
            continue;
        }
        EXPECT_FALSE(revive->IsActive());
        ASSERT_EQ(body->hits.size(), 1u); // the zero hit: a revived monster plays on, a dead one ends the level
        EXPECT_EQ(body->status.hpAmount > 0.0f, c.revived);
    }
}

TEST_F(ReviveTest, VideoButtonWithoutAVideoRevivesAtOnce) {
    Open(0, true);
    sdk->rewardedLoaded = false;
    engine::LogCapture log;
    revive->OnRewardedClick();
    EXPECT_TRUE(Revived());
    EXPECT_TRUE(Sent("rewarded_revive_not_loaded"));
    EXPECT_TRUE(log.Contains("Video not loaded"));
}

// No video as the window opens: the button is hidden and offered by the countdown once one loads.
TEST_F(ReviveTest, AVideoLoadedDuringTheCountdownMakesTheButtonClickable) {
    Open(1, false);
    EXPECT_FALSE(videoButton->interactable);
    EXPECT_TRUE(loading->gameObject()->activeSelf());
    sdk->rewardedLoaded = true;
    RunFor(1.1);
    EXPECT_TRUE(videoButton->interactable);
    EXPECT_FALSE(loading->gameObject()->activeSelf());
}

} // namespace
