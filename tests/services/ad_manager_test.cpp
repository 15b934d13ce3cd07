/*
 * Drives AdManager mostly through a fake ad SDK: a test starts the ads, calls the SDK's listeners
 * as a network would, and checks what reaches subscribers, the analytics events and the log.
 * Listener calls take effect in the next frame, so the checks on them come after Frame.
 * RewardWindow stands in for a game window: it subscribes to both notification lists, asks for a
 * video and uses the returned token to tell its own reward from another's. Time is simulated by
 * Frame and RunFor, except with the local ad network, which runs on the real clock. The set-up and
 * reward tables rebuild the fixture for each row, so no request or recorded call carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/build_info.h"
#include "platform/services/local_ad_network.h"
#include "services/ad_manager.h"
#include "services_fixture.h"

using engine::AdType::Interstitial;
using engine::AdType::RewardedVideo;

namespace {

// A window that asked for one video and listens to both lists while it lives.
struct RewardWindow {
    std::string placement;
    // Stays 0 until Ask is called; a real request gets a nonzero token, so a window that never
    // asked matches no reward.
    uint64_t token = 0;
    std::vector<std::string> heard; // every notification, its own or not
    int rewardsPaid = 0;
    // One entry per notification, in step with heard, so that a test can prove on which thread
    // each one arrived.
    std::vector<std::thread::id> threads;
    engine::Connection closed, finished;

    // Both callbacks capture this, so a window has to stay at the address where it was
    // constructed.
    explicit RewardWindow(std::string p) : placement(std::move(p)) {
        closed = AdManager::onRewardedVideoClosedCallback().Subscribe([this](bool isFinished, const RewardedVideoRequest& r) {
            heard.push_back(fmt::format("closed {} {}", isFinished, r.placement));
            threads.push_back(std::this_thread::get_id());
        });
        finished = AdManager::onRewardedVideoFinishedCallback().Subscribe([this](const RewardedVideoRequest& r) {
            heard.push_back("finished " + r.placement);
            threads.push_back(std::this_thread::get_id());
            // Placements are not unique to a window, so the payment is decided by the token; the
            // notification itself is recorded either way.
            if (r.IsFor(token)) ++rewardsPaid;
        });
    }
    // The token is stored once the call returns, so a notification delivered inside the call would
    // still be compared with the previous token.
    void Ask() { token = AdManager::InstanceOrNull()->ShowRewardedVideo(placement); }
};

} // namespace

class AdManagerTest : public ServicesFixture {};

TEST_F(AdManagerTest, SetUpWaitsOneSecondThenConfiguresInOrderAndInitialisesWithTheAdTypes) {
    struct Case {
        const char* name;
        bool noAds;
        const char* os;
        int expectedTypes; // -1: the SDK is never initialised
        const char* line;  // expected log line ("" for none)
    };
    // The rows sit on both edges of the range that stops the ads: 11 and 16 stop, while 10 and 17
    // go on. A description without a readable level also goes on, so a failed parse must not be
    // treated as a low level.
    const Case cases[] = {
        {"all types", false, "Android OS 9 / API-28 (PKQ1)", 195, ""},
        {"noAds: rewarded only", true, "Android OS 9 / API-28 (PKQ1)", 128, ""},
        {"API 16 stops", false, "Android OS 4.1.2 / API-16 (JZO54K)", -1, "Android API level too low for Ads: 16"},
        {"API 11 stops", false, "Android OS 3.0 / API-11 (HRI39)", -1, "Android API level too low for Ads: 11"},
        {"API 17 goes on", false, "Android OS 4.2 / API-17 (JOP40C)", 195, ""},
        {"API 10 goes on", false, "Android OS 2.3 / API-10 (GRJ22)", 195, ""},
        {"no number goes on", false, "Android OS / API-xy (?)", 195, ""},
        {"no dash goes on", false, "Linux 6.1", 195, ""},
        // Only an Android description carries an API level; this kernel release reads "14" after its dash.
        {"a desktop kernel is no Android", false, "Linux 4.19.0-14 #1 SMP Debian x86_64", 195, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp and TearDown once around the whole test, so each row does it by
        // hand to get a fresh SDK with no recorded calls.
        TearDown();
        SetUp();
        // The settings and the OS description have to be in place before the managers are made and
        // the simulated second runs out, since the set-up is decided from them.
        RemoteSettings::Current().noAds = c.noAds;
        // The lambda owns its copy of the text, so the source does not depend on the table row.
        AdManager::osDescriptionSource() = [os = std::string(c.os)] { return os; };
        engine::LogCapture log;
        MakeGameManager();
        EXPECT_TRUE(log.Contains("is_ads == True"));
        // 0.9 s and then 0.2 s put the two checks on either side of the one second delay: nothing
        // at 0.9, set up by 1.1.
        RunFor(0.9);
        EXPECT_TRUE(sdk->calls.empty());
        RunFor(0.2);
        EXPECT_TRUE(log.Contains(c.os));
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        EXPECT_EQ(sdk->adTypes, c.expectedTypes);
        EXPECT_EQ(Ads().is_ads, !c.noAds);
        // A level that is too low ends the set-up before the first SDK call, not just before
        // initialize, and asking for a rewarded video must then still answer false. The remaining
        // checks need an initialised SDK.
        if (c.expectedTypes < 0) {
            EXPECT_TRUE(sdk->calls.empty());
            EXPECT_FALSE(Ads().IsRewardedVideoLoaded());
            continue;
        }
        // The whole list is compared, so an added, dropped or reordered call fails the test. Every
        // option and listener has to be set before initialize, which comes last.
        const std::vector<std::string> expected{
            "logLevel 0", fmt::format("testing {}", engine::kDevelopmentBuild), "bannerListener",
            "interstitialListener", "rewardedListener", "locationCheck false", "storageCheck false",
            "muteVideos true", "smartBanners true", "bannerAnimation false", "tabletBanners false",
            "bannerBackground false", "childDirected false", fmt::format("initialize {} false", c.expectedTypes)};
        EXPECT_EQ(sdk->calls, expected);
        // Banners and interstitials are requested only when served.
        Ads().ShowBanner();
        Ads().ShowInterstitial("level_end");
        EXPECT_EQ(sdk->bannerViews.size(), c.noAds ? 0u : 1u);
        EXPECT_EQ(sdk->shows.size(), c.noAds ? 0u : 1u);
        EXPECT_TRUE(Ads().IsRewardedVideoLoaded());
    }
}

TEST_F(AdManagerTest, ApiLevelIsReadFromTheThreeCharactersAfterTheFirstDash) {
    // The three characters may include blanks, and fewer than three are accepted: "API-16 (x)"
    // gives "16 " and so 16, "API- 9 x" gives " 9 " and so 9. In "a-b-16 " the first dash is
    // followed by "b-1", which is no number, although a valid one comes later. Nothing after the
    // dash gives no level.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"API-16 (x)", 16}, {"API- 9 x", 9}, {"API-123", 123}, {"API-16", 16}, {"a-b-16 ", std::nullopt},
        {"API-1x3", std::nullopt}, {"no dash", std::nullopt}, {"API-", std::nullopt},
    };
    for (const auto& [text, level] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AdManager::ParseApiLevel(text), level);
    }
}

TEST_F(AdManagerTest, TheFirstBannerComponentShowsNothingAndLaterOnesShowTheBannerAfterTwoSeconds) {
    StartAds();
    engine::GameObject* first = world->CreateGameObject("Banner");
    first->AddComponent<ShowADBanner>();
    RunFor(3.0);
    EXPECT_TRUE(sdk->bannerViews.empty());
    // With the first object gone, a banner seen later can come only from the second component.
    engine::Destroy(first);

    world->CreateGameObject("Banner")->AddComponent<ShowADBanner>();
    // 1.9 s and then 0.2 s check both sides of the two second delay, counted from the second
    // component.
    RunFor(1.9);
    EXPECT_TRUE(sdk->bannerViews.empty());
    RunFor(0.2);
    EXPECT_EQ(sdk->bannerViews, std::vector<std::string>{"8 -2 banner_view"});
    // The count belongs to the class and outlives the destroyed component; that is how the second
    // one knows it is not the first.
    EXPECT_EQ(ShowADBanner::timesCalled(), 2);
}

TEST_F(AdManagerTest, RewardedOutcomesReachEverySubscriberAndPayOnlyTheRequester) {
    using Step = std::function<void(AdManagerTest&)>;
    // Steps receive the test and read its sdk when they run, because the fixture, and the fake
    // with it, is rebuilt for each row after these lambdas are made.
    const Step shown = [](AdManagerTest& t) { t.sdk->rewardedListener->onRewardedVideoShown(); };
    const Step finished = [](AdManagerTest& t) { t.sdk->rewardedListener->onRewardedVideoFinished(1.0, "reward"); };
    const Step closedTrue = [](AdManagerTest& t) { t.sdk->rewardedListener->onRewardedVideoClosed(true); };
    const Step closedFalse = [](AdManagerTest& t) { t.sdk->rewardedListener->onRewardedVideoClosed(false); };
    const Step showFailed = [](AdManagerTest& t) { t.sdk->rewardedListener->onRewardedVideoShowFailed(); };
    // One frame of 181 s carries the request past its deadline; the 100 s frame in the level-hold
    // test stays within it.
    const Step timeout = [](AdManagerTest& t) { t.Frame(1, 181.0); };
    const Step pastGrace = [](AdManagerTest& t) { t.Frame(1, 31.0); }; // past the 30 s for a late "finished"
    struct Case {
        const char* name;
        bool showSucceeds;
        std::vector<Step> steps;
        std::vector<std::string> heard; // by each of the two windows
        int paid;                       // rewards paid to the requester
    };
    // Closing and paying are separate outcomes, each delivered at most once per request. In
    // "finished after the deadline" the 181 s frame gives "closed false revive", the late finish
    // adds "finished revive" and pays 1, and the final closed call adds nothing. With a further 31
    // s before the finish, the request is forgotten and pays 0.
    const Case cases[] = {
        {"watched to the end", true, {shown, finished, closedTrue}, {"finished revive", "closed true revive"}, 1},
        {"closed early", true, {shown, closedFalse}, {"closed false revive"}, 0},
        {"show failed", true, {showFailed}, {"closed false revive"}, 0},
        {"refused by the SDK", false, {}, {"closed false revive"}, 0},
        // The deadline releases the level and the window, not the payment: a paused video that finishes
        // after it still pays, within the grace period.
        {"finished after the deadline", true, {shown, timeout, finished, closedTrue}, {"closed false revive", "finished revive"}, 1},
        {"finished long after the deadline", true, {shown, timeout, pastGrace, finished}, {"closed false revive"}, 0},
        {"finished after closed", true, {shown, closedTrue, finished}, {"closed true revive", "finished revive"}, 1},
        {"finished long after closed", true, {shown, closedTrue, pastGrace, finished}, {"closed true revive"}, 0},
        {"shown after its request ended", true, {timeout, shown, timeout}, {"closed false revive"}, 0},
        {"finished twice", true, {shown, finished, finished, closedTrue}, {"finished revive", "closed true revive"}, 1},
        {"finished before and after closed", true, {shown, finished, closedTrue, finished}, {"finished revive", "closed true revive"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartAds();
        // Set after SetUp, which replaces the fake, and before Ask, which is when the SDK is asked
        // to show.
        sdk->showSucceeds = c.showSucceeds;
        // Declared inside the loop so that both windows are gone before the next row tears the
        // fixture down. The second never asks, so it must hear everything and be paid nothing.
        RewardWindow revive("revive"), lootbox("lootbox");
        revive.Ask();
        // A request the SDK refuses still gets a token; its failure is told through the closed
        // notification, not the return value.
        ASSERT_NE(revive.token, 0u);
        // The refused row has no steps, so this is the only frame it gets before its notifications
        // are compared.
        Frame();
        for (const Step& step : c.steps) {
            step(*this);
            // A frame after each step keeps the calls apart, so every step meets the state left by
            // the one before.
            Frame();
        }
        EXPECT_EQ(revive.heard, c.heard);
        EXPECT_EQ(lootbox.heard, c.heard); // both subscribers hear every notification
        EXPECT_EQ(revive.rewardsPaid, c.paid);
        EXPECT_EQ(lootbox.rewardsPaid, 0);
        // Whatever the order of events, the level must be released and no request left pending, or
        // the game would stay held and later requests would be turned away.
        EXPECT_FALSE(VideoInProgress());
        EXPECT_FALSE(Ads().pendingRewardedVideo().has_value());
        RunFor(1.1); // the provider's executor sends the queued end report
        const int completes = static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
                                                             [](const std::string& e) { return e.starts_with("ad_complete"); }));
        // The end report goes with the payment, not with the closing: "finished long after closed"
        // was closed as true, yet has neither a payment nor a report.
        EXPECT_EQ(completes, c.paid);
        // The start is reported even in the row where the SDK refuses to show the video.
        EXPECT_EQ(analytics->events.front(), "ad_start true FakeAds revive");
    }
}

TEST_F(AdManagerTest, ASecondRequestWhileAVideoIsOnScreenClosesUnwatchedAndTheFirstKeepsItsOutcome) {
    StartAds();
    RewardWindow revive("revive"), lootbox("lootbox");
    revive.Ask();
    // The first video has not been reported as shown yet; its pending request alone is enough to
    // turn the second away.
    lootbox.Ask();
    ASSERT_NE(lootbox.token, 0u);
    // The second request never reaches the SDK. It is still answered with a token and a closing of
    // its own, so its window is not left waiting.
    EXPECT_EQ(sdk->shows.size(), 1u);
    Frame();
    EXPECT_EQ(lootbox.heard, std::vector<std::string>{"closed false lootbox"});
    sdk->rewardedListener->onRewardedVideoFinished(1.0, "reward");
    sdk->rewardedListener->onRewardedVideoClosed(true);
    Frame();
    EXPECT_EQ(revive.rewardsPaid, 1);
    EXPECT_EQ(lootbox.rewardsPaid, 0);
    // The rejected request reports no start. The end report of the first is still queued here, as
    // the test does not run on long enough for it to be sent.
    EXPECT_EQ(analytics->events, std::vector<std::string>{"ad_start true FakeAds revive"});
}

TEST_F(AdManagerTest, AVideoOnScreenHoldsTheLevelUntilItCloses) {
    StartAds();
    RewardWindow window("firebreath");
    window.Ask();
    sdk->rewardedListener->onRewardedVideoShown();
    EXPECT_FALSE(VideoInProgress()); // handled on the main thread at the next frame
    Frame();
    EXPECT_TRUE(VideoInProgress());
    Frame(1, 100.0); // a long video, well within the time allowed
    EXPECT_TRUE(VideoInProgress());
    // Being shown and running long notify no one; subscribers hear only of outcomes.
    EXPECT_TRUE(window.heard.empty());
    sdk->rewardedListener->onRewardedVideoClosed(false);
    Frame();
    EXPECT_FALSE(VideoInProgress());
}

TEST_F(AdManagerTest, NotificationsFromTheSdkThreadReachSubscribersOnTheMainThreadOnly) {
    StartAds();
    RewardWindow window("level_end_x2");
    window.Ask();
    // The thread gets its own copy of the listener and so never touches the fixture.
    std::thread sdkThread([listener = sdk->rewardedListener] {
        listener->onRewardedVideoShown();
        listener->onRewardedVideoFinished(2.5, "coins");
        listener->onRewardedVideoClosed(true);
    });
    sdkThread.join();
    // All three calls have returned by now, so an empty list proves that none of them notified
    // from the SDK's thread.
    EXPECT_TRUE(window.heard.empty());
    // Opened after the calls were made, so the lines found below are written during the frame too.
    engine::LogCapture log;
    Frame();
    // A single frame delivers everything queued, in the order the SDK reported it.
    EXPECT_EQ(window.heard, (std::vector<std::string>{"finished level_end_x2", "closed true level_end_x2"}));
    for (const auto& id : window.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(window.rewardsPaid, 1);
    EXPECT_TRUE(log.Contains("Rewarded Video finished, amount:2.5, name:coins"));
    EXPECT_TRUE(log.Contains("Rewarded Video closed, finished:True"));
}

TEST_F(AdManagerTest, WithTheLocalAdNetworkAWatchedVideoPaysItsRequesterOnceOnTheMainThread) {
    engine::LocalAdNetworkSettings settings;
    settings.loadDelay = std::chrono::milliseconds(5);
    settings.showDuration = std::chrono::milliseconds(20);
    // The replacement must be in place before the ads start, since that is when the manager hands
    // the SDK its listeners.
    services->SetAdSdk(std::make_unique<engine::LocalAdNetwork>(settings));
    StartAds();
    // This network works in real time, so simulated frames alone would not get there. The loop
    // sleeps 1 ms per frame and gives up after 3000 rounds, at least 3 s; the final done() tells
    // success from running out.
    const auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return Ads().IsRewardedVideoLoaded(); }));
    RewardWindow window("lootbox");
    window.Ask();
    // Waits for both notifications, because the reward and the closing may arrive in different
    // frames.
    ASSERT_TRUE(pump([&] { return window.heard.size() == 2; }));
    EXPECT_EQ(window.heard, (std::vector<std::string>{"finished lootbox", "closed true lootbox"}));
    for (const auto& id : window.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(window.rewardsPaid, 1);
    EXPECT_FALSE(VideoInProgress());
}

TEST_F(AdManagerTest, InterstitialPausesWhileShownAndReportsItsStartAndEnd) {
    StartAds();
    Ads().ShowInterstitial("level_end");
    EXPECT_EQ(sdk->shows, std::vector<int>{Interstitial});
    sdk->interstitialListener->onInterstitialShown();
    Frame();
    EXPECT_TRUE(VideoInProgress());
    sdk->interstitialListener->onInterstitialClosed();
    Frame();
    EXPECT_FALSE(VideoInProgress());
    // The end report is queued, as for rewarded videos, and needs this time to be sent.
    RunFor(1.1);
    EXPECT_EQ(analytics->events, (std::vector<std::string>{
                                     "ad_start false FakeAds level_end",
                                     "ad_complete false FakeAds [] {raptor_old_fb=false,only_rewarded_fb=false,no_ads=false}"}));

    // With nothing loaded the request is dropped without calling the SDK's show, so the count
    // stays at the one from before.
    sdk->interstitialLoaded = false;
    Ads().ShowInterstitial("level_end");
    EXPECT_EQ(sdk->shows.size(), 1u);
}

TEST_F(AdManagerTest, ListenerOperationsWriteTheirLines) {
    StartAds();
    using Call = std::function<void(FakeAdSdk&)>;
    const std::pair<Call, const char*> cases[] = {
        {[](FakeAdSdk& s) { s.bannerListener->onBannerLoaded(50, false); }, "banner loaded"},
        {[](FakeAdSdk& s) { s.bannerListener->onBannerFailedToLoad(); }, "banner failed"},
        {[](FakeAdSdk& s) { s.bannerListener->onBannerShown(); }, "banner opened"},
        {[](FakeAdSdk& s) { s.bannerListener->onBannerClicked(); }, "banner clicked"},
        {[](FakeAdSdk& s) { s.bannerListener->onBannerExpired(); }, "banner expired"},
        {[](FakeAdSdk& s) { s.interstitialListener->onInterstitialLoaded(true); }, "Interstitial loaded"},
        {[](FakeAdSdk& s) { s.interstitialListener->onInterstitialFailedToLoad(); }, "Interstitial failed"},
        {[](FakeAdSdk& s) { s.interstitialListener->onInterstitialShowFailed(); }, "FakeAds. Interstitial show failed"},
        {[](FakeAdSdk& s) { s.interstitialListener->onInterstitialClicked(); }, "Interstitial clicked"},
        {[](FakeAdSdk& s) { s.interstitialListener->onInterstitialExpired(); }, "FakeAds. Interstitial expired"},
        {[](FakeAdSdk& s) { s.rewardedListener->onRewardedVideoLoaded(true); }, "Rewarded Video loaded"},
        {[](FakeAdSdk& s) { s.rewardedListener->onRewardedVideoFailedToLoad(); }, "Rewarded Video failed to load"},
        {[](FakeAdSdk& s) { s.rewardedListener->onRewardedVideoShowFailed(); }, "Video show failed"},
        {[](FakeAdSdk& s) { s.rewardedListener->onRewardedVideoExpired(); }, "FakeAds. Video expired"},
        {[](FakeAdSdk& s) { s.rewardedListener->onRewardedVideoClicked(); }, "FakeAds. Video clicked"},
    };
    for (const auto& [call, line] : cases) {
        SCOPED_TRACE(line);
        // A new capture for each row, so the count of 1 covers this call alone and a line written
        // twice would fail.
        engine::LogCapture log;
        call(*sdk);
        // The lines are expected only after a frame has handled the call on the main thread.
        Frame();
        EXPECT_EQ(log.Count(line), 1);
    }
    engine::LogCapture log;
    Ads().ShowBanner();
    Ads().HideBanner();
    EXPECT_TRUE(log.Contains("Banner: on"));
    EXPECT_TRUE(log.Contains("Banner: off"));
    EXPECT_EQ(sdk->bannerHides, 1);
    EXPECT_EQ(AdManager::GetVersionString(), "FakeAds_2.12.0-Beta");
}

