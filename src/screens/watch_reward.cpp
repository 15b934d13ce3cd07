/*
 * Runs two offers, an ability charge or a revive for a rewarded video, on one shared request and
 * closing mechanism. A click stores the token of the video shown, the ad manager's notices are
 * matched against it, and PayOnce calls the virtual Reward, which each window fills with its own
 * benefit. Closing after a video, a revive or the countdown only raises shouldHide; Update does
 * the actual work. The revive window adds a real-time countdown that raises the same flag at 0.
 */
#include "screens/watch_reward.h"

#include <algorithm>
#include <string>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/text_format.h"
#include "screens/reward_window_links.h"
#include "services/ad_manager.h"
#include "services/game_analytics.h"
#include "sound/sound_manager.h"

namespace {
constexpr float kTimerDelay = 1.0f; // real seconds between countdown steps

bool VideoLoaded() {
    AdManager* ads = AdManager::InstanceOrNull();
    return ads && ads->IsRewardedVideoLoaded();
}
} // namespace

// ---- UIWindowWatchReward ----

void UIWindowWatchReward::OnEnable() {
    // The two lists are shared by all subscribers, so both handlers compare tokens before acting.
    m_videoClosed = AdManager::onRewardedVideoClosedCallback().Subscribe(
        [this](bool isFinished, const RewardedVideoRequest& request) { OnVideoClosed(isFinished, request); });
    m_videoFinished = AdManager::onRewardedVideoFinishedCallback().Subscribe(
        [this](const RewardedVideoRequest& request) { OnVideoFinished(request); });
}

void UIWindowWatchReward::OnDisable() {
    m_videoClosed.Reset();
    m_videoFinished.Reset();
}

void UIWindowWatchReward::Start() { InitUI(); }

// Leaves the request tokens alone: resetting the panels neither cancels a request nor makes a paid
// one payable again.
void UIWindowWatchReward::InitUI() {
    engine::SetActiveIfPresent(askUI.get(), true);
    engine::SetActiveIfPresent(continueUI.get(), false);
    continueDelay = 0.0f;
    shouldHide = false;
}

void UIWindowWatchReward::Update() {
    if (continueDelay > 0.0f) {
        // Game time: this wait only runs down while the clock runs.
        continueDelay -= engine::Time::deltaTime();
        if (continueDelay < 0.0f) {
            continueDelay = 0.0f;
            engine::SetActiveIfPresent(continueUI.get(), true);
            engine::Log::Info("Activating continue UI");
        }
    }
    if (!shouldHide) return;
    engine::Log::Info("Hiding continue UI for rewarded video");
    Hide();
    // Clears shouldHide, so one request to close gives one hide and one hit. It also zeroes
    // continueDelay: a close that comes while the half second is still running leaves the continue
    // panel hidden.
    InitUI();
    // A living monster only hears the hit; one still at 0 health has used its offer and dies for good.
    if (IMonsterBodyControl* body = PlayerBodyControl()) body->DoDamage(0.0f, "EndGameTriggerOnRevive");
}

void UIWindowWatchReward::ShowVideo(const char* placement) {
    AdManager* ads = AdManager::InstanceOrNull();
    // A new token replaces the previous one, so late notices for an earlier video no longer match
    // this window.
    m_videoToken = ads ? ads->ShowRewardedVideo(placement) : 0;
    engine::SetActiveIfPresent(askUI.get(), false);
    engine::SetActiveIfPresent(continueUI.get(), false);
}

void UIWindowWatchReward::OnWatchClick() {
    GameAnalytics::OnEvent("rewarded_firebreath_button_clicked");
    if (VideoLoaded()) {
        GameAnalytics::OnEvent("rewarded_firebreath_displayed");
        ShowVideo(kPlacement);
        return;
    }
    Hide();
    GameAnalytics::OnEvent("rewarded_firebreath_not_loaded");
    IRewardWindowHost* host = RewardWindowHost();
    if (!host || !host->ShowNoVideoWindow()) engine::Log::Warning("No no-video window in this level");
}

void UIWindowWatchReward::OnContinue() {
    // Releases the level here instead of waiting for the closed notice. The window then hides
    // directly, not through shouldHide, so the player's body takes no hit.
    if (GameManager* game = GameManager::Instance()) game->adVideoInProgress = false;
    Hide();
    InitUI();
}

bool UIWindowWatchReward::PayOnce() {
    if (m_videoToken == 0 || m_paidToken == m_videoToken) return false;
    // Marked before Reward runs, so a second notice for the same token is refused. With token 7,
    // "finished" pays and stores 7; a following "closed" with isFinished true finds 7 already paid
    // and returns false.
    m_paidToken = m_videoToken;
    Reward();
    continueDelay = continueDelaySec;
    return true;
}

void UIWindowWatchReward::OnVideoFinished(const RewardedVideoRequest& request) {
    if (request.IsFor(m_videoToken)) OnRewardedVideoFinished();
}

void UIWindowWatchReward::OnVideoClosed(bool isFinished, const RewardedVideoRequest& request) {
    if (!request.IsFor(m_videoToken)) return;
    // Watched to the end but the finished notice has not come (or will not): pay here.
    if (isFinished) PayOnce();
    m_videoToken = 0; // the request has ended: nothing more is paid for it
    OnRewardedVideoClosed(isFinished);
}

void UIWindowWatchReward::OnRewardedVideoFinished() { PayOnce(); }

// The argument is ignored because an abandoned video closes the window too; only the payment
// depends on watching to the end.
void UIWindowWatchReward::OnRewardedVideoClosed(bool) { shouldHide = true; }

void UIWindowWatchReward::Reward() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    data->SetSpecialAbilityCount(SaturatingAdd(data->SpecialAbilityCount(), 1));
    data->Save();
    if (IRewardWindowHost* host = RewardWindowHost()) host->UpdateSpecialAbilityButton();
}

// ---- UIIngameRevive ----

void UIIngameRevive::Start() {
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const int revives = data ? data->reviveCount : 0;
    engine::Log::Info("Start:Revive count " + std::to_string(revives));
    InitUI();
    if (engine::Text* text = revivesRemainingText.get()) text->text = engine::FormatComposite(freeRevivesFormat, revives);
    // With no revives owned the free button is hidden, which leaves the video or giving up.
    if (engine::Button* button = continueButton.get(); button && revives <= 0) button->gameObject()->SetActive(false);

    const bool loaded = VideoLoaded();
    if (engine::Button* button = rewardedButton.get()) {
        button->interactable = loaded;
        if (!loaded) button->gameObject()->SetActive(false);
    }
    engine::SetActiveIfPresent(loadingAdsText ? loadingAdsText->gameObject() : nullptr, !loaded);
    OnTimerTick();
}

void UIIngameRevive::OnTimerTick() { StartSequence(Countdown()); }

// Starting from 5, the text shows 5, 4, 3, 2, 1 at one-second steps, with a tick on each but the
// first, and the close is asked for one second after the 1. The field is read afresh at every
// step, so time added from outside counts at once.
engine::Sequence UIIngameRevive::Countdown() {
    bool firstTick = true;
    while (true) {
        if (m_timeToClose <= 0) {
            shouldHide = true;
            co_return;
        }
        if (!firstTick)
            if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play("ClockTick");
        firstTick = false;
        if (engine::Text* text = timerText.get()) text->text = std::to_string(m_timeToClose);
        // Lowered right after display, so during the wait the field is one less than the number on
        // screen.
        --m_timeToClose;
        // A video that loaded while the window was open can still be taken. A button hidden at the
        // start stays hidden, as the offer was laid out then.
        if (engine::Button* button = rewardedButton.get(); button && !button->interactable && VideoLoaded()) {
            button->interactable = true;
            engine::SetActiveIfPresent(loadingAdsText ? loadingAdsText->gameObject() : nullptr, false);
        }
        // Real time keeps the countdown going while the game clock is stopped.
        co_await engine::WaitSecondsRealtime{kTimerDelay};
    }
}

void UIIngameRevive::OnReviveClick() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || data->reviveCount <= 0) {
        // The button is hidden without revives; a stray click must not make one up.
        engine::Log::Warning("No revive to use");
        return;
    }
    data->reviveCount = SaturatingAdd(data->reviveCount, -1);
    data->Save();
    engine::Log::Info("Revive count " + std::to_string(data->reviveCount));
    Revive();
}

// Adds the extra time before anything else, so the countdown does not close the window early in
// the video. If the text shows 3, the field holds 2 and becomes 62, which is the next number
// shown.
void UIIngameRevive::OnRewardedClick() {
    // The countdown keeps running in real time while the video plays.
    m_timeToClose += kVideoExtraSeconds;
    if (engine::Button* button = rewardedButton.get()) button->interactable = false;
    GameAnalytics::OnEvent("rewarded_revive_clicked");
    if (VideoLoaded()) {
        GameAnalytics::OnEvent("rewarded_revive_displayed");
        // kPlacement here is this class's "revive", which hides the base's "firebreath"; ShowVideo
        // takes the placement as a parameter because the base's own code would see only its own
        // constant.
        ShowVideo(kPlacement);
        return;
    }
    // With no video to show, the click revives at once; no request is started and no owned revive
    // is spent.
    Revive();
    GameAnalytics::OnEvent("rewarded_revive_not_loaded");
    engine::Log::Warning("Video not loaded");
}

// Reached through the base's PayOnce. The base version is not called, so a revive video gives no
// ability charge, and reviveCount stays as it was.
void UIIngameRevive::Reward() {
    engine::Log::Info("Rewarded revive");
    Revive();
}

void UIIngameRevive::Revive() {
    if (IMonsterBodyControl* body = PlayerBodyControl()) {
        const float hpMax = PlayerBodyStatus()->BodyStatus().hpMax;
        // A maximum of 120 gives 60. The inner std::max keeps the upper bound from dropping below
        // 0, which std::clamp requires; a negative maximum gives 0.
        body->SetHealth(std::clamp(0.5f * hpMax, 0.0f, std::max(hpMax, 0.0f)), true);
    } else {
        engine::Log::Warning("No player's monster to revive");
    }
    // Set even when no body was found, so the window still closes. Health is restored before
    // Update sends its hit, so the revived body survives it.
    shouldHide = true;
}
