/*
 * Simulates an ad network as a time-ordered list of tasks. Public calls change the slots, the show
 * and the banner under m_mutex and queue tasks; the worker thread, or AdvanceClock under the
 * simulated clock, takes due tasks off the list and runs them with m_mutex released. A task
 * settles the state first and then calls the listener under m_listenerMutex. Adverts need
 * Initialize first, since it starts the loads that fill the slots. A full-screen advert goes from
 * loading to loaded to shown, and its end or failure starts the next load.
 */
#include "platform/services/local_ad_network.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {

// The match is exact and case-sensitive, so "Fill" is refused. The spellings must stay the same as
// those in LocalAdModeName, or a printed mode could not be parsed back.
bool ParseLocalAdMode(std::string_view text, LocalAdMode& out) {
    static constexpr std::pair<std::string_view, LocalAdMode> kModes[] = {
        {"fill", LocalAdMode::Fill},
        {"nofill", LocalAdMode::NoFill},
        {"fail", LocalAdMode::Fail},
        {"skip", LocalAdMode::Skip},
    };
    for (const auto& [name, mode] : kModes) {
        if (text == name) {
            out = mode;
            return true;
        }
    }
    return false;
}

std::string_view LocalAdModeName(LocalAdMode mode) {
    switch (mode) {
    case LocalAdMode::Fill: return "fill";
    case LocalAdMode::NoFill: return "nofill";
    case LocalAdMode::Fail: return "fail";
    case LocalAdMode::Skip: return "skip";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "fill";
}

// The thread starts in the body, once the members it uses are built. With the simulated clock
// m_worker stays empty and AdvanceClock does its work.
LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings) : m_settings(std::move(settings)) {
    if (!m_settings.simulatedClock) m_worker = std::thread([this] { WorkerLoop(); });
}

LocalAdNetwork::~LocalAdNetwork() {
    {
        // The flag changes under the mutex so that the worker cannot test it, miss the notify and
        // then sleep for good.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits for a task that is still running, listener call included. The joinable test covers the
    // simulated clock, where no thread was started.
    if (m_worker.joinable()) m_worker.join();
}

// [Configuration] -------------------------------------------------------------------------------

void LocalAdNetwork::SetLogLevel(AdLogLevel level) { Configure(&LocalAdConfiguration::logLevel, level); }
// This setter and those below it, up to the listeners, just record a value for Configuration() to
// report; loading and showing do not depend on them.
void LocalAdNetwork::SetTesting(bool testing) { Configure(&LocalAdConfiguration::testing, testing); }
void LocalAdNetwork::SetLocationPermissionCheck(bool enabled) {
    Configure(&LocalAdConfiguration::locationPermissionCheck, enabled);
}
void LocalAdNetwork::SetExternalStoragePermissionCheck(bool enabled) {
    Configure(&LocalAdConfiguration::externalStoragePermissionCheck, enabled);
}
void LocalAdNetwork::MuteVideosIfCallsMuted(bool mute) {
    Configure(&LocalAdConfiguration::muteVideosIfCallsMuted, mute);
}
void LocalAdNetwork::SetSmartBanners(bool enabled) { Configure(&LocalAdConfiguration::smartBanners, enabled); }
void LocalAdNetwork::SetBannerAnimation(bool enabled) { Configure(&LocalAdConfiguration::bannerAnimation, enabled); }
void LocalAdNetwork::SetTabletBanners(bool enabled) { Configure(&LocalAdConfiguration::tabletBanners, enabled); }
void LocalAdNetwork::SetBannerBackground(bool enabled) { Configure(&LocalAdConfiguration::bannerBackground, enabled); }
void LocalAdNetwork::SetChildDirectedTreatment(bool enabled) {
    Configure(&LocalAdConfiguration::childDirectedTreatment, enabled);
}

// A setter called from a listener already holds m_listenerMutex on this thread.
void LocalAdNetwork::SetBannerListener(IBannerAdListener* listener) {
    if (OnWorkerThread()) {
        m_bannerListener = listener;
        return;
    }
    // Waits for a listener call in progress. Once the setter returns to another thread, the old
    // listener is no longer running and will not be called again, so its owner may destroy it.
    std::lock_guard lock(m_listenerMutex);
    m_bannerListener = listener;
}
void LocalAdNetwork::SetInterstitialListener(IInterstitialAdListener* listener) {
    if (OnWorkerThread()) {
        m_interstitialListener = listener;
        return;
    }
    std::lock_guard lock(m_listenerMutex);
    m_interstitialListener = listener;
}
void LocalAdNetwork::SetRewardedVideoListener(IRewardedVideoAdListener* listener) {
    if (OnWorkerThread()) {
        m_rewardedListener = listener;
        return;
    }
    std::lock_guard lock(m_listenerMutex);
    m_rewardedListener = listener;
}

// The mode is read when a load attempt ends, when Show is called and when a show's time is up.
// Switching to NoFill does not take away an advert that has already loaded.
void LocalAdNetwork::SetMode(LocalAdMode mode) {
    std::lock_guard lock(m_mutex);
    m_settings.mode = mode;
}
LocalAdMode LocalAdNetwork::Mode() const {
    std::lock_guard lock(m_mutex);
    return m_settings.mode;
}

std::string LocalAdNetwork::SdkName() const { return m_settings.sdkName; }
std::string LocalAdNetwork::SdkVersion() const { return m_settings.sdkVersion; }

bool LocalAdNetwork::Verbose() const { return m_config.logLevel != AdLogLevel::None; }

// [Loading] -------------------------------------------------------------------------------------

void LocalAdNetwork::Initialize(std::string_view appKey, int adTypes, bool consent) {
    std::string line;
    {
        std::lock_guard lock(m_mutex);
        if (m_config.initialized) {
            Log::Warning(fmt::format("{}: already initialised; second initialisation ignored", m_settings.sdkName));
            return;
        }
        // Tested before `initialized` is set, so a later call with a real key can still succeed.
        if (appKey.empty()) {
            Log::Warning(fmt::format("{}: no application key; adverts stay unavailable", m_settings.sdkName));
            return;
        }
        m_config.initialized = true;
        m_config.adTypes = adTypes;
        m_config.consent = consent;
        for (int type : {AdType::Interstitial, AdType::BannerView, AdType::RewardedVideo})
            if (AdTypesContain(adTypes, type)) StartLoadLocked(type, m_settings.loadDelay);
        if (Verbose())
            line = fmt::format("{}: initialised for ad types {} (mode {})", m_settings.sdkName, adTypes,
                               LocalAdModeName(m_settings.mode));
    }
    if (!line.empty()) Log::Info(line);
}

// Gives nullptr for anything but a single known type, such as several types combined. The slot is
// shared state: use the pointer only while m_mutex is held.
LocalAdNetwork::Slot* LocalAdNetwork::SlotFor(int adType) {
    switch (adType) {
    case AdType::Interstitial: return &m_interstitial;
    case AdType::RewardedVideo: return &m_rewarded;
    case AdType::BannerView: return &m_bannerSlot;
    default: return nullptr;
    }
}

// The key is the due time and then a running number, so tasks due at the same moment run in the
// order they were scheduled. The worker may be sleeping until a later task, hence the wake-up.
void LocalAdNetwork::ScheduleLocked(Clock::duration delay, Task task) {
    m_tasks.emplace(std::make_pair(NowLocked() + delay, m_nextTaskSeq++), std::move(task));
    m_wake.notify_all();
}

void LocalAdNetwork::StartLoadLocked(int adType, Clock::duration delay) {
    Slot* slot = SlotFor(adType);
    // At most one load runs per slot, and a loaded slot is left alone, so callers may ask for a
    // load without checking first.
    if (!slot || slot->loading || slot->loaded) return;
    slot->loading = true;
    ScheduleLocked(delay, [this, adType] { LoadAttemptDone(adType); });
}

// Runs as a task with m_mutex free. It decides the outcome under the lock and notifies after
// releasing it, because a listener may call straight back into Show or IsLoaded.
void LocalAdNetwork::LoadAttemptDone(int adType) {
    bool loaded = false;
    bool bannerShown = false;
    {
        std::lock_guard lock(m_mutex);
        // Needs no null check: StartLoadLocked queues this task only for a type that has a slot.
        Slot* slot = SlotFor(adType);
        // Must come before the retry below, since StartLoadLocked does nothing while the slot is
        // still marked as loading.
        slot->loading = false;
        if (m_settings.mode == LocalAdMode::NoFill) {
            if (m_settings.retryDelay.count() > 0) StartLoadLocked(adType, m_settings.retryDelay);
        } else {
            slot->loaded = true;
            loaded = true;
            if (adType == AdType::BannerView) {
                m_banner.height = m_settings.bannerHeight;
                // A banner asked for before it had loaded goes on screen now. ShowBannerView left
                // only `requested` set, so this is where its "shown" notification comes from.
                if (m_banner.requested && !m_banner.shown) {
                    m_banner.shown = true;
                    bannerShown = true;
                }
            }
        }
    }
    if (!loaded) {
        DeliverFailedToLoad(adType);
        return;
    }
    // The listener hears "loaded" before "shown", both from this one task.
    DeliverLoaded(adType);
    if (bannerShown) DeliverBanner([](IBannerAdListener& l) { l.onBannerShown(); });
}

// False while the same type is on screen too, because Show empties the slot.
bool LocalAdNetwork::IsLoaded(int adType) {
    std::lock_guard lock(m_mutex);
    if (!m_config.initialized || !AdTypesContain(m_config.adTypes, adType)) return false;
    const Slot* slot = SlotFor(adType);
    return slot && slot->loaded;
}

// [Full-screen adverts] -------------------------------------------------------------------------

bool LocalAdNetwork::Show(int adType) { return Show(adType, {}); }

bool LocalAdNetwork::Show(int adType, std::string_view placement) {
    std::lock_guard lock(m_mutex);
    if (adType != AdType::Interstitial && adType != AdType::RewardedVideo) return false;
    if (!m_config.initialized || !AdTypesContain(m_config.adTypes, adType)) return false;
    Slot* slot = SlotFor(adType);
    // One full-screen advert at a time, whatever its type: a rewarded video that has played but
    // still waits for its close button also blocks an interstitial.
    if (!slot->loaded || m_show) return false;
    // A load is good for one show; the slot stays empty until the next load ends.
    slot->loaded = false;
    // The call still returns true, as the failure arrives later through the listener. Nothing went
    // on screen, so m_show stays empty and the next load starts at once.
    if (m_settings.mode == LocalAdMode::Fail) {
        ScheduleLocked({}, [this, adType] { DeliverShowFailed(adType); });
        StartLoadLocked(adType, m_settings.loadDelay);
        return true;
    }
    ShowState show;
    show.id = m_nextShowId++;
    show.adType = adType;
    show.placement = std::string(placement);
    show.endsAt = NowLocked() + m_settings.showDuration;
    const uint64_t id = show.id;
    m_show = std::move(show);
    // Queued ahead of the end task, so "shown" precedes "finished" and "closed" even when
    // showDuration is zero.
    ScheduleLocked({}, [this, adType] { DeliverShown(adType); });
    ScheduleLocked(m_settings.showDuration, [this, id] { ShowEnded(id); });
    return true;
}

// Queued by Show for the moment the time is up. For a rewarded video, Fill with closeWhenPlayed
// sends finished and then closed(true); without closeWhenPlayed it sends finished now, and
// closed(true) follows from CloseCurrentShow; Skip sends just closed(false).
void LocalAdNetwork::ShowEnded(uint64_t showId) {
    int adType = 0;
    bool finishedNow = false; // ran to its end: rewarded videos send "finished"
    bool closeNow = false;
    {
        std::lock_guard lock(m_mutex);
        // Closing by hand leaves this task in the list. If show 1 is closed and show 2 starts
        // before show 1's time is up, the old task carries id 1, finds id 2 and leaves the new
        // show running.
        if (!m_show || m_show->id != showId) return; // closed by hand before its end
        adType = m_show->adType;
        if (m_settings.mode == LocalAdMode::Skip) {
            closeNow = true;
        } else {
            finishedNow = true;
            closeNow = m_settings.closeWhenPlayed;
        }
        if (closeNow) {
            // The show is cleared before the listener runs, so m_show no longer blocks a Show of
            // another loaded type made from inside "closed".
            m_show.reset();
            StartLoadLocked(adType, m_settings.loadDelay);
        } else {
            m_show->played = true;
        }
    }
    if (finishedNow && adType == AdType::RewardedVideo) {
        const double amount = m_settings.rewardAmount;
        const std::string name = m_settings.rewardName;
        DeliverRewarded([&](IRewardedVideoAdListener& l) { l.onRewardedVideoFinished(amount, name); });
    }
    if (closeNow) DeliverClosed(adType, finishedNow);
}

// The state changes at once, but "closed" is queued for the delivering thread; with the simulated
// clock it waits for the next AdvanceClock.
bool LocalAdNetwork::CloseCurrentShow() {
    std::lock_guard lock(m_mutex);
    if (!m_show) return false;
    const int adType = m_show->adType;
    const bool finished = m_show->played;
    m_show.reset();
    StartLoadLocked(adType, m_settings.loadDelay);
    ScheduleLocked({}, [this, adType, finished] { DeliverClosed(adType, finished); });
    return true;
}

// A click leaves the show on screen and its end time as it was.
bool LocalAdNetwork::ClickCurrentShow() {
    std::lock_guard lock(m_mutex);
    if (!m_show) return false;
    const int adType = m_show->adType;
    ScheduleLocked({}, [this, adType] { DeliverClicked(adType); });
    return true;
}

std::optional<LocalAdShow> LocalAdNetwork::CurrentShow() const {
    std::lock_guard lock(m_mutex);
    if (!m_show) return std::nullopt;
    LocalAdShow show;
    show.adType = m_show->adType;
    show.placement = m_show->placement;
    show.played = m_show->played;
    if (!show.played) {
        // Rounded up, so 0.3 ms left reads as 1 ms and the countdown does not reach zero early.
        // The clamp below covers an end time that has passed before the end task has run.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(m_show->endsAt - NowLocked());
        show.remaining = std::max(left, std::chrono::milliseconds{0});
    }
    return show;
}

// [Banner view] ---------------------------------------------------------------------------------

bool LocalAdNetwork::ShowBannerView(int yPosition, int xAlignment, std::string_view placement) {
    std::lock_guard lock(m_mutex);
    if (!m_config.initialized || !AdTypesContain(m_config.adTypes, AdType::BannerView)) return false;
    // Calling again while the banner is on screen moves it and changes its placement without a
    // second "shown" notification.
    m_banner.requested = true;
    m_banner.yPosition = yPosition;
    m_banner.xAlignment = xAlignment;
    m_banner.placement = std::string(placement);
    // Not loaded yet: it appears when it loads.
    if (m_bannerSlot.loaded && !m_banner.shown) {
        m_banner.shown = true;
        ScheduleLocked({}, [this] { DeliverBanner([](IBannerAdListener& l) { l.onBannerShown(); }); });
    }
    return true;
}

void LocalAdNetwork::HideBannerView() {
    std::lock_guard lock(m_mutex);
    // The slot stays loaded, so the next ShowBannerView brings the banner back without a new load.
    m_banner.requested = false;
    m_banner.shown = false;
}

bool LocalAdNetwork::ClickBanner() {
    std::lock_guard lock(m_mutex);
    if (!m_banner.shown) return false;
    ScheduleLocked({}, [this] { DeliverBanner([](IBannerAdListener& l) { l.onBannerClicked(); }); });
    return true;
}

LocalBannerState LocalAdNetwork::Banner() const {
    std::lock_guard lock(m_mutex);
    return m_banner;
}

LocalAdConfiguration LocalAdNetwork::Configuration() const {
    std::lock_guard lock(m_mutex);
    return m_config;
}

// [Delivery] ------------------------------------------------------------------------------------

void LocalAdNetwork::DeliverBanner(const std::function<void(IBannerAdListener&)>& call) {
    // Lock order: a listener may take m_mutex while m_listenerMutex is held here, so nothing may
    // take m_listenerMutex while holding m_mutex. With no listener set, the notification is
    // dropped.
    std::lock_guard lock(m_listenerMutex);
    if (m_bannerListener) call(*m_bannerListener);
}

void LocalAdNetwork::DeliverInterstitial(const std::function<void(IInterstitialAdListener&)>& call) {
    std::lock_guard lock(m_listenerMutex);
    if (m_interstitialListener) call(*m_interstitialListener);
}

void LocalAdNetwork::DeliverRewarded(const std::function<void(IRewardedVideoAdListener&)>& call) {
    std::lock_guard lock(m_listenerMutex);
    if (m_rewardedListener) call(*m_rewardedListener);
}

void LocalAdNetwork::DeliverLoaded(int adType) {
    switch (adType) {
    case AdType::BannerView: {
        // Read without m_mutex, which is sound because among the settings only the mode changes
        // after construction.
        const int height = m_settings.bannerHeight;
        DeliverBanner([height](IBannerAdListener& l) { l.onBannerLoaded(height, false); });
        break;
    }
    case AdType::Interstitial: DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialLoaded(false); }); break;
    case AdType::RewardedVideo: DeliverRewarded([](IRewardedVideoAdListener& l) { l.onRewardedVideoLoaded(false); }); break;
    }
}

void LocalAdNetwork::DeliverFailedToLoad(int adType) {
    switch (adType) {
    case AdType::BannerView: DeliverBanner([](IBannerAdListener& l) { l.onBannerFailedToLoad(); }); break;
    case AdType::Interstitial: DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialFailedToLoad(); }); break;
    case AdType::RewardedVideo: DeliverRewarded([](IRewardedVideoAdListener& l) { l.onRewardedVideoFailedToLoad(); }); break;
    }
}

void LocalAdNetwork::DeliverShowFailed(int adType) {
    // The two-way choice here and in the functions below relies on Show, which lets through
    // interstitials and rewarded videos only.
    if (adType == AdType::Interstitial)
        DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialShowFailed(); });
    else
        DeliverRewarded([](IRewardedVideoAdListener& l) { l.onRewardedVideoShowFailed(); });
}

void LocalAdNetwork::DeliverShown(int adType) {
    if (adType == AdType::Interstitial)
        DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialShown(); });
    else
        DeliverRewarded([](IRewardedVideoAdListener& l) { l.onRewardedVideoShown(); });
}

void LocalAdNetwork::DeliverClosed(int adType, bool isFinished) {
    if (adType == AdType::Interstitial)
        DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialClosed(); });
    else
        DeliverRewarded([isFinished](IRewardedVideoAdListener& l) { l.onRewardedVideoClosed(isFinished); });
}

void LocalAdNetwork::DeliverClicked(int adType) {
    if (adType == AdType::Interstitial)
        DeliverInterstitial([](IInterstitialAdListener& l) { l.onInterstitialClicked(); });
    else
        DeliverRewarded([](IRewardedVideoAdListener& l) { l.onRewardedVideoClicked(); });
}

// The map is sorted by due time, so if its first task is not due, none is. The task is moved out
// before the erase so that it can run after the lock is released.
bool LocalAdNetwork::TakeDueLocked(Task& task) {
    if (m_tasks.empty()) return false;
    auto first = m_tasks.begin();
    if (first->first.first > NowLocked()) return false;
    task = std::move(first->second);
    m_tasks.erase(first);
    return true;
}

// An exception that left the worker thread would end the whole program, so it stops here and the
// next task still runs.
void LocalAdNetwork::RunTask(Task& task) {
    try {
        task();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("{}: a listener failed: {}", m_settings.sdkName, e.what()));
    } catch (...) {
        Log::Error(fmt::format("{}: a listener failed", m_settings.sdkName));
    }
}

void LocalAdNetwork::AdvanceClock(std::chrono::nanoseconds by) {
    std::unique_lock lock(m_mutex);
    if (!m_settings.simulatedClock) {
        if (!m_advanceWarned) Log::Warning(fmt::format("{}: runs on real time; AdvanceClock ignored", m_settings.sdkName));
        m_advanceWarned = true;
        return;
    }
    // A negative step counts as zero: the clock does not go back, but tasks already due are still
    // delivered.
    const Clock::time_point target = m_simulatedNow + std::chrono::duration_cast<Clock::duration>(std::max(by, std::chrono::nanoseconds{0}));
    // The caller is the delivering thread while it runs the due tasks: a listener's setter call
    // must not wait for the listener lock it already holds.
    m_workerId.store(std::this_thread::get_id());
    // The clock stops at each task's time while it runs, so what a task schedules counts from then.
    while (!m_stopping && !m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        // With NoFill and the default delays, one step of 31 s from initialisation runs the first
        // attempt at 1 s, which schedules the retry for 31 s; that is within the target, so it
        // runs in this call too.
        m_simulatedNow = std::max(m_simulatedNow, m_tasks.begin()->first.first);
        Task task;
        if (!TakeDueLocked(task)) break;
        lock.unlock();
        RunTask(task);
        lock.lock();
    }
    m_simulatedNow = target;
    // From here the caller is an ordinary thread again, and its listener setters must take the
    // lock.
    m_workerId.store(std::thread::id{});
}

void LocalAdNetwork::WorkerLoop() {
    // Set before any task can run, so that OnWorkerThread is right from the first listener call.
    m_workerId.store(std::this_thread::get_id());
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_tasks.empty()) {
            // The loop tests everything again after each wake-up, so a spurious one does no harm.
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_tasks.begin()->first.first;
        Task task;
        if (!TakeDueLocked(task)) {
            // A task scheduled meanwhile with an earlier time wakes the worker through m_wake, and
            // the next pass looks at the new first task.
            m_wake.wait_until(lock, due);
            continue;
        }
        // Released while the task runs: the tasks lock m_mutex themselves, and listeners may call
        // public methods that do.
        lock.unlock();
        RunTask(task);
        lock.lock();
    }
}

} // namespace engine
