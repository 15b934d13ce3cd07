#pragma once
// AdManager: the single point through which the game talks to the ad SDK, on the persistent
// game-manager object. It initialises the SDK one second after start-up, serves banners and
// interstitials when `is_ads`, rewarded videos always, holds the level (`adVideoInProgress`) while
// a full-screen advert is on screen, and hands the outcome of a rewarded video to its subscribers.
//
// Threads: the SDK calls the listener operations below on a thread of its own. Each one only
// posts its handling to the main-thread queue of GameServices; the handling (log line, pause
// flag, subscriber lists, analytics) runs at the start of the next frame on the main thread.
// Subscribers are therefore always called on the main thread.
//
// Rewarded videos and rewards: ShowRewardedVideo gives each request a token. Both notification
// lists pass the request (token and placement) the outcome belongs to; a subscriber pays or
// reacts only when the request is its own (RewardedVideoRequest::IsFor). A request ends exactly
// once: with "closed" from the SDK, or as closed early (false) when the show fails or when no
// "closed" arrives within `rewardedVideoTimeout` seconds of real time after the request or its
// "shown". The deadline releases the level (`adVideoInProgress`) and the waiting windows; it never
// costs the payment: a "finished" is paid, once per request, to the request waiting for it or,
// when none is waiting, to the most recently ended one if it arrives within
// `rewardedFinishedGrace` seconds of real time after that end (SDKs may send "finished" after
// "closed"; a paused video may finish after the deadline). Other late outcomes are logged and go
// to nobody; a late "shown" holds the level only until the same deadline.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/class_instance.h"
#include "core/core_seams.h"
#include "platform/scene/event.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/services/ad_sdk.h"
#include "platform/time/sequence.h"

namespace engine {
class MainThreadQueue;
}

// The rewarded video an outcome belongs to.
struct RewardedVideoRequest {
    uint64_t token = 0;    // from ShowRewardedVideo; never 0 for a real request
    std::string placement; // "level_end_x2", "lootbox", "revive", "firebreath"

    bool IsFor(uint64_t myToken) const { return token != 0 && token == myToken; }
    bool IsFor(std::string_view myPlacement) const { return token != 0 && placement == myPlacement; }
};

class AdManager final : public engine::Behaviour,
                        public engine::IAdListener,
                        public IAdEngineInfo,
                        public ClassInstance<AdManager> {
public:
    static constexpr const char* kInstanceName = "AdManager";
    static constexpr const char* kPluginVersion = "2.12.0-Beta";

    bool is_ads = true;                    // banners and interstitials are served
    float interstitialOnLevelLost = 0.75f; // chance of an interstitial after a lost level, 0..1
    float interstitialOnLevelWon = 1.0f;   // ... after a won level
    float rewardedVideoTimeout = 180.0f;   // real seconds a shown video may take to close
    // Real seconds after a request ended (closed, or released by the deadline) in which its
    // "finished" is still paid. A rewarded video runs about 30 s at most, so a video resumed when the
    // deadline released it still finishes within this.
    float rewardedFinishedGrace = 30.0f;

    // Subscribers add themselves while enabled and keep the Connection; it unsubscribes them. The
    // lists are kept per world.
    //   m_closed = AdManager::onRewardedVideoClosedCallback().Subscribe(
    //       [this](bool isFinished, const RewardedVideoRequest& r) { if (r.IsFor(m_token)) ...; });
    static engine::Event<bool, const RewardedVideoRequest&>& onRewardedVideoClosedCallback();
    static engine::Event<const RewardedVideoRequest&>& onRewardedVideoFinishedCallback();

    void Init();

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial(const std::string& placement);
    bool IsRewardedVideoLoaded();
    // Reports the start to analytics and shows a loaded rewarded video. Returns the request's
    // token, or 0 when no video was loaded (nothing happens; callers check IsRewardedVideoLoaded).
    uint64_t ShowRewardedVideo(const std::string& placement);
    void PauseOnVideo(bool isPause);
    // "<SDK name>_2.12.0-Beta", sent with the level events as "ad_engine".
    static std::string GetVersionString();
    std::string AdEngineVersion() const override { return GetVersionString(); }

    // The rewarded video being waited for, if any.
    const std::optional<RewardedVideoRequest>& pendingRewardedVideo() const { return m_pendingRequest; }
    bool sdkInitialized() const { return m_sdkInitialized; }
    // The set-up stopped at the API-level check: no SDK in this run.
    bool sdkBlocked() const { return m_sdkBlocked; }

    // The Android API level in an operating-system description: the 3 characters after its first
    // "-" read as a decimal number (surrounding spaces allowed); nullopt when there is none. The
    // set-up asks only of an Android description (IsAndroidDescription).
    static std::optional<int> ParseApiLevel(std::string_view osDescription);
    static bool IsApiLevelTooLow(int apiLevel) { return apiLevel >= 11 && apiLevel <= 16; }
    // Where the set-up reads the operating-system description (per world; tests replace it; empty:
    // the system's).
    static std::function<std::string()>& osDescriptionSource();

    // --- SDK listener (any thread; see the file comment). ---
    void onBannerLoaded(int height, bool precache) override;
    void onBannerFailedToLoad() override;
    void onBannerShown() override;
    void onBannerClicked() override;
    void onBannerExpired() override;
    void onInterstitialLoaded(bool isPrecache) override;
    void onInterstitialFailedToLoad() override;
    void onInterstitialShowFailed() override;
    void onInterstitialShown() override;
    void onInterstitialClosed() override;
    void onInterstitialClicked() override;
    void onInterstitialExpired() override;
    void onRewardedVideoLoaded(bool isPrecache) override;
    void onRewardedVideoFailedToLoad() override;
    void onRewardedVideoShowFailed() override;
    void onRewardedVideoShown() override;
    void onRewardedVideoFinished(double amount, std::string name) override;
    void onRewardedVideoClosed(bool isFinished) override;
    void onRewardedVideoExpired() override;
    void onRewardedVideoClicked() override;

protected:
    // Creation: the first manager becomes the instance and runs Init; a later one destroys its object.
    void Awake() override;
    // Enabled: the set-up routine starts (again, if a disable stopped it before it finished).
    void OnEnable() override;
    void OnDisable() override;
    // Every frame (also while game time is stopped): the rewarded-video deadline.
    void Update() override;
    // Removal: the SDK stops calling this manager.
    void OnDestroy() override;

private:
    engine::Sequence SetupRoutine();
    void ConfigureAndInitializeSdk(engine::IAdSdk& sdk);
    engine::IAdSdk* Sdk() const;
    std::string SdkName() const;
    // Runs `handle` on the main thread at the start of the next frame (through the queue; without
    // one, at once when called on the main thread and dropped with a warning otherwise).
    void OnMainThread(std::function<void(AdManager&)> handle);

    void HandleRewardedShowFailed();
    void HandleRewardedShown();
    void HandleRewardedFinished(double amount, const std::string& name);
    void HandleRewardedClosed(bool isFinished);
    // Ends the pending request as closed early: the level goes on, the waiting windows are told.
    void ReleasePendingAsClosedEarly(std::string_view reason);

    engine::Ref<AdManager> m_self;
    engine::Connection m_levelLoads; // hides the banner when a scene load starts
    engine::MainThreadQueue* m_queue = nullptr;
    std::thread::id m_mainThread;
    engine::IAdSdk* m_listeningSdk = nullptr;
    bool m_setupPending = false; // the set-up has not passed its first wait yet
    bool m_setupRunning = false;
    bool m_sdkInitialized = false;
    bool m_sdkBlocked = false;

    // Ends the pending request: it becomes the most recently ended one, payable for the grace period.
    RewardedVideoRequest EndPendingRequest();

    std::optional<RewardedVideoRequest> m_pendingRequest;
    bool m_pendingPaid = false;
    std::optional<RewardedVideoRequest> m_endedRequest; // the most recently ended request
    bool m_endedPaid = false;
    double m_endedAt = 0.0; // real time since the world began
    bool m_rewardedOnScreen = false; // "shown" came, no "finished" or "closed" yet: the level is held
    double m_pendingDeadline = 0.0;  // real time since the world began
    uint64_t m_nextToken = 1;
};
