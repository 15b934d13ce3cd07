/*
 * Starts the ad SDK after a short wait, asks it for adverts and turns its notices into calls to
 * subscribers, analytics reports and the level's pause flag. A notice passes from an SDK thread
 * through OnMainThread to a handler on the main thread, which matches a rewarded video's outcome
 * to the pending request or the last ended one. Those two records, each with a paid flag, decide
 * who is told and whether a finish counts. Awake must store the handle, thread id and queue before
 * the listeners are registered, because notices rely on them.
 */
#include "services/ad_manager.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "core/core_events.h"
#include "core/game_manager.h"
#include "core/remote_settings.h"
#include "platform/app/build_info.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/services/main_thread_queue.h"
#include "platform/time/time.h"
#include "services/game_analytics.h"
#include "services/game_services.h"
#include "services/os_description.h"
#include "services/services_settings.h"

namespace {
// fmt would print a bool in lower case; the log lines use the capitalised words.
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
} // namespace

// ---------------------------------------------------------------------------------------------
// Instance and start-up

namespace {
// State behind the static accessors, kept outside the manager so that a window can subscribe
// whether or not a manager exists yet.
struct AdRun {
    engine::Event<bool, const RewardedVideoRequest&> onRewardedVideoClosed;
    engine::Event<const RewardedVideoRequest&> onRewardedVideoFinished;
    std::function<std::string()> osDescriptionSource;
};
AdRun& Run() { return engine::CurrentContext<AdRun>(); }
} // namespace

engine::Event<bool, const RewardedVideoRequest&>& AdManager::onRewardedVideoClosedCallback() {
    return Run().onRewardedVideoClosed;
}
engine::Event<const RewardedVideoRequest&>& AdManager::onRewardedVideoFinishedCallback() {
    return Run().onRewardedVideoFinished;
}
std::function<std::string()>& AdManager::osDescriptionSource() { return Run().osDescriptionSource; }

void AdManager::Awake() {
    // A duplicate leaves here with m_setupPending still false, so an OnEnable on it starts no
    // set-up.
    if (!ClaimInstance()) return;
    m_self = engine::Ref<AdManager>(this);
    m_levelLoads = CoreEvents::Current().onLevelLoadStarted.Subscribe([this] { HideBanner(); });
    m_mainThread = std::this_thread::get_id();
    // The queue stays null when the services do not exist yet; ConfigureAndInitializeSdk asks for
    // it again.
    if (GameServices* services = GameServices::Find()) m_queue = &services->mainThreadQueue();
    Init();
}

// Can be called again: the set-up becomes pending only while the SDK is neither initialised nor
// blocked, so a run that found no SDK can be retried this way.
void AdManager::Init() {
    is_ads = true;
    engine::Log::Info(fmt::format("is_ads == {}", TrueFalse(is_ads)));
    // A timed sequence needs an enabled component: after creation it starts in OnEnable.
    if (!m_sdkInitialized && !m_sdkBlocked) m_setupPending = true;
    // An already enabled component gets no further enable from the engine, so the sequence is
    // started by hand. If the engine's own call follows, m_setupRunning turns it away.
    if (isActiveAndEnabled()) OnEnable();
}

// Pending means the set-up still has to happen, running means a sequence is already waiting; both
// are tested so that two enables in a row start one sequence.
void AdManager::OnEnable() {
    if (!m_setupPending || m_setupRunning) return;
    m_setupRunning = true;
    StartSequence(SetupRoutine());
}

void AdManager::OnDisable() {
    // The set-up sequence stops with the disable; it starts over at the next enable if still pending.
    m_setupRunning = false;
}

// The single wait is the only point where a disable can stop this routine. Both flags are cleared
// right after it, and the rest runs through without suspending, so a later enable does not
// configure the SDK a second time.
engine::Sequence AdManager::SetupRoutine() {
    co_await engine::WaitSeconds{1.0f};
    m_setupPending = false;
    m_setupRunning = false;
    if (RemoteSettings::Current().noAds) is_ads = false;

    const std::function<std::string()>& source = osDescriptionSource();
    const std::string description = source ? source() : OperatingSystemDescription();
    engine::Log::Info(description);
    // Other systems' descriptions are not parsed, since a number after a dash there need not be an
    // API level. An Android description without a readable level is let through to the SDK.
    const std::optional<int> apiLevel = IsAndroidDescription(description) ? ParseApiLevel(description) : std::nullopt;
    if (apiLevel && IsApiLevelTooLow(*apiLevel)) {
        engine::Log::Info(fmt::format("Android API level too low for Ads: {}", *apiLevel));
        m_sdkBlocked = true;
        co_return;
    }

    engine::IAdSdk* sdk = Sdk();
    if (!sdk) {
        engine::Log::Warning("No ad SDK in this run; adverts stay off");
        co_return;
    }
    ConfigureAndInitializeSdk(*sdk);
}

// Listeners and options are set before Initialize, so the first notices already find their
// receiver. m_sdkInitialized is set last and stays false without an app key, which keeps
// interstitials and rewarded videos off.
void AdManager::ConfigureAndInitializeSdk(engine::IAdSdk& sdk) {
    // The queue the listener operations post to; it must be known before the SDK may call them.
    if (GameServices* services = GameServices::Find()) m_queue = &services->mainThreadQueue();
    sdk.SetLogLevel(engine::AdLogLevel::None);
    sdk.SetTesting(engine::kDevelopmentBuild);
    sdk.SetBannerListener(this);
    sdk.SetInterstitialListener(this);
    sdk.SetRewardedVideoListener(this);
    // Remembers which SDK object holds this pointer, so that OnDestroy can detach from it without
    // looking up the services again.
    m_listeningSdk = &sdk;
    sdk.SetLocationPermissionCheck(false);
    sdk.SetExternalStoragePermissionCheck(false);
    sdk.MuteVideosIfCallsMuted(true);
    sdk.SetSmartBanners(true);
    sdk.SetBannerAnimation(false);
    sdk.SetTabletBanners(false);
    sdk.SetBannerBackground(false);
    sdk.SetChildDirectedTreatment(false);

    const std::string appKey = ResolveAdAppKey();
    if (appKey.empty()) return; // logged; every "is loaded" answers no
    // When the remote settings have turned is_ads off, only rewarded videos are requested, since
    // players choose those for a benefit.
    const int adTypes = is_ads ? engine::AdType::Interstitial + engine::AdType::BannerView + engine::AdType::RewardedVideo
                               : engine::AdType::RewardedVideo;
    sdk.Initialize(appKey, adTypes, false);
    m_sdkInitialized = true;
}

// m_listeningSdk is null when the set-up did not reach the listener registration, and then there
// is nothing to detach. It is also set without an app key, so the listeners are removed in that
// case too.
void AdManager::OnDestroy() {
    if (m_listeningSdk) {
        // Once these return no notification is in flight to this manager.
        m_listeningSdk->SetBannerListener(nullptr);
        m_listeningSdk->SetInterstitialListener(nullptr);
        m_listeningSdk->SetRewardedVideoListener(nullptr);
        m_listeningSdk = nullptr;
    }
}

// Takes at most three characters after the first dash, trims them and demands that all the rest is
// a number. For "API-16 (x" the piece is "16 ", which gives 16 and counts as too low; for
// "API-7/x" the piece is "7/x", which gives nullopt.
std::optional<int> AdManager::ParseApiLevel(std::string_view osDescription) {
    const size_t dash = osDescription.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    // A dash at the very end is fine: substr then starts at the string's length and returns an
    // empty view, which is rejected below.
    std::string_view digits = osDescription.substr(dash + 1, 3);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.front()))) digits.remove_prefix(1);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back()))) digits.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

engine::IAdSdk* AdManager::Sdk() const {
    GameServices* services = GameServices::Find();
    return services ? services->adSdk() : nullptr;
}

std::string AdManager::SdkName() const {
    engine::IAdSdk* sdk = Sdk();
    return sdk ? sdk->SdkName() : std::string("None");
}

// Works without a manager instance; with no SDK the name part is "None", so the event field is
// still filled.
std::string AdManager::GetVersionString() {
    GameServices* services = GameServices::Find();
    engine::IAdSdk* sdk = services ? services->adSdk() : nullptr;
    return fmt::format("{}_{}", sdk ? sdk->SdkName() : std::string("None"), kPluginVersion);
}

// ---------------------------------------------------------------------------------------------
// Banners, interstitials, rewarded videos

void AdManager::ShowBanner() {
    engine::Log::Info("Banner: on");
    if (!is_ads || m_sdkBlocked) return;
    if (engine::IAdSdk* sdk = Sdk())
        sdk->ShowBannerView(engine::BannerPosition::Bottom, engine::BannerAlignment::Centre, "banner_view");
}

void AdManager::HideBanner() {
    engine::Log::Info("Banner: off");
    // is_ads is not tested here, so a banner shown while it was on can still be taken down after
    // it went off.
    if (m_sdkBlocked) return;
    if (engine::IAdSdk* sdk = Sdk()) sdk->HideBannerView();
}

// Analytics hears of a start only once an interstitial is known to be loaded. The matching end is
// reported from onInterstitialClosed.
void AdManager::ShowInterstitial(const std::string& placement) {
    if (!is_ads || !m_sdkInitialized) return;
    engine::IAdSdk* sdk = Sdk();
    if (!sdk || !sdk->IsLoaded(engine::AdType::Interstitial)) return;
    GameAnalytics::OnInterstitialStart(placement);
    sdk->Show(engine::AdType::Interstitial);
}

bool AdManager::IsRewardedVideoLoaded() {
    if (!m_sdkInitialized) return false;
    engine::IAdSdk* sdk = Sdk();
    return sdk && sdk->IsLoaded(engine::AdType::RewardedVideo);
}

uint64_t AdManager::ShowRewardedVideo(const std::string& placement) {
    if (!IsRewardedVideoLoaded()) return 0;
    // The token is drawn before the check for a running video, so a refused request also has its
    // own. With token 1 on screen, the newcomer gets 2, and the refusal for 2 is ignored by the
    // window waiting for 1.
    RewardedVideoRequest request{m_nextToken++, placement};
    if (m_pendingRequest) {
        // One video at a time: the newcomer is told at the next frame that it closed unwatched,
        // and the one on screen keeps its outcome.
        engine::Log::Warning(fmt::format("Rewarded video \"{}\" asked for while \"{}\" is on screen; not shown",
                                         placement, m_pendingRequest->placement));
        // Posted rather than raised here because the caller does not know its token until this
        // method returns, and so could not recognise the outcome as its own.
        OnMainThread([request](AdManager&) { onRewardedVideoClosedCallback().Raise(false, request); });
        return request.token;
    }
    GameAnalytics::OnRewardedStart(placement);
    // Recorded before Show, so a notice handled while Show is still running finds its request.
    m_pendingRequest = request;
    m_pendingPaid = false;
    m_pendingDeadline = engine::Time::realtimeSinceStartup() + rewardedVideoTimeout;
    // The placement is for analytics only; the SDK is not told.
    if (!Sdk()->Show(engine::AdType::RewardedVideo)) {
        const uint64_t token = request.token;
        // The token is compared again when this runs: a failure notice from the SDK may have ended
        // the request by then, and a newer request must not be ended in its place.
        OnMainThread([token](AdManager& m) {
            if (m.m_pendingRequest && m.m_pendingRequest->token == token)
                m.ReleasePendingAsClosedEarly("Rewarded video could not be shown");
        });
    }
    return request.token;
}

void AdManager::PauseOnVideo(bool isPause) {
    if (GameManager* gameManager = GameManager::Instance()) gameManager->adVideoInProgress = isPause;
}

void AdManager::Update() {
    // Real time is used so that the deadline passes even while game time stands still. With no
    // request and no video on screen the deadline is stale and is not looked at.
    if ((!m_pendingRequest && !m_rewardedOnScreen) || engine::Time::realtimeSinceStartup() <= m_pendingDeadline) return;
    if (m_pendingRequest)
        ReleasePendingAsClosedEarly(fmt::format("Rewarded video \"{}\" did not close within {} s",
                                                m_pendingRequest->placement, rewardedVideoTimeout));
    else
        ReleasePendingAsClosedEarly(fmt::format("Rewarded video did not close within {} s", rewardedVideoTimeout));
}

// Shared by the deadline, the failure notice and a refused Show. When two of them report the same
// failure, the second finds nothing left to end and returns without telling subscribers again.
void AdManager::ReleasePendingAsClosedEarly(std::string_view reason) {
    if (!m_pendingRequest && !m_rewardedOnScreen) return;
    engine::Log::Warning(fmt::format("{}; treated as closed early (a \"finished\" within {} s still pays)", reason,
                                     rewardedFinishedGrace));
    m_rewardedOnScreen = false;
    PauseOnVideo(false);
    if (!m_pendingRequest) return; // a video nobody waits for any more: only the level is released
    // The request is ended while the arguments are evaluated, before any subscriber runs, so a
    // subscriber may ask for another video straight away.
    onRewardedVideoClosedCallback().Raise(false, EndPendingRequest());
}

// Needs a pending request, which both callers check. The paid flag moves along with it, so a
// finish repeated after the close is not paid again. The previous ended request is overwritten:
// just one can still be paid late.
RewardedVideoRequest AdManager::EndPendingRequest() {
    RewardedVideoRequest request = std::move(*m_pendingRequest);
    m_pendingRequest.reset();
    m_endedRequest = request;
    m_endedPaid = m_pendingPaid;
    m_endedAt = engine::Time::realtimeSinceStartup();
    return request;
}

void AdManager::HandleRewardedShowFailed() {
    engine::Log::Info("Video show failed");
    ReleasePendingAsClosedEarly("Rewarded video show failed");
}

void AdManager::HandleRewardedShown() {
    engine::Log::Info("Rewarded Video shown");
    PauseOnVideo(true);
    // Also when its request has already ended: the level is held only until the deadline.
    m_rewardedOnScreen = true;
    // Counts afresh from the moment the video appears. Asked for at second 100, the deadline is
    // 280; shown at 103, it becomes 283 with the default timeout.
    m_pendingDeadline = engine::Time::realtimeSinceStartup() + rewardedVideoTimeout;
}

// A paid request stays pending until its close arrives. Finished at second 20 and closed at 22, it
// ends with the paid flag set, so another finish at 25 reaches the last branch and pays nothing.
void AdManager::HandleRewardedFinished(double amount, const std::string& name) {
    engine::Log::Info(fmt::format("Rewarded Video finished, amount:{}, name:{}", amount, name));
    PauseOnVideo(false);
    m_rewardedOnScreen = false;
    RewardedVideoRequest request; // copied: a subscriber may start the next video
    if (m_pendingRequest) {
        if (m_pendingPaid) {
            engine::Log::Warning("Rewarded video finished twice; no second reward");
            return;
        }
        m_pendingPaid = true;
        request = *m_pendingRequest;
    } else if (m_endedRequest && !m_endedPaid &&
               engine::Time::realtimeSinceStartup() - m_endedAt <= rewardedFinishedGrace) {
        // Watched to the end, told after "closed" or after the deadline: still the player's reward.
        m_endedPaid = true;
        // With the default grace, a request closed at second 50 is still paid by a finish at 70,
        // but not by one at 81.
        request = *m_endedRequest;
        engine::Log::Info(fmt::format("Rewarded video \"{}\" finished after it ended; paid", request.placement));
    } else {
        engine::Log::Warning("Rewarded video finished with no request waiting for it; no reward");
        return;
    }
    // The paid flag is already set at this point, so another finish handled during this call
    // cannot pay the same request. The analytics end below is reported for paid finishes only, not
    // for videos closed early.
    onRewardedVideoFinishedCallback().Raise(request);
    GameAnalytics::OnRewardedEnd();
}

// isFinished is handed on without marking the request paid. After a close with true, a later
// finish within the grace period is still raised, so a subscriber that pays on both notices must
// remember the token it has paid.
void AdManager::HandleRewardedClosed(bool isFinished) {
    engine::Log::Info(fmt::format("Rewarded Video closed, finished:{}", TrueFalse(isFinished)));
    PauseOnVideo(false);
    m_rewardedOnScreen = false;
    if (!m_pendingRequest) {
        engine::Log::Warning("Rewarded video closed with no request waiting for it; ignored");
        return;
    }
    onRewardedVideoClosedCallback().Raise(isFinished, EndPendingRequest());
}

// ---------------------------------------------------------------------------------------------
// SDK listener: any thread. Only the queue is touched here.

void AdManager::OnMainThread(std::function<void(AdManager&)> handle) {
    // The action carries a handle instead of this, because the manager may be destroyed between
    // posting and running; the action then does nothing.
    engine::Ref<AdManager> self = m_self;
    auto action = [self, handle = std::move(handle)] {
        if (AdManager* manager = self.get()) handle(*manager);
    };
    if (m_queue) {
        m_queue->Post(std::move(action));
    } else if (std::this_thread::get_id() == m_mainThread) {
        action();
    } else {
        engine::Log::Warning("Ad notification from another thread with no main-thread queue; dropped");
    }
}

// Banner notices change no state, yet they are posted as well so that the log lines are written
// from the main thread.
void AdManager::onBannerLoaded(int, bool) { OnMainThread([](AdManager&) { engine::Log::Info("banner loaded"); }); }
void AdManager::onBannerFailedToLoad() { OnMainThread([](AdManager&) { engine::Log::Info("banner failed"); }); }
void AdManager::onBannerShown() { OnMainThread([](AdManager&) { engine::Log::Info("banner opened"); }); }
void AdManager::onBannerClicked() { OnMainThread([](AdManager&) { engine::Log::Info("banner clicked"); }); }
void AdManager::onBannerExpired() { OnMainThread([](AdManager&) { engine::Log::Info("banner expired"); }); }

void AdManager::onInterstitialLoaded(bool) { OnMainThread([](AdManager&) { engine::Log::Info("Interstitial loaded"); }); }
void AdManager::onInterstitialFailedToLoad() {
    OnMainThread([](AdManager&) { engine::Log::Info("Interstitial failed"); });
}
void AdManager::onInterstitialShowFailed() {
    OnMainThread([](AdManager& m) { engine::Log::Info(m.SdkName() + ". Interstitial show failed"); });
}
// The level is held from the shown notice on, not from the request, so a failed show has nothing
// to release.
void AdManager::onInterstitialShown() {
    OnMainThread([](AdManager& m) {
        engine::Log::Info("Interstitial opened");
        m.PauseOnVideo(true);
    });
}
void AdManager::onInterstitialClosed() {
    OnMainThread([](AdManager& m) {
        engine::Log::Info("Interstitial closed");
        m.PauseOnVideo(false);
        GameAnalytics::OnInterstitialEnd();
    });
}
void AdManager::onInterstitialClicked() {
    OnMainThread([](AdManager& m) {
        engine::Log::Info("Interstitial clicked");
        m.PauseOnVideo(false);
    });
}
void AdManager::onInterstitialExpired() {
    OnMainThread([](AdManager& m) { engine::Log::Info(m.SdkName() + ". Interstitial expired"); });
}

// Loaded and failed notices are only logged: IsRewardedVideoLoaded asks the SDK afresh each time,
// so no flag here can go stale.
void AdManager::onRewardedVideoLoaded(bool) { OnMainThread([](AdManager&) { engine::Log::Info("Rewarded Video loaded"); }); }
void AdManager::onRewardedVideoFailedToLoad() {
    OnMainThread([](AdManager&) { engine::Log::Info("Rewarded Video failed to load"); });
}
void AdManager::onRewardedVideoShowFailed() { OnMainThread([](AdManager& m) { m.HandleRewardedShowFailed(); }); }
void AdManager::onRewardedVideoShown() { OnMainThread([](AdManager& m) { m.HandleRewardedShown(); }); }
// The name is taken by value and moved into the action, which must own it until the main thread
// gets to it.
void AdManager::onRewardedVideoFinished(double amount, std::string name) {
    OnMainThread([amount, name = std::move(name)](AdManager& m) { m.HandleRewardedFinished(amount, name); });
}
void AdManager::onRewardedVideoClosed(bool isFinished) {
    OnMainThread([isFinished](AdManager& m) { m.HandleRewardedClosed(isFinished); });
}
// Expiry and clicks leave a pending request alone; its close, a failed show or the deadline ends
// it.
void AdManager::onRewardedVideoExpired() {
    OnMainThread([](AdManager& m) { engine::Log::Info(m.SdkName() + ". Video expired"); });
}
void AdManager::onRewardedVideoClicked() {
    OnMainThread([](AdManager& m) { engine::Log::Info(m.SdkName() + ". Video clicked"); });
}
