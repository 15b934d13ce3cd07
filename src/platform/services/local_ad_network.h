#pragma once
// The ad network we ship while no real mediation SDK is on this machine. It behaves like one
// where the game can tell: adverts load after a delay (or never), a show can fail, a shown
// advert plays for a while and then finishes or is closed early, the banner view sits at a
// position, and every listener notification arrives on the network's own worker thread.
//
// Threads: every public call may be made from any thread. Notifications are delivered in the
// order they were caused, from one worker thread, with no lock held that an SDK call takes, so
// a listener may call back into the network. Do not destroy the network from inside a listener.
//
// Simulated clock (settings.simulatedClock, for headless runs): there is no worker thread and no
// real time. The network's clock stands still until AdvanceClock() moves it; that call delivers,
// on the calling thread and in order, every notification that fell due, so a run that advances the
// clock by the same steps sees the same notifications at the same steps.
//
// Every advert loads with precache false. Adverts never expire here, so the expired slots are
// never called; the click slots are reached through ClickCurrentShow() and ClickBanner().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/services/ad_sdk.h"

namespace engine {

// How the local network answers, chosen by "--ads=fill|nofill|fail|skip" or a setting.
enum class LocalAdMode {
    Fill,   // adverts load and play to their end
    NoFill, // adverts never load: every load attempt ends in "failed to load"
    Fail,   // adverts load but every show fails
    Skip,   // adverts load, show, and are closed before their end (no reward)
};

// Parses "fill", "nofill", "fail" or "skip". False, with `out` untouched, for any other text.
bool ParseLocalAdMode(std::string_view text, LocalAdMode& out);
std::string_view LocalAdModeName(LocalAdMode mode);

struct LocalAdNetworkSettings {
    LocalAdMode mode = LocalAdMode::Fill;
    // From Initialize, or from the end of a show, to "loaded" or "failed to load".
    std::chrono::milliseconds loadDelay{1000};
    // After "failed to load", the next attempt; zero means no further attempt.
    std::chrono::milliseconds retryDelay{30000};
    // How long a shown interstitial or rewarded video plays.
    std::chrono::milliseconds showDuration{5000};
    // True: a played advert closes itself (headless). False: it stays on screen, played, until
    // CloseCurrentShow() (the desktop panel's close button).
    bool closeWhenPlayed = true;
    // True: time moves only by AdvanceClock() and notifications arrive on its caller's thread.
    bool simulatedClock = false;
    int bannerHeight = 50;
    double rewardAmount = 1.0;
    std::string rewardName = "reward";
    std::string sdkName = "LocalAds";
    std::string sdkVersion = "2.12.0-Beta";
};

// What the game configured, for tests and the desktop's debug view. The key itself is not kept.
struct LocalAdConfiguration {
    AdLogLevel logLevel = AdLogLevel::Verbose;
    bool testing = false;
    bool locationPermissionCheck = true;
    bool externalStoragePermissionCheck = true;
    bool muteVideosIfCallsMuted = false;
    bool smartBanners = false;
    bool bannerAnimation = true;
    bool tabletBanners = true;
    bool bannerBackground = true;
    bool childDirectedTreatment = false;
    bool initialized = false;
    int adTypes = 0;
    bool consent = false;
};

// The advert on screen: what the desktop draws as a full-screen panel with a countdown.
struct LocalAdShow {
    int adType = 0;
    std::string placement;
    std::chrono::milliseconds remaining{0}; // until it has played to its end
    bool played = false;                    // ran to its end, waiting for the close button
};

struct LocalBannerState {
    bool requested = false; // ShowBannerView called and not hidden since
    bool shown = false;     // loaded and on screen
    int yPosition = 0;
    int xAlignment = 0;
    std::string placement;
    int height = 0;
};

class LocalAdNetwork final : public IAdSdk {
public:
    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {});
    ~LocalAdNetwork() override; // stops and joins the worker; undelivered notifications are dropped
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void SetLogLevel(AdLogLevel level) override;
    void SetTesting(bool testing) override;
    void SetBannerListener(IBannerAdListener* listener) override;
    void SetInterstitialListener(IInterstitialAdListener* listener) override;
    void SetRewardedVideoListener(IRewardedVideoAdListener* listener) override;
    void SetLocationPermissionCheck(bool enabled) override;
    void SetExternalStoragePermissionCheck(bool enabled) override;
    void MuteVideosIfCallsMuted(bool mute) override;
    void SetSmartBanners(bool enabled) override;
    void SetBannerAnimation(bool enabled) override;
    void SetTabletBanners(bool enabled) override;
    void SetBannerBackground(bool enabled) override;
    void SetChildDirectedTreatment(bool enabled) override;

    // A second call, or an empty key, is refused with a warning.
    void Initialize(std::string_view appKey, int adTypes, bool consent) override;
    bool IsLoaded(int adType) override;
    bool Show(int adType) override;
    bool Show(int adType, std::string_view placement) override;
    bool ShowBannerView(int yPosition, int xAlignment, std::string_view placement) override;
    void HideBannerView() override;
    std::string SdkName() const override;
    std::string SdkVersion() const override;

    // Takes effect from the next load attempt or show.
    void SetMode(LocalAdMode mode);
    LocalAdMode Mode() const;

    LocalAdConfiguration Configuration() const;
    LocalBannerState Banner() const;
    std::optional<LocalAdShow> CurrentShow() const;
    // The close button: before its end a rewarded video closes early (closed(false), no
    // finished); once played it closes as finished. False when nothing is on screen.
    bool CloseCurrentShow();
    // A click on the advert on screen / on the banner; false when there is none.
    bool ClickCurrentShow();
    bool ClickBanner();

    // Simulated clock only (ignored otherwise, with a warning once): moves the clock on by `by` and
    // delivers what fell due up to the new time, on this thread, before returning. Not from a listener.
    void AdvanceClock(std::chrono::nanoseconds by);
    bool simulatedClock() const { return m_settings.simulatedClock; }

private:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    struct Slot {
        bool loading = false;
        bool loaded = false;
    };
    struct ShowState {
        uint64_t id = 0;
        int adType = 0;
        std::string placement;
        Clock::time_point endsAt;
        bool played = false;
    };

    // The caller holds m_mutex.
    Slot* SlotFor(int adType);
    void ScheduleLocked(Clock::duration delay, Task task);
    void StartLoadLocked(int adType, Clock::duration delay);
    void LoadAttemptDone(int adType);
    void ShowEnded(uint64_t showId);

    // Worker thread only; the listener is called with m_listenerMutex held.
    void DeliverBanner(const std::function<void(IBannerAdListener&)>& call);
    void DeliverInterstitial(const std::function<void(IInterstitialAdListener&)>& call);
    void DeliverRewarded(const std::function<void(IRewardedVideoAdListener&)>& call);
    void DeliverLoaded(int adType);
    void DeliverFailedToLoad(int adType);
    void DeliverShowFailed(int adType);
    void DeliverShown(int adType);
    void DeliverClosed(int adType, bool isFinished);
    void DeliverClicked(int adType);
    void WorkerLoop();
    bool OnWorkerThread() const { return std::this_thread::get_id() == m_workerId.load(); }
    bool Verbose() const; // the caller holds m_mutex
    Clock::time_point NowLocked() const { return m_settings.simulatedClock ? m_simulatedNow : Clock::now(); }
    // Takes the first task due by now off the list; the caller holds m_mutex.
    bool TakeDueLocked(Task& task);
    void RunTask(Task& task);

    LocalAdNetworkSettings m_settings; // mode changes under m_mutex; the rest is fixed

    mutable std::mutex m_mutex; // state and the task list; never held while a listener runs
    std::condition_variable m_wake;
    std::map<std::pair<Clock::time_point, uint64_t>, Task> m_tasks;
    uint64_t m_nextTaskSeq = 0;
    bool m_stopping = false;
    LocalAdConfiguration m_config;
    template <class T> void Configure(T LocalAdConfiguration::*field, T value) {
        std::lock_guard lock(m_mutex);
        m_config.*field = value;
    }
    Slot m_interstitial;
    Slot m_rewarded;
    Slot m_bannerSlot;
    LocalBannerState m_banner;
    std::optional<ShowState> m_show;
    uint64_t m_nextShowId = 1;
    Clock::time_point m_simulatedNow{}; // the simulated clock; starts at the clock's epoch
    bool m_advanceWarned = false;

    std::mutex m_listenerMutex; // held only while a listener runs and while one is replaced
    IBannerAdListener* m_bannerListener = nullptr;
    IInterstitialAdListener* m_interstitialListener = nullptr;
    IRewardedVideoAdListener* m_rewardedListener = nullptr;

    std::atomic<std::thread::id> m_workerId{};
    std::thread m_worker; // last: starts after everything it uses exists
};

} // namespace engine
