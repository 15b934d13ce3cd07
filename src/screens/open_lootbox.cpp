/*
 * Runs the lootbox window from drawing its rewards to paying them out. Enabling the window draws
 * the amounts and closes the chest, so the lootbox must be set before that. A collect-only box
 * opens by itself, another one after its video has finished; the video's callback only sets flags,
 * and Update acts on them. StepOpening then goes through shaking, bursting and showing the rows
 * until the collect button appears. OnCollect pays the rows still active, refreshes the host's
 * counters, drops the box and hides the window.
 */
#include "screens/open_lootbox.h"

#include <fmt/format.h>

#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "core/upgrades.h"
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/time/tween.h"
#include "platform/ui/text_format.h"
#include "screens/reward_window_links.h"
#include "services/ad_manager.h"
#include "services/game_analytics.h"

namespace {

constexpr float kShakeAmplitude = 14.0f; // units at the end of the shake (it grows from 0)
constexpr float kShakeRate = 55.0f;      // radians a second
constexpr float kLidRise = 160.0f;
// The flash grows to this from half its size during the burst.
constexpr float kFlashScale = 3.5f;
constexpr const char* kBurstSound = "RageCollected";
constexpr const char* kRowSound = "CoinCollected";

// A row waiting to pop in: small enough that none of it is drawn (a scale of exactly 0 draws its
// texts at their own size).
constexpr float kHiddenScale = 0.001f;

void SetScale(engine::GameObject* o, float scale) {
    // Callers may pass 0, as CloseChest does and as an easing does at its start; the floor is
    // applied here for all of them.
    scale = std::max(scale, kHiddenScale);
    if (o) o->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
}
void SetAlpha(engine::GameObject* o, float alpha) {
    if (!o) return;
    if (auto* image = o->GetComponent<engine::Image>()) image->color.a = alpha;
}

} // namespace

// ---- LootboxUIEntity ----

void UIIngameOpenLootbox::LootboxUIEntity::ResolveText() {
    engine::GameObject* row = ui.get();
    // Rows may be hidden at this point, so inactive children are searched too. SetCount needs the
    // result to write its label.
    text = engine::Ref<engine::Text>(row ? row->GetComponentInChildren<engine::Text>(true) : nullptr);
}

void UIIngameOpenLootbox::LootboxUIEntity::SetCount(int c, int maxCount) {
    // The count is stored before the label is checked, so a row without a text still pays. It is
    // the lower number that is kept: 5 with a maximum of 10 reads "5-10" and counts as 5. INT_MAX
    // stands for no upper number.
    count = c;
    engine::Text* label = text.get();
    if (!label) return;
    label->text = (maxCount == INT_MAX || maxCount == c) ? std::to_string(c) : engine::FormatComposite("{0}-{1}", c, maxCount);
}

// ---- UIIngameOpenLootbox ----

int UIIngameOpenLootbox::RewardAmount(BonusType type, int drawn) {
    if (type != BonusType::Radiation) return drawn;
    // Moves up to the next multiple of the step, and an exact multiple goes up a full step as
    // well. If the step were 10, 23 would become 30 and 30 would become 40, so a draw of 0 still
    // gives one step.
    return drawn - drawn % kRadiationStep + kRadiationStep;
}

bool UIIngameOpenLootbox::CanPay(BonusType type) {
    if (type != BonusType::Heart) return true;
    // A heart heals the monster in play; over the level-end window, or without a living monster,
    // there is nothing to heal, so the row is not offered.
    const IRewardWindowHost* host = RewardWindowHost();
    const IMonsterBodyStatus* body = PlayerBodyStatus();
    // The control is required as well as the status, because ApplyRewards reads the health from
    // one and sets it through the other.
    return host && !host->IsLevelEndShown() && body && body->BodyStatus().hpAmount > 0.0f && PlayerBodyControl();
}

void UIIngameOpenLootbox::OnEnable() {
    m_videoClosed = AdManager::onRewardedVideoClosedCallback().Subscribe(
        [this](bool isFinished, const RewardedVideoRequest& request) {
            // The callback is shared by all rewarded videos; the token picks out the one this
            // window asked for.
            if (!request.IsFor(m_videoToken)) return;
            m_videoToken = 0; // the request has ended
            OnRewardedVideoClosed(isFinished);
        });
    ResetUI();
    for (LootboxUIEntity& row : rewardUI) {
        row.ResolveText();
        const LootboxItem* entry = lootbox ? lootbox->GetItem(row.bonusType) : nullptr;
        // A reward that can't be paid now is treated as if the box did not hold it.
        if (entry && !CanPay(row.bonusType)) entry = nullptr;
        if (!entry) {
            // Rows keep their values between openings, so an unused one is emptied, or an earlier
            // reward could remain in it.
            row.item.reset();
            row.count = 0;
            engine::SetActiveIfPresent(row.ui.get(), false);
            continue;
        }
        row.item = *entry;
        engine::SetActiveIfPresent(row.ui.get(), true);
        // The amount is drawn once, before any video, and stored in the row; the same number is
        // later shown and paid.
        row.SetCount(RewardAmount(row.bonusType, entry->DrawCount()), INT_MAX);
    }
    CloseChest();
}

void UIIngameOpenLootbox::CloseChest() {
    m_stage = OpenStage::Closed;
    m_stageTime = 0.0f;
    m_rowsShown = 0;
    // Rows with a reward stay active and are only shrunk, since HeldRows and the payout tell them
    // by their active state.
    for (const LootboxUIEntity& row : rewardUI) SetScale(row.ui.get(), 0.0f);
    if (!m_homesKnown) { // the authored places, taken before the first shake moves anything
        m_homesKnown = true;
        if (engine::GameObject* box = chest.get()) m_chestHome = box->transform().localPosition();
        if (engine::GameObject* lid = chestLid.get()) m_lidHome = lid->transform().localPosition();
    }
    if (engine::GameObject* box = chest.get()) {
        // The previous opening ended with the chest hidden, the lid raised and faded, so each is
        // put back before a new one.
        box->SetActive(true);
        box->transform().SetLocalPosition(m_chestHome);
    }
    if (engine::GameObject* lid = chestLid.get()) {
        lid->transform().SetLocalPosition(m_lidHome);
        SetAlpha(lid, 1.0f);
    }
    engine::SetActiveIfPresent(chestFlash.get(), false);
}

std::vector<engine::GameObject*> UIIngameOpenLootbox::HeldRows() const {
    std::vector<engine::GameObject*> rows;
    // Tests the row's own switch, not that of its parents, so a hidden parent does not make a
    // reward drop out.
    for (const LootboxUIEntity& row : rewardUI)
        if (engine::GameObject* o = row.ui.get(); o && o->activeSelf()) rows.push_back(o);
    return rows;
}

void UIIngameOpenLootbox::BeginOpening() {
    engine::SetActiveIfPresent(askWatchUI.get(), false);
    engine::SetActiveIfPresent(askCollectUI.get(), false);
    // Leaving Closed also keeps Update from starting the opening a second time.
    m_stage = OpenStage::Shaking;
    m_stageTime = 0.0f;
}

void UIIngameOpenLootbox::SkipOpening() {
    if (!IsOpening()) return;
    engine::SetActiveIfPresent(chest.get(), false);
    engine::SetActiveIfPresent(chestFlash.get(), false);
    const std::vector<engine::GameObject*> rows = HeldRows();
    // Brings the window to the state in which the last stage would leave it: chest and flash gone,
    // rows at full size, collect button shown. The remaining sounds are not played.
    for (engine::GameObject* row : rows) SetScale(row, 1.0f);
    m_rowsShown = static_cast<int>(rows.size());
    m_stage = OpenStage::Open;
    engine::SetActiveIfPresent(askCollectUI.get(), true);
}

void UIIngameOpenLootbox::StepOpening(float dt) {
    // Time is counted from the start of the current stage, and each change of stage sets it back
    // to 0.
    m_stageTime += dt;
    switch (m_stage) {
    case OpenStage::Shaking: {
        const float t = std::min(m_stageTime / kShakeSeconds, 1.0f);
        if (engine::GameObject* box = chest.get())
            box->transform().SetLocalPosition(m_chestHome + glm::vec3(std::sin(m_stageTime * kShakeRate) * kShakeAmplitude * t, 0.0f, 0.0f));
        if (m_stageTime < kShakeSeconds) return;
        if (engine::GameObject* box = chest.get()) box->transform().SetLocalPosition(m_chestHome);
        engine::SetActiveIfPresent(chestFlash.get(), true);
        PlayShowSound(kBurstSound);
        m_stage = OpenStage::Bursting;
        m_stageTime = 0.0f;
        // Goes on with the time at 0, so the burst's first picture is set in this same frame and
        // the flash is not shown at an old scale.
        [[fallthrough]];
    }
    case OpenStage::Bursting: {
        const float t = std::min(m_stageTime / kBurstSeconds, 1.0f);
        if (engine::GameObject* lid = chestLid.get()) {
            lid->transform().SetLocalPosition(m_lidHome + glm::vec3(0.0f, kLidRise * engine::Evaluate(engine::Ease::OutQuad, t), 0.0f));
            SetAlpha(lid, 1.0f - t);
        }
        engine::GameObject* flash = chestFlash.get();
        SetScale(flash, 0.5f + (kFlashScale - 0.5f) * engine::Evaluate(engine::Ease::OutCubic, t));
        // The square keeps the flash bright for longer than the lid: halfway through, its alpha is
        // 0.75 and the lid's 0.5.
        SetAlpha(flash, 1.0f - t * t);
        if (m_stageTime < kBurstSeconds) return;
        engine::SetActiveIfPresent(chest.get(), false);
        engine::SetActiveIfPresent(flash, false);
        m_stage = OpenStage::Showing;
        m_stageTime = 0.0f;
        [[fallthrough]];
    }
    case OpenStage::Showing: {
        const std::vector<engine::GameObject*> rows = HeldRows();
        const int count = static_cast<int>(rows.size());
        for (int i = 0; i < count; ++i) {
            // Row i starts i intervals after the first; the clamp keeps it hidden before its turn
            // and at full size afterwards.
            const float t = std::clamp((m_stageTime - kRowInterval * static_cast<float>(i)) / kRowPop, 0.0f, 1.0f);
            // m_rowsShown counts the rows that have already started, so each plays its sound once
            // although this runs every frame.
            if (t > 0.0f && i >= m_rowsShown) {
                m_rowsShown = i + 1;
                PlayShowSound(kRowSound);
            }
            // OutBack goes a little past full size before it settles at 1, which gives the pop.
            SetScale(rows[static_cast<size_t>(i)], engine::Evaluate(engine::Ease::OutBack, t));
        }
        // Waits until the last row has finished: three rows take two intervals and one pop. The
        // floor of 0 covers a box without rows, which waits for one pop only.
        if (m_stageTime < kRowInterval * static_cast<float>(std::max(count - 1, 0)) + kRowPop) return;
        m_stage = OpenStage::Open;
        engine::SetActiveIfPresent(askCollectUI.get(), true);
        return;
    }
    case OpenStage::Closed:
    case OpenStage::Open: return;
    }
}

// The subscription lasts only while the window is enabled; OnEnable makes a new one.
void UIIngameOpenLootbox::OnDisable() { m_videoClosed.Reset(); }

void UIIngameOpenLootbox::ResetUI() {
    // A collect-only box counts as paid for from the start, so the next Update opens it without a
    // video.
    displayCollectUI = lootbox && lootbox->lootboxType == LootboxType::CollectOnly;
    shouldHide = false;
    m_videoToken = 0;
    engine::SetActiveIfPresent(askUI.get(), true);
    engine::SetActiveIfPresent(continueUI.get(), false);
    // The collect button comes once the box has opened (see StepOpening).
    engine::SetActiveIfPresent(askWatchUI.get(), !displayCollectUI);
    engine::SetActiveIfPresent(askCollectUI.get(), false);
}

void UIIngameOpenLootbox::Update() {
    // Checked first, so a window whose video was broken off closes without starting to open.
    if (shouldHide) {
        Hide();
        return;
    }
    if (displayCollectUI && m_stage == OpenStage::Closed) BeginOpening();
    // Unscaled time keeps the opening moving while the game clock is stopped.
    if (IsOpening()) StepOpening(engine::Time::unscaledDeltaTime());
}

void UIIngameOpenLootbox::OnRewardedClick() {
    GameAnalytics::OnEvent("rewarded_lootbox_clicked");
    AdManager* ads = AdManager::InstanceOrNull();
    if (ads && ads->IsRewardedVideoLoaded()) {
        GameAnalytics::OnEvent("rewarded_lootbox_displayed");
        // The token is kept so that the closing callback can be matched to this request.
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
    // A video broken off hides the window but leaves the lootbox set, so nothing is paid and
    // nothing is lost.
    if (isFinished) displayCollectUI = true;
    else shouldHide = true;
}

void UIIngameOpenLootbox::OnCollect() {
    // Only an opened box pays: a collect-only one, or one whose video ran to its end.
    if (!displayCollectUI) {
        engine::Log::Warning("Lootbox not opened yet; nothing collected");
        return;
    }
    // The payout and the refresh both go by the rows' items and active state, so they come before
    // the window is hidden.
    ApplyRewards();
    UpdateUI();
    lootbox.reset(); // paid once; a later opening shows an empty box
    Hide();
}

void UIIngameOpenLootbox::OnClose() {
    // A box already paid for (its video watched) is not thrown away by a press during its opening:
    // the press only skips to the rewards and the collect button.
    if (IsOpening()) {
        SkipOpening();
        return;
    }
    Hide();
}

void UIIngameOpenLootbox::ApplyRewards() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    for (const LootboxUIEntity& row : rewardUI) {
        const engine::GameObject* shown = row.ui.get();
        // Pays only the rows that OnEnable filled and left active.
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
        // Saves after each row, so the rewards already added are stored before the next row is
        // handled.
        data->Save();
    }
}

void UIIngameOpenLootbox::UpdateUI() {
    IRewardWindowHost* host = RewardWindowHost();
    for (const LootboxUIEntity& row : rewardUI) {
        const engine::GameObject* shown = row.ui.get();
        // The same test as in ApplyRewards, so just the counters of the paid rows are refreshed; a
        // revive has none to refresh here.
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
