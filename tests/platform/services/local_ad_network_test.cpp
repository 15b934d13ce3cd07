/*
 * Drives a LocalAdNetwork through loading, showing and closing adverts and compares the
 * notifications its listeners receive with expected sequences. In real time the network notifies
 * on a thread of its own, so the tests poll for a state or an event count before they compare;
 * with the simulated clock, notifications arrive inside AdvanceClock on the calling thread. The
 * usual order is settings, network, listeners, Initialize, wait for a load, Show. Listeners are
 * registered as plain pointers, so each is either declared before its network or unregistered
 * before it is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/services_test_util.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Records every notification with the thread it arrived on.
class RecordingListener : public IAdListener {
public:
    // Returns a copy made under the lock, so the caller can compare it while the network thread
    // goes on adding.
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    bool AllOffThread(std::thread::id caller) const {
        std::lock_guard lock(m_mutex);
        for (const auto& id : m_threads)
            if (id == caller) return false;
        return true;
    }
    // Polls until the count is reached and returns false on timeout. More events than asked for
    // also satisfy it; comparing Events() afterwards is what catches extras.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = 3000ms) const {
        return services_test::WaitUntil([&] { return Count() >= count; }, timeout);
    }

    void onBannerLoaded(int height, bool precache) override { Add(fmt::format("bannerLoaded({},{})", height, precache)); }
    void onBannerFailedToLoad() override { Add("bannerFailedToLoad"); }
    void onBannerShown() override { Add("bannerShown"); }
    void onBannerClicked() override { Add("bannerClicked"); }
    void onBannerExpired() override { Add("bannerExpired"); }
    void onInterstitialLoaded(bool) override { Add("interstitialLoaded"); }
    void onInterstitialFailedToLoad() override { Add("interstitialFailedToLoad"); }
    void onInterstitialShowFailed() override { Add("interstitialShowFailed"); }
    void onInterstitialShown() override { Add("interstitialShown"); }
    void onInterstitialClosed() override { Add("interstitialClosed"); }
    void onInterstitialClicked() override { Add("interstitialClicked"); }
    void onInterstitialExpired() override { Add("interstitialExpired"); }
    void onRewardedVideoLoaded(bool) override { Add("rewardedLoaded"); }
    void onRewardedVideoFailedToLoad() override { Add("rewardedFailedToLoad"); }
    void onRewardedVideoShowFailed() override { Add("rewardedShowFailed"); }
    void onRewardedVideoShown() override { Add("rewardedShown"); }
    void onRewardedVideoFinished(double amount, std::string name) override {
        Add(fmt::format("rewardedFinished({},{})", amount, name));
    }
    // The flag tells a close after the full video, "rewardedClosed(true)", from an early one,
    // "rewardedClosed(false)".
    void onRewardedVideoClosed(bool isFinished) override { Add(fmt::format("rewardedClosed({})", isFinished)); }
    void onRewardedVideoExpired() override { Add("rewardedExpired"); }
    void onRewardedVideoClicked() override { Add("rewardedClicked"); }

protected:
    // Runs on whichever thread delivers the notification. Both lists grow under one lock, so entry
    // i of m_threads belongs to entry i of m_events. Derived listeners call it to record text of
    // their own.
    void Add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_threads.push_back(std::this_thread::get_id());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// Short times for tests that run on the real clock. With a retryDelay of 0 a failed load is not
// tried again, which is why the NoFill sequences below end after a single failure. Fields not set
// here keep their defaults, among them closeWhenPlayed, under which a played video closes by
// itself.
LocalAdNetworkSettings FastSettings(LocalAdMode mode) {
    LocalAdNetworkSettings settings;
    settings.mode = mode;
    settings.loadDelay = 5ms;
    settings.retryDelay = 0ms;
    settings.showDuration = 10ms;
    return settings;
}

// Registers one listener for all three kinds of advert, so their events share a single ordered
// list. The network gets the bare address: the listener has to outlive it or be replaced first.
void Listen(LocalAdNetwork& network, IAdListener& listener) {
    network.SetBannerListener(&listener);
    network.SetInterstitialListener(&listener);
    network.SetRewardedVideoListener(&listener);
}

} // namespace

TEST(LocalAdMode, ParsesTheFourNamesOnly) {
    struct Case {
        const char* text;
        bool ok;
        LocalAdMode mode;
    };
    const Case cases[] = {
        {"fill", true, LocalAdMode::Fill},      {"nofill", true, LocalAdMode::NoFill},
        {"fail", true, LocalAdMode::Fail},      {"skip", true, LocalAdMode::Skip},
        {"FILL", false, LocalAdMode::Skip},     {"", false, LocalAdMode::Skip},
        {"fill ", false, LocalAdMode::Skip},    {"no-fill", false, LocalAdMode::Skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at the value the refused cases expect, so a parser that writes its output before
        // rejecting the text is noticed.
        LocalAdMode mode = LocalAdMode::Skip;
        EXPECT_EQ(ParseLocalAdMode(c.text, mode), c.ok);
        EXPECT_EQ(mode, c.mode); // untouched on failure
        if (c.ok) {
            EXPECT_EQ(LocalAdModeName(mode), c.text);
        }
    }
}

// The whole notification sequence of one advert per mode, from initialisation through the show
// to the next advert loading, all delivered on the network's own thread.
TEST(LocalAdNetwork, EachModeDeliversItsNotificationSequenceOffTheCallersThread) {
    struct Case {
        LocalAdMode mode;
        int adType;
        // Expected result of both IsLoaded and Show after the first event. It is true for Fail as
        // well: there an advert loads and Show accepts it, and the failure follows as a
        // notification.
        bool showAccepted;
        std::vector<std::string> expected;
    };
    // The closing "loaded" entry of a sequence is the next advert, which the network fetches by
    // itself after a show has ended or failed. Skip and Fill differ for rewarded videos but not
    // for interstitials: a skipped video closes with false and gives no reward.
    const Case cases[] = {
        {LocalAdMode::Fill, AdType::RewardedVideo, true,
         {"rewardedLoaded", "rewardedShown", "rewardedFinished(1,reward)", "rewardedClosed(true)", "rewardedLoaded"}},
        {LocalAdMode::Skip, AdType::RewardedVideo, true,
         {"rewardedLoaded", "rewardedShown", "rewardedClosed(false)", "rewardedLoaded"}},
        {LocalAdMode::Fail, AdType::RewardedVideo, true, {"rewardedLoaded", "rewardedShowFailed", "rewardedLoaded"}},
        {LocalAdMode::NoFill, AdType::RewardedVideo, false, {"rewardedFailedToLoad"}},
        {LocalAdMode::Fill, AdType::Interstitial, true,
         {"interstitialLoaded", "interstitialShown", "interstitialClosed", "interstitialLoaded"}},
        {LocalAdMode::Skip, AdType::Interstitial, true,
         {"interstitialLoaded", "interstitialShown", "interstitialClosed", "interstitialLoaded"}},
        {LocalAdMode::Fail, AdType::Interstitial, true,
         {"interstitialLoaded", "interstitialShowFailed", "interstitialLoaded"}},
        {LocalAdMode::NoFill, AdType::Interstitial, false, {"interstitialFailedToLoad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} / ad type {}", LocalAdModeName(c.mode), c.adType));
        RecordingListener listener;
        LocalAdNetwork network(FastSettings(c.mode));
        Listen(network, listener);
        network.Initialize("test-key", c.adType, false);

        // The first event is the outcome of the load. The network's state is already up to date
        // when the event arrives, so IsLoaded can be asked straight after.
        ASSERT_TRUE(listener.WaitForCount(1));
        EXPECT_EQ(network.IsLoaded(c.adType), c.showAccepted);
        EXPECT_EQ(network.Show(c.adType, "level_end"), c.showAccepted);
        ASSERT_TRUE(listener.WaitForCount(c.expected.size()));
        if (!c.showAccepted) std::this_thread::sleep_for(20ms); // nothing further may arrive
        EXPECT_EQ(listener.Events(), c.expected);
        EXPECT_TRUE(listener.AllOffThread(std::this_thread::get_id()));
        EXPECT_FALSE(network.CurrentShow().has_value());
    }
}

TEST(LocalAdNetwork, AdvertsLoadOnlyAfterTheLoadDelay) {
    LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
    settings.loadDelay = 100ms;
    LocalAdNetwork network(settings);
    // Taken before Initialize: a start taken after it could come later than the start of the delay
    // and measure less than 100 ms.
    const auto start = std::chrono::steady_clock::now();
    network.Initialize("test-key", AdType::Interstitial + AdType::RewardedVideo, false);
    EXPECT_FALSE(network.IsLoaded(AdType::RewardedVideo));
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::RewardedVideo); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_TRUE(network.IsLoaded(AdType::Interstitial));
    EXPECT_FALSE(network.IsLoaded(AdType::BannerView)); // not among the initialised types
}

TEST(LocalAdNetwork, ShowIsRefusedWithoutALoadedAdvertOfAnInitialisedType) {
    LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
    settings.showDuration = 10s;
    settings.loadDelay = 300ms; // "not loaded yet" must hold on a busy machine too
    LocalAdNetwork network(settings);
    EXPECT_FALSE(network.Show(AdType::RewardedVideo)); // not initialised
    network.Initialize("test-key", AdType::RewardedVideo, false);
    EXPECT_FALSE(network.Show(AdType::RewardedVideo)); // not loaded yet
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::RewardedVideo); }));
    EXPECT_FALSE(network.IsLoaded(AdType::Interstitial));
    EXPECT_FALSE(network.Show(AdType::Interstitial));
    EXPECT_FALSE(network.Show(AdType::BannerView));
    EXPECT_TRUE(network.Show(AdType::RewardedVideo, "revive"));
    EXPECT_FALSE(network.IsLoaded(AdType::RewardedVideo)); // the advert on screen is used up
    EXPECT_FALSE(network.Show(AdType::RewardedVideo));
}

TEST(LocalAdNetwork, BannerShowsAtItsPositionOnceLoadedAndHides) {
    RecordingListener listener;
    LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
    settings.loadDelay = 300ms; // long enough that "not loaded yet" holds on a busy machine
    LocalAdNetwork network(settings);
    Listen(network, listener);
    // Refused before initialisation; after it the same request is accepted even though no banner
    // has loaded yet.
    EXPECT_FALSE(network.ShowBannerView(BannerPosition::Bottom, BannerAlignment::Centre, "banner_view"));
    network.Initialize("test-key", AdType::All, false);

    // Asked for before it has loaded: it appears when it loads.
    EXPECT_TRUE(network.ShowBannerView(BannerPosition::Bottom, BannerAlignment::Centre, "banner_view"));
    EXPECT_FALSE(network.Banner().shown);
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.Banner().shown; }));
    const LocalBannerState banner = network.Banner();
    EXPECT_EQ(banner.yPosition, 8);
    EXPECT_EQ(banner.xAlignment, -2);
    EXPECT_EQ(banner.placement, "banner_view");
    EXPECT_EQ(banner.height, 50);

    // Hiding withdraws the request as well as the view but keeps the loaded banner, so the next
    // request needs no new load.
    network.HideBannerView();
    EXPECT_FALSE(network.Banner().shown);
    EXPECT_FALSE(network.Banner().requested);
    EXPECT_TRUE(network.ShowBannerView(BannerPosition::Bottom, BannerAlignment::Centre, "banner_view"));
    EXPECT_TRUE(network.Banner().shown); // still loaded: shown at once

    // The state changes on the calling thread while notifications arrive on the network's, so the
    // second "bannerShown" may lag behind. One comes from the load, one from showing again.
    ASSERT_TRUE(services_test::WaitUntil([&] {
        const auto events = listener.Events();
        return std::count(events.begin(), events.end(), "bannerShown") == 2;
    }));
    const auto events = listener.Events();
    // Searched for instead of comparing the full list: initialising all types loads the others as
    // well, and their events are mixed in.
    EXPECT_NE(std::find(events.begin(), events.end(), "bannerLoaded(50,false)"), events.end());
    EXPECT_TRUE(listener.AllOffThread(std::this_thread::get_id()));
}

TEST(LocalAdNetwork, BannerNeverShowsWithoutFill) {
    RecordingListener listener;
    LocalAdNetwork network(FastSettings(LocalAdMode::NoFill));
    Listen(network, listener);
    network.Initialize("test-key", AdType::BannerView, false);
    // True means the request was taken, not that a banner is visible.
    EXPECT_TRUE(network.ShowBannerView(BannerPosition::Bottom, BannerAlignment::Centre, "banner_view"));
    ASSERT_TRUE(listener.WaitForCount(1));
    EXPECT_EQ(listener.Events(), std::vector<std::string>{"bannerFailedToLoad"});
    EXPECT_FALSE(network.Banner().shown);
}

// The desktop panel: a countdown while it plays, and a close button.
TEST(LocalAdNetwork, CloseButtonEndsARewardedVideoEarlyWithoutReward) {
    RecordingListener listener;
    LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
    settings.showDuration = 10s;
    LocalAdNetwork network(settings);
    Listen(network, listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::RewardedVideo); }));
    ASSERT_TRUE(network.Show(AdType::RewardedVideo, "lootbox"));

    const auto show = network.CurrentShow();
    ASSERT_TRUE(show.has_value());
    EXPECT_EQ(show->adType, AdType::RewardedVideo);
    EXPECT_EQ(show->placement, "lootbox");
    EXPECT_FALSE(show->played);
    // The countdown started at 10 s; a lower bound of 9 s leaves a second for a slow machine.
    EXPECT_GT(show->remaining, 9s);
    EXPECT_LE(show->remaining, 10s);

    EXPECT_TRUE(network.CloseCurrentShow());
    EXPECT_FALSE(network.CurrentShow().has_value());
    EXPECT_FALSE(network.CloseCurrentShow());
    // Four events: no "rewardedFinished" comes between shown and closed, since the video was cut
    // short.
    ASSERT_TRUE(listener.WaitForCount(4));
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"rewardedLoaded", "rewardedShown",
                                                           "rewardedClosed(false)", "rewardedLoaded"}));
}

TEST(LocalAdNetwork, APlayedVideoWaitsForTheCloseButtonWhenItDoesNotCloseItself) {
    RecordingListener listener;
    LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
    settings.closeWhenPlayed = false;
    LocalAdNetwork network(settings);
    Listen(network, listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::RewardedVideo); }));
    ASSERT_TRUE(network.Show(AdType::RewardedVideo, "revive"));
    // Loaded, shown and finished: the reward comes when the video has played, before it is closed.
    ASSERT_TRUE(listener.WaitForCount(3));
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.CurrentShow() && network.CurrentShow()->played; }));
    EXPECT_EQ(network.CurrentShow()->remaining, 0ms);

    EXPECT_TRUE(network.CloseCurrentShow());
    ASSERT_TRUE(listener.WaitForCount(5));
    // Closed by the button like an early close, yet with true, because the video had played to its
    // end.
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"rewardedLoaded", "rewardedShown",
                                                           "rewardedFinished(1,reward)", "rewardedClosed(true)",
                                                           "rewardedLoaded"}));
}

namespace {
// Calls back into the network from inside its notifications, as a real listener might.
class ReentrantListener : public RecordingListener {
public:
    // Keeps a reference, so the network has to be built first and live as long as the calls do.
    explicit ReentrantListener(LocalAdNetwork& network) : m_network(network) {}
    // Queries the network from within a notification. If it notified while holding a non-recursive
    // lock that IsLoaded needs, this call would hang.
    void onRewardedVideoLoaded(bool) override {
        Add(m_network.IsLoaded(AdType::RewardedVideo) ? "loaded:yes" : "loaded:no");
    }
    // Unregisters itself from inside its own notification. The setter otherwise waits for a
    // notification in flight, and here it must not wait for the very call it was made from.
    void onRewardedVideoClosed(bool) override {
        Add("closed");
        m_network.SetRewardedVideoListener(nullptr);
    }

private:
    LocalAdNetwork& m_network;
};
} // namespace

TEST(LocalAdNetwork, AListenerMayCallBackIntoTheNetwork) {
    // The network comes first because the listener refers to it, so the listener is destroyed
    // first; by then it has unregistered itself on close.
    LocalAdNetwork network(FastSettings(LocalAdMode::Fill));
    ReentrantListener listener(network);
    network.SetRewardedVideoListener(&listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    ASSERT_TRUE(listener.WaitForCount(1));
    ASSERT_TRUE(network.Show(AdType::RewardedVideo));
    ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::RewardedVideo); })); // reloaded after the close
    std::this_thread::sleep_for(10ms);
    // The reload after "closed" no longer reaches the listener it unregistered.
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"loaded:yes", "rewardedShown",
                                                           "rewardedFinished(1,reward)", "closed"}));
}

namespace {
// Stays inside its load notification for 50 ms, wide enough for another thread to replace it in
// the middle of the call. The flags are atomic because they are shared between the network's
// thread and the test's.
class SlowListener : public RecordingListener {
public:
    std::atomic<bool> inCall{false};
    std::atomic<int> callsAfterRemoval{0};
    std::atomic<bool> removed{false};
    void onRewardedVideoLoaded(bool) override {
        if (removed) ++callsAfterRemoval;
        inCall = true;
        std::this_thread::sleep_for(50ms);
        inCall = false;
    }
};
} // namespace

// Once the setter returns, the old listener may be destroyed: no call to it is in flight.
TEST(LocalAdNetwork, ReplacingAListenerWaitsForTheNotificationInFlight) {
    LocalAdNetwork network(FastSettings(LocalAdMode::Fill));
    SlowListener listener;
    network.SetRewardedVideoListener(&listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    ASSERT_TRUE(services_test::WaitUntil([&] { return listener.inCall.load(); }));
    // Called while the notification sleeps, so it has to block until that call has returned.
    network.SetRewardedVideoListener(nullptr);
    // Set after the setter has returned: a call that began before then is allowed and must not be
    // counted.
    listener.removed = true;
    EXPECT_FALSE(listener.inCall.load());
    EXPECT_EQ(listener.callsAfterRemoval.load(), 0);
}

TEST(LocalAdNetwork, TheApplicationKeyIsNeverLoggedAndAnEmptyKeyIsRefused) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    {
        LocalAdNetwork network(FastSettings(LocalAdMode::Fill));
        network.Initialize("", AdType::All, false);
        EXPECT_FALSE(network.Configuration().initialized);

        network.SetLogLevel(AdLogLevel::Verbose);
        network.Initialize("0123456789abcdef-secret", AdType::All, false);
        network.Initialize("0123456789abcdef-secret", AdType::All, false);
        const LocalAdConfiguration config = network.Configuration();
        EXPECT_TRUE(config.initialized);
        EXPECT_EQ(config.adTypes, 195);
        EXPECT_FALSE(config.consent);
        ASSERT_TRUE(services_test::WaitUntil([&] { return network.IsLoaded(AdType::Interstitial); }));
    }
    // Checked after the block so that anything logged while the network is destroyed is captured
    // too.
    EXPECT_TRUE(capture.Contains("LocalAds: no application key; adverts stay unavailable"));
    EXPECT_TRUE(capture.Contains("LocalAds: initialised for ad types 195 (mode fill)"));
    EXPECT_TRUE(capture.Contains("LocalAds: already initialised; second initialisation ignored"));
    EXPECT_FALSE(capture.ContainsSubstring("secret"));
    Log::SetConsoleEnabled(true);
}

TEST(LocalAdNetwork, DestroyingWithPendingNotificationsDropsThem) {
    RecordingListener listener;
    {
        LocalAdNetworkSettings settings = FastSettings(LocalAdMode::Fill);
        // The load is still far off when the block ends, so its notification is pending at
        // destruction.
        settings.loadDelay = 10s;
        LocalAdNetwork network(settings);
        Listen(network, listener);
        network.Initialize("test-key", AdType::All, false);
    }
    EXPECT_EQ(listener.Count(), 0u);
}

// ---- The simulated clock of headless runs ----

namespace {
// Times are on the simulated clock and cost no real time. With a load of 1 s and a show of 5 s, a
// show started at 1 s ends at 6 s and the next advert is ready at 7 s.
LocalAdNetworkSettings SimulatedSettings(LocalAdMode mode) {
    LocalAdNetworkSettings settings;
    settings.mode = mode;
    settings.loadDelay = 1000ms;
    settings.retryDelay = 0ms;
    settings.showDuration = 5000ms;
    settings.simulatedClock = true;
    return settings;
}
} // namespace

// Nothing happens while the clock stands, however long the wall clock runs; each notification
// arrives on the thread that moves the clock, in the step in which its time is reached.
TEST(LocalAdNetworkSimulatedClock, NotificationsArriveOnTheCallerAsTheClockReachesThem) {
    RecordingListener listener;
    LocalAdNetwork network(SimulatedSettings(LocalAdMode::Fill));
    Listen(network, listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(listener.Count(), 0u);

    // One millisecond short of the load; the step that reaches exactly 1000 ms delivers it.
    network.AdvanceClock(999ms);
    EXPECT_FALSE(network.IsLoaded(AdType::RewardedVideo));
    EXPECT_EQ(listener.Count(), 0u);
    network.AdvanceClock(1ms);
    EXPECT_TRUE(network.IsLoaded(AdType::RewardedVideo));
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"rewardedLoaded"}));

    ASSERT_TRUE(network.Show(AdType::RewardedVideo, "revive"));
    network.AdvanceClock(0ms); // what is due at once arrives on the next step
    EXPECT_EQ(listener.Count(), 2u);
    // Show was called at 1000 ms, so at 5000 ms one second of its 5 s is left.
    network.AdvanceClock(4000ms);
    ASSERT_TRUE(network.CurrentShow().has_value());
    EXPECT_EQ(network.CurrentShow()->remaining, 1000ms);
    // One long step delivers the end of the show and, a second on, the next load, in order.
    network.AdvanceClock(3000ms);
    // The last step ran from 5000 to 8000 ms: the video ended at 6000 and the reload arrived at
    // 7000.
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"rewardedLoaded", "rewardedShown", "rewardedFinished(1,reward)",
                                                           "rewardedClosed(true)", "rewardedLoaded"}));
    EXPECT_FALSE(listener.AllOffThread(std::this_thread::get_id()));
}

// Two networks moved by the same steps tell the same story, step for step, whatever the mode.
TEST(LocalAdNetworkSimulatedClock, TheSameStepsGiveTheSameNotificationsAtTheSameSteps) {
    for (LocalAdMode mode : {LocalAdMode::Fill, LocalAdMode::NoFill, LocalAdMode::Fail, LocalAdMode::Skip}) {
        SCOPED_TRACE(LocalAdModeName(mode));
        auto play = [mode] {
            RecordingListener listener;
            LocalAdNetwork network(SimulatedSettings(mode));
            Listen(network, listener);
            network.Initialize("test-key", AdType::RewardedVideo + AdType::Interstitial, false);
            std::vector<size_t> countAtStep;
            for (int step = 0; step < 900; ++step) {
                // The result of Show is ignored, since a refusal is part of the story. In Fill the
                // rewarded video of step 100 plays for 5 s, about 300 steps, so the request at
                // step 300 is refused.
                if (step % 200 == 100) network.Show(AdType::RewardedVideo, "level_end");
                if (step % 300 == 150) network.Show(AdType::Interstitial);
                // One 60 Hz frame in nanoseconds; 900 of them come to about 15 s.
                network.AdvanceClock(std::chrono::nanoseconds(16'666'667));
                // The count after each step records when events came, not just their order.
                countAtStep.push_back(listener.Count());
            }
            return std::make_pair(listener.Events(), countAtStep);
        };
        const auto first = play();
        EXPECT_EQ(first, play());
        // Two empty runs would be equal as well, so at least one event is required in each mode.
        EXPECT_FALSE(first.first.empty());
    }
}

TEST(LocalAdNetworkSimulatedClock, AListenerMayCallBackIntoTheNetwork) {
    LocalAdNetwork network(SimulatedSettings(LocalAdMode::Fill));
    ReentrantListener listener(network);
    network.SetRewardedVideoListener(&listener);
    network.Initialize("test-key", AdType::RewardedVideo, false);
    network.AdvanceClock(1000ms);
    ASSERT_TRUE(network.Show(AdType::RewardedVideo));
    // Crosses the end of the show and the reload in one step; the listener unregisters itself in
    // between, while AdvanceClock is still running.
    network.AdvanceClock(10000ms);
    EXPECT_TRUE(network.IsLoaded(AdType::RewardedVideo));
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"loaded:yes", "rewardedShown", "rewardedFinished(1,reward)", "closed"}));
}

TEST(LocalAdNetworkSimulatedClock, ARealTimeNetworkIgnoresTheClockWithOneWarning) {
    LogCapture log;
    LocalAdNetwork network(FastSettings(LocalAdMode::Fill));
    // FastSettings does not turn the simulated clock on, so there is nothing for these steps to
    // move; the second call adds no further line to the log.
    network.AdvanceClock(1000ms);
    network.AdvanceClock(1000ms);
    EXPECT_EQ(log.Count("LocalAds: runs on real time; AdvanceClock ignored"), 1);
}
