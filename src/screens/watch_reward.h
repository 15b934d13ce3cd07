#pragma once
// The in-level windows that trade a rewarded video for a benefit: the watch-reward window (one charge
// of the monster's special ability) and, built on it, the revive window offered when the player's
// monster dies.
//
// Both close through one path, run every frame while they are enabled: a window asked to close hides,
// resets its panels and hits the player's body for nothing with "EndGameTriggerOnRevive", which ends
// the level when the body is still dead and is only a hit sound otherwise.
//
// Videos: each window pays only for the video it asked for (its request token), at most once per
// request. The finished notice pays; a closed notice that says the video ran to its end pays too when
// no finished notice came first, so either order of the two notices pays exactly once.
#include <cstdint>

#include "core/base_window.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

struct RewardedVideoRequest;

class UIWindowWatchReward : public UIBaseWindow {
public:
    static constexpr float continueDelaySec = 0.5f; // game seconds before continueUI shows
    static constexpr const char* kPlacement = "firebreath";

    engine::Ref<engine::GameObject> askUI;      // the offer panel
    engine::Ref<engine::GameObject> continueUI; // shown a moment after a reward was paid

    // Offer shown, continue panel hidden, no wait running, no close asked for.
    void InitUI();
    void OnWatchClick();
    void OnContinue();
    void OnRewardedVideoClosed(bool isFinished);
    void OnRewardedVideoFinished();
    // Pays the benefit: here one charge of the current monster's special ability, saved.
    virtual void Reward();

    bool shouldHideRequested() const { return shouldHide; }
    float continueDelayLeft() const { return continueDelay; }

protected:
    // Enabled: listens to the ad manager's two notices (until disabled).
    void OnEnable() override;
    void OnDisable() override;
    // First frame (the first time the window is shown): InitUI.
    void Start() override;
    // Every frame, also while the clock is stopped: the shared closing path.
    void Update() override;

    // Shows a loaded rewarded video for `placement` as this window's request.
    void ShowVideo(const char* placement);

    bool shouldHide = false;
    float continueDelay = 0.0f;

private:
    void OnVideoClosed(bool isFinished, const RewardedVideoRequest& request);
    void OnVideoFinished(const RewardedVideoRequest& request);
    // Pays for this window's request once: true when it paid now.
    bool PayOnce();

    uint64_t m_videoToken = 0; // the video this window asked for; 0: none
    uint64_t m_paidToken = 0;  // the request already paid
    engine::Connection m_videoClosed;
    engine::Connection m_videoFinished;
};

class UIIngameRevive : public UIWindowWatchReward {
public:
    static constexpr const char* freeRevivesFormat = "{0}";
    static constexpr const char* kPlacement = "revive";
    static constexpr int kInitialTimeToClose = 5;
    static constexpr int kVideoExtraSeconds = 60;

    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::Button> continueButton; // the free revive
    engine::Ref<engine::Button> rewardedButton; // the revive for a video
    engine::Ref<engine::Text> loadingAdsText;
    engine::Ref<engine::Text> revivesRemainingText;

    void OnReviveClick();
    void OnRewardedClick();
    void OnClose() { shouldHide = true; }
    void DoNotRevive() { shouldHide = true; }
    // The player's body back at half its maximum health; the window then closes.
    void Revive();
    void OnTimerTick();
    void Reward() override;

    int timeToClose() const { return m_timeToClose; }

protected:
    // First frame (the first time the window is shown): the offer for the revives owned and the
    // video loaded, then the countdown.
    void Start() override;

private:
    // Counts timeToClose down in real time, one step a second, and asks to close at 0.
    engine::Sequence Countdown();

    int m_timeToClose = kInitialTimeToClose;
};
