#include "screens/open_lootbox.h"

#include <fmt/format.h>

#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "core/upgrades.h"
#include "platform/log/log.h"
#include "platform/ui/text_format.h"
#include "screens/reward_window_links.h"
#include "services/ad_manager.h"
#include "services/game_analytics.h"

// ---- LootboxUIEntity ----

void UIIngameOpenLootbox::LootboxUIEntity::ResolveText() {
    engine::GameObject* row = ui.get();
    text = engine::Ref<engine::Text>(row ? row->GetComponentInChildren<engine::Text>(true) : nullptr);
}

void UIIngameOpenLootbox::LootboxUIEntity::SetCount(int c, int maxCount) {
    count = c;
    engine::Text* label = text.get();
    if (!label) return;
    label->text = (maxCount == INT_MAX || maxCount == c) ? std::to_string(c) : engine::FormatComposite("{0}-{1}", c, maxCount);
}

// ---- UIIngameOpenLootbox ----

int UIIngameOpenLootbox::RewardAmount(BonusType type, int drawn) {
    if (type != BonusType::Radiation) return drawn;
    return drawn - drawn % kRadiationStep + kRadiationStep;
}

bool UIIngameOpenLootbox::CanPay(BonusType type) {
    if (type != BonusType::Heart) return true;
    // A heart heals the monster in play; over the level-end window, or without a living monster,
    // there is nothing to heal, so the row is not offered.
    const IRewardWindowHost* host = RewardWindowHost();
    const IMonsterBodyStatus* body = PlayerBodyStatus();
    return host && !host->IsLevelEndShown() && body && body->BodyStatus().hpAmount > 0.0f && PlayerBodyControl();
}

void UIIngameOpenLootbox::OnEnable() {
    m_videoClosed = AdManager::onRewardedVideoClosedCallback().Subscribe(
        [this](bool isFinished, const RewardedVideoRequest& request) {
            if (!request.IsFor(m_videoToken)) return;
            m_videoToken = 0; // the request has ended
            OnRewardedVideoClosed(isFinished);
        });
    ResetUI();
    for (LootboxUIEntity& row : rewardUI) {
        row.ResolveText();
        const LootboxItem* entry = lootbox ? lootbox->GetItem(row.bonusType) : nullptr;
        if (entry && !CanPay(row.bonusType)) entry = nullptr;
        if (!entry) {
            row.item.reset();
            row.count = 0;
            engine::SetActiveIfPresent(row.ui.get(), false);
            continue;
        }
        row.item = *entry;
        engine::SetActiveIfPresent(row.ui.get(), true);
        row.SetCount(RewardAmount(row.bonusType, entry->DrawCount()), INT_MAX);
    }
}

void UIIngameOpenLootbox::OnDisable() { m_videoClosed.Reset(); }

void UIIngameOpenLootbox::ResetUI() {
    displayCollectUI = lootbox && lootbox->lootboxType == LootboxType::CollectOnly;
    shouldHide = false;
    m_videoToken = 0;
    engine::SetActiveIfPresent(askUI.get(), true);
    engine::SetActiveIfPresent(continueUI.get(), false);
    engine::SetActiveIfPresent(askWatchUI.get(), !displayCollectUI);
    engine::SetActiveIfPresent(askCollectUI.get(), displayCollectUI);
}

void UIIngameOpenLootbox::Update() {
    if (shouldHide) {
        Hide();
        return;
    }
    engine::GameObject* collect = askCollectUI.get();
    if (displayCollectUI && collect && !collect->activeSelf()) {
        engine::SetActiveIfPresent(askWatchUI.get(), false);
        collect->SetActive(true);
    }
}

void UIIngameOpenLootbox::OnRewardedClick() {
    GameAnalytics::OnEvent("rewarded_lootbox_clicked");
    AdManager* ads = AdManager::InstanceOrNull();
    if (ads && ads->IsRewardedVideoLoaded()) {
        GameAnalytics::OnEvent("rewarded_lootbox_displayed");
        m_videoToken = ads->ShowRewardedVideo(kPlacement);
        return;
    }
    Hide();
    GameAnalytics::OnEvent("rewarded_lootbox_not_loaded");
    IRewardWindowHost* host = RewardWindowHost();
    if (host) host->ShowNoVideoWindow();
    engine::Log::Warning("Video not loaded");
    // The box stays the player's: the HUD offers it again.
    if (host) host->SetLootboxOfferShown(true);
}

void UIIngameOpenLootbox::OnRewardedVideoClosed(bool isFinished) {
    if (isFinished) displayCollectUI = true;
    else shouldHide = true;
}

void UIIngameOpenLootbox::OnCollect() {
    // Only an opened box pays: a collect-only one, or one whose video ran to its end.
    if (!displayCollectUI) {
        engine::Log::Warning("Lootbox not opened yet; nothing collected");
        return;
    }
    ApplyRewards();
    UpdateUI();
    lootbox.reset(); // paid once; a later opening shows an empty box
    Hide();
}

void UIIngameOpenLootbox::OnClose() { Hide(); }

void UIIngameOpenLootbox::ApplyRewards() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    for (const LootboxUIEntity& row : rewardUI) {
        const engine::GameObject* shown = row.ui.get();
        if (!row.item || !shown || !shown->activeSelf()) continue;
        switch (row.item->bonusType) {
        case BonusType::Radiation: data->coinCount = SaturatingAdd(data->coinCount, row.count); break;
        case BonusType::Rage: data->rageCount = SaturatingAdd(data->rageCount, row.count); break;
        case BonusType::SpecialAbility:
            data->SetSpecialAbilityCount(SaturatingAdd(data->SpecialAbilityCount(), row.count));
            break;
        case BonusType::Revive: data->reviveCount = SaturatingAdd(data->reviveCount, row.count); break;
        case BonusType::Heart: {
            const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
            const IMonsterBodyStatus* status = PlayerBodyStatus();
            IMonsterBodyControl* body = PlayerBodyControl();
            if (upgrades && status && body)
                body->SetHealth(status->BodyStatus().hpAmount + static_cast<float>(row.count) *
                                    upgrades->GetUpgradeValue(UpgradeType::MonsterHpRefill) / upgrades->HealthScale(),
                                false);
            break;
        }
        default: engine::Log::Warning("Unsupported bonus reward"); break;
        }
        data->Save();
    }
}

void UIIngameOpenLootbox::UpdateUI() {
    IRewardWindowHost* host = RewardWindowHost();
    for (const LootboxUIEntity& row : rewardUI) {
        const engine::GameObject* shown = row.ui.get();
        if (!row.item || !shown || !shown->activeSelf()) continue;
        switch (row.item->bonusType) {
        case BonusType::Radiation: if (host) host->UpdateCoins(); break;
        case BonusType::Rage: if (host) host->UpdateRageButton(); break;
        case BonusType::SpecialAbility: if (host) host->UpdateSpecialAbilityButton(); break;
        case BonusType::Heart: if (host) host->UpdateHP(); break;
        case BonusType::Revive: break;
        default: engine::Log::Warning("Unsupported bonus reward"); break;
        }
    }
}
