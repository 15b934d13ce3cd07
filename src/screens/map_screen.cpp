/*
 * Builds the map's row of level cards from the session's level list, works out which are open, and
 * leads from a click to the play or locked window. The cards are cloned before the first
 * UpdateUI(), because the refresh walks the list that cloning fills. A refresh runs from the star
 * total to the cards, then from their lock states to the current marker and the lit paths. A
 * card's refresh also writes its open state into the saved data, where the click handlers read it.
 * After the start, two sequences bring up a new monster's message and then the daily calendar.
 */
#include "screens/map_screen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/base_window.h"
#include "core/daily_rewards.h"
#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/io/clock.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "screens/map_windows.h"
#include "screens/menu_widgets.h"
#include "screens/monster_screens.h"
#include "screens/screen_seams.h"
#include "screens/shop_screen.h"
#include "screens/window_parts.h"

namespace {
using window_parts::ModeStars;
using window_parts::SetShown;
using window_parts::SetText;
using window_parts::ShowParent;

// A cast across to an interface: it gives null for an empty reference and for a component that
// does not implement I, so callers test the result.
template <class I> I* As(const engine::Ref<engine::Component>& ref) { return dynamic_cast<I*>(ref.get()); }

// The local day the daily reward last opened itself in this run (none yet: -1).
struct DailyOfferRun {
    int64_t lastOfferDay = -1;
};

// Task star i shows in slot 3 - i; slot 0 then shows the enemy star instead.
void ShowModeStars(const std::array<engine::Ref<engine::GameObject>, 4>& tier, const std::array<bool, 5>& tasks, bool enemy) {
    for (int i = 0; i < 4; ++i) SetShown(tier[static_cast<size_t>(3 - i)], tasks[static_cast<size_t>(i)]);
    SetShown(tier[0], enemy);
}
} // namespace

// cost is written only on success, so callers read it after a true result. The index counts from
// 0, the log line from 1.
bool HardModeStarCost(int index, int& cost) {
    const LevelManager* session = LevelManager::Instance();
    const Level* level = session ? session->GetLevel(index) : nullptr;
    if (!level) {
        engine::Log::Info(fmt::format("No level {} in the list: hard mode rule skipped", index + 1));
        return false;
    }
    cost = level->unlockStarsCost;
    return true;
}

// Measures the distance in pixels, then shifts the content by it in the units of the content's
// parent. Without a scroll view above the container, or a layout to measure, nothing moves.
void CenterButtonInScroll(engine::GameObject* container, const std::vector<engine::GameObject*>& buttons, int index) {
    if (!container) return;
    // Cards made in this same frame may have no layout yet, and the positions below are read from
    // it.
    engine::Canvas::ForceUpdateCanvases();
    engine::ScrollRect* scroll = container->GetComponentInParent<engine::ScrollRect>();
    if (!scroll) return;
    if (index < 2) {
        scroll->SetHorizontalNormalizedPosition(0.0f);
        return;
    }
    const int count = static_cast<int>(buttons.size());
    if (count < 2) return;
    engine::RectTransform* content = scroll->content.get();
    // The last button is not centred itself: with 10 buttons, index 9 is clamped to 8. An index
    // beyond the list is caught the same way.
    const engine::GameObject* target = buttons[static_cast<size_t>(std::min(index, count - 2))];
    const std::optional<engine::UiLayout> view = engine::ComputeUiLayout(scroll->gameObject());
    const std::optional<engine::UiLayout> at = engine::ComputeUiLayout(target);
    const engine::Transform* parent = content ? content->transform().parent() : nullptr;
    const std::optional<engine::UiLayout> units = parent ? engine::ComputeUiLayout(parent->gameObject()) : std::nullopt;
    if (!content || !view || !at || !units) return;
    // The floor avoids a division by zero under a parent scaled to zero. With a scale of 2, a
    // button 300 pixels right of the view's pivot moves the content 150 units left.
    const glm::vec2 perUnit = glm::max(glm::abs(units->scale), glm::vec2(1e-6f));
    content->SetAnchoredPosition(content->anchoredPosition() - (at->pivotPixels - view->pivotPixels) / perUnit);
    // A clamped view keeps its content inside its range, as dragging would.
    if (scroll->clamped) scroll->SetHorizontalNormalizedPosition(scroll->horizontalNormalizedPosition());
}

// ---- UIMapScreen ----

void UIMapScreen::Start() {
    // These are switched off directly, not through Hide(), and the count of clock stops is set
    // back on its own below. OfferDailyReward() refuses while that count is above zero.
    for (engine::Component* window : std::initializer_list<engine::Component*>{windowPlay.get(), windowLocked.get(),
                                                                                windowNoCoins.get(), windowShop.get()})
        if (window) window->gameObject()->SetActive(false);
    UIBaseWindow::ResetTimeStoppedCounter();
    engine::Time::SetTimeScale(1.0f); // a level's exit buttons leave the clock stopped behind them
    // Shop operations can change the rads while the map is behind the shop. The connection is kept
    // in a member so that it outlasts Start().
    if (UIShopScreen* shop = windowShop.get()) m_shopOperation = shop->onShopOperation.Subscribe([this] { UpdateCash(); });
    GenerateLevelButtons();
    SetShown(cheatButton, false);
    UpdateUI();
    StartSequence(MonsterUnlock());
    StartSequence(DailyRewardOffer());
}

engine::Sequence UIMapScreen::DailyRewardOffer() {
    co_await engine::WaitSecondsRealtime{kDailyOfferDelay};
    // A new monster's message comes first: the calendar waits for it to be closed.
    co_await engine::WaitUntil{[this] {
        // A message that is not assigned counts as closed, and so does one hidden through its
        // parent.
        const auto* message = uiMessage.get();
        return !message || !message->gameObject()->activeInHierarchy();
    }};
    OfferDailyReward();
}

// DailyRewardOffer() calls this once and ignores the result, so it does not try again after a
// refusal.
bool UIMapScreen::OfferDailyReward() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    UIDailyReward* window = engine::FindObjectOfType<UIDailyReward>(true);
    if (!data || !window || window->IsActive()) return false;
    const engine::DateTime now = engine::Clock::LocalNow();
    // Whole local days: the number goes up at local midnight, so 23:59 and 00:01 fall on different
    // days.
    const int64_t today = now.LocalTicks() / engine::kTicksPerDay;
    int64_t& lastOfferDay = engine::CurrentContext<DailyOfferRun>().lastOfferDay;
    if (lastOfferDay == today || !DailyRewardController::IsRewardAvailable(data->dailyReward, now)) return false;
    if (UIBaseWindow::TimeStoppedCount() > 0) return false; // never over a window the player opened
    // Noted only after the other conditions have passed, so a refusal over an open window does not
    // use up the day's offer.
    lastOfferDay = today;
    window->Show();
    return true;
}

engine::Sequence UIMapScreen::MonsterUnlock() {
    co_await engine::WaitSeconds{0.3f};
    GameManager* game = GameManager::Instance();
    int monsterOffset = -1;
    if (!game || !game->TryUnlockMonster(monsterOffset)) co_return;
    // Saved before the message appears, so the save does not wait for the player to close it.
    if (PersistentDataManager* data = PersistentDataManager::Instance()) data->Save();
    if (INewMonsterMessage* message = As<INewMonsterMessage>(uiMessage)) message->ShowMessage(monsterOffset);
}

// Clones the first card found under the root once for each level of the session; the cards already
// there, the template included, are switched off.
void UIMapScreen::GenerateLevelButtons() {
    levelButtons.clear();
    engine::GameObject* root = levelButtonsRoot.get();
    if (!root || root->transform().children().empty()) return;
    // Remembered before the copies are added, so that it can go back to the end of the row
    // afterwards.
    engine::GameObject* last = root->transform().children().back();
    engine::GameObject* templateButton = nullptr;
    for (UILevelButtonWidget* button : root->GetComponentsInChildren<UILevelButtonWidget>(true)) {
        if (!templateButton) templateButton = button->gameObject();
        button->gameObject()->SetActive(false);
    }
    const PersistentDataManager* data = PersistentDataManager::Instance();
    totalStars = data ? data->GetStarsCount() : 0;
    const LevelManager* session = LevelManager::Instance();
    if (!templateButton || !session) return;
    for (int i = 0; i < session->LevelCount(); ++i) {
        engine::GameObject* copy = engine::Instantiate(templateButton, root);
        UILevelButtonWidget* button = copy ? copy->GetComponent<UILevelButtonWidget>() : nullptr;
        if (!button) continue;
        // The fields are set before SetActive(true), so the card knows its level, id and map by
        // the time it is active.
        button->level = session->levels[static_cast<size_t>(i)];
        button->levelId = i;
        button->mapUI = engine::Ref<UIMapScreen>(this);
        copy->SetName("Level" + std::to_string(i + 1));
        copy->SetActive(true);
        levelButtons.emplace_back(button);
    }
    if (last != templateButton) last->transform().SetSiblingIndex(root->transform().childCount() - 1);
    CenterCurrentLevel();
}

// Follows the session's current level, which need not be the card marked on the map:
// UpdateLevelButtons() marks the furthest open one. Without a session, index 0 scrolls to the
// start.
void UIMapScreen::CenterCurrentLevel() {
    const LevelManager* session = LevelManager::Instance();
    std::vector<engine::GameObject*> objects;
    for (const auto& ref : levelButtons)
        if (UILevelButtonWidget* button = ref.get()) objects.push_back(button->gameObject());
    CenterButtonInScroll(levelButtonsRoot.get(), objects, session ? session->currentLevel : 0);
}

// The total is set first because the cards compare it with their costs when UpdateLevelButtons()
// refreshes them.
void UIMapScreen::UpdateUI() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    totalStars = data ? data->GetStarsCount() : 0;
    SetText(starsText, std::to_string(totalStars));
    UpdateCash();
    const GameManager* game = GameManager::Instance();
    SetShown(cheatButton, game && game->cheatMode);
    UpdateLevelButtons();
}

void UIMapScreen::UpdateLevelButtons() {
    std::vector<UILevelButtonWidget*> shown;
    for (const auto& ref : levelButtons)
        if (UILevelButtonWidget* button = ref.get()) {
            // Has to come before the tests of activeSelf and isLocked(): the refresh sets the lock
            // state and switches boss cards on or off.
            button->UpdateUI();
            if (button->gameObject()->activeSelf()) shown.push_back(button);   // hidden boss levels are off the way
        }
    // The size of the list stands for "none open". The last open card wins, even behind a locked
    // one: open, open, locked, open gives index 3.
    size_t current = shown.size();
    for (size_t i = 0; i < shown.size(); ++i)
        if (!shown[i]->isLocked()) current = i;
    m_currentMapLevel = current < shown.size() ? shown[current]->levelId : -1;
    for (size_t i = 0; i < shown.size(); ++i) {
        const bool last = i + 1 == shown.size();
        // With cards 0 and 1 open and card 2 locked, the path from 0 is lit and the path from 1 is
        // not.
        shown[i]->ShowOnMap(i == current, !last && !shown[i + 1]->isLocked());
    }
}

// Refreshes what depends on rads and leaves the cards alone; a change of stars or locks needs
// UpdateUI().
void UIMapScreen::UpdateCash() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    SetText(gameCashText, std::to_string(data ? data->coinCount : 0));
    if (UIMonstrumScreen* monstrum = windowMonstrum.get()) monstrum->UpdateUI();
    for (const auto* mark : {&upgradeExclamation, &upgradeExclamationInShop})
        if (IUpgradeExclamation* exclamation = As<IUpgradeExclamation>(*mark)) exclamation->Refresh();
}

void UIMapScreen::ShowWindowLocked() {
    if (UIWindowLocked* window = windowLocked.get()) window->Init(window->levelId());
}

void UIMapScreen::AskResetProgress() {
    if (UIBaseWindow* confirm = windowResetConfirm.get()) {
        confirm->Show();
        return;
    }
    engine::Log::Warning("No confirmation window: progress not reset");
}

void UIMapScreen::ResetProgress() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    // A reset that could not delete the files changes nothing (the old progress would come back).
    if (!data->ResetSavedData()) return;
    // The fields in memory go too: the first-run setup fills only what a first run sets, and the
    // next save would otherwise write the old stars, monsters and upgrades back.
    static_cast<SavedState&>(*data) = SavedState{};
    // Has to follow the blank assignment, which would otherwise wipe the values set here.
    // UpdateUI() then shows the new state.
    data->FillInitialData();
    engine::Log::Info("Progress reset");
    UpdateUI();
}

void UIMapScreen::ShowNotEnoughRads() {
    if (UIWindowNoCoins* window = windowNoCoins.get()) window->Show();
}

void UIMapScreen::SetDailyExclamation(bool shown) { SetShown(dailyExclamation, shown); }

void UIMapScreen::ShowInfo(const std::string& text) {
    if (IInfoLabel* label = As<IInfoLabel>(windowInfo)) {
        label->ShowInfo(text);
        // Over whatever window is open (the label is no window of its own).
        if (engine::Component* shown = windowInfo.get()) BringToFront(shown->gameObject());
    } else {
        engine::Log::Info(text);
    }
}

// ---- UILevelButtonWidget ----

void UILevelButtonWidget::UpdateUI() {
    if (!btn) btn = engine::Ref<engine::Button>(gameObject()->GetComponent<engine::Button>());
    SetText(textId, "Level " + std::to_string(levelId + 1));
    const Level* shown = level.get();
    if (!shown) return;
    // An empty previewImage leaves the picture the card already has.
    if (engine::Image* image = levelImage.get(); image && !shown->previewImage.empty()) image->sprite = shown->previewImage;

    PersistentDataManager* data = PersistentDataManager::Instance();
    // Without a saved record the card keeps the lock state of its last full refresh, and counts as
    // locked if there was none.
    if (!data || levelId < 0 || levelId >= static_cast<int>(data->levelData.size())) {
        engine::Log::Warning("No level data found for " + std::to_string(levelId));
        return;
    }
    PersistentLevelData& saved = data->levelData[static_cast<size_t>(levelId)];
    const UIMapScreen* map = mapUI.get();
    // The map's total spares a new count for each card; a card without a map counts for itself.
    const int totalStars = map ? map->totalStars : data->GetStarsCount();

    // Open by stars, or open already in the saved state (bought with rads in the locked-level
    // window): a refresh never closes a level again.
    const bool locked = totalStars < shown->unlockStarsCost && !saved.unlocked;
    // With a cost of 20, 15 stars lock the card unless its saved flag is set, and 20 stars open
    // it.
    m_locked = locked;
    SetShown(imgLock, locked);
    if (engine::Button* button = btn.get()) button->interactable = !locked;

    const int normal = ModeStars(saved.starsEarned, saved.enemyStarEarned);
    const int hard1 = ModeStars(saved.starsEarnedHM1, saved.enemyStarEarnedHM1);
    SetShown(starsNormal, !locked);
    // Both hard rows start hidden, so a row shown by an earlier refresh disappears when its
    // conditions no longer hold, as after a progress reset.
    SetShown(starsHM1, false);
    SetShown(starsHM2, false);
    SetText(starsEarnedText, std::to_string(totalStars) + "/");
    SetText(starsNeededText, std::to_string(shown->unlockStarsCost));

    // A boss level has one star per mode, and this row holds all three: slot 2 for normal, 1 for
    // hard 1, 0 for hard 2. A place appears once the mode below is won. With only normal won, slot
    // 2 is lit, slot 1 is an empty place and slot 0 is hidden.
    for (int slot : {1, 0, 3}) ShowParent(starsTier1[static_cast<size_t>(slot)], !shown->bossMode);
    if (shown->bossMode) {
        SetShown(starsTier1[2], saved.starsEarned[0]);
        SetShown(starsTier1[1], saved.starsEarnedHM1[0]);
        SetShown(starsTier1[0], saved.starsEarnedHM2[0]);
        ShowParent(starsTier1[1], saved.starsEarned[0]);
        ShowParent(starsTier1[0], saved.starsEarnedHM1[0]);
    } else {
        ShowModeStars(starsTier1, saved.starsEarned, saved.enemyStarEarned);
        ShowModeStars(starsTier2, saved.starsEarnedHM1, saved.enemyStarEarnedHM1);
        ShowModeStars(starsTier3, saved.starsEarnedHM2, saved.enemyStarEarnedHM2);
        int cost = 0;
        // The order of the tests matters: HardModeStarCost() logs a missing level, so it is asked
        // only when the four stars are there, and cost is read only after it succeeded. If the
        // third level costs 12, a total of 12 shows the row and 11 does not.
        if (normal > 3 && HardModeStarCost(2, cost) && totalStars >= cost) SetShown(starsHM1, true);
        if (hard1 > 3 && HardModeStarCost(3, cost) && totalStars >= cost) SetShown(starsHM2, true);
    }

    SetShown(exclamationIcon, !locked && normal == 0);
    SetShown(bossIcon, shown->bossMode);
    if (shown->bossMode) {
        const LevelManager* session = LevelManager::Instance();
        gameObject()->SetActive(session && session->showBossLevels);
    }
    // A record already unlocked gives locked == false above, so this can turn the flag on but not
    // off.
    saved.unlocked = !locked; // written by the next save
}

void UILevelButtonWidget::ShowOnMap(bool current, bool pathOpen) {
    SetShown(currentMarker, current);
    if (engine::GameObject* path = pathToNext.get()) {
        for (engine::Image* dot : path->GetComponentsInChildren<engine::Image>(true)) dot->color = pathOpen ? pathOpenColor : pathClosedColor;
    }
}

void UILevelButtonWidget::Update() {
    engine::GameObject* marker = currentMarker.get();
    if (!marker || !marker->activeSelf()) return;
    // Taken once, when the marker is first seen active. Adding the bob to this place and not to
    // the current one keeps the marker from drifting.
    if (!m_markerRest) m_markerRest = marker->transform().localPosition();
    // Up to 6 units either way, one full swing in about 2.1 seconds (2 pi / 3). Unscaled time
    // keeps it moving while a window has stopped the clock.
    const float bob = 6.0f * std::sin(engine::Time::unscaledTime() * 3.0f);
    marker->transform().SetLocalPosition(*m_markerRest + glm::vec3(0.0f, bob, 0.0f));
}

// Goes by the saved flag, not by m_locked, so a level bought a moment ago already counts as open.
void UILevelButtonWidget::OnClick() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    const Level* shown = level.get();
    if (!data || !shown || levelId < 0 || levelId >= static_cast<int>(data->levelData.size())) return;
    if (!data->levelData[static_cast<size_t>(levelId)].unlocked) return;
    if (UIMapScreen* map = mapUI.get())
        if (UIWindowPlay* window = map->windowPlay.get()) window->Init(levelId, shown->bossMode);
}

// The counterpart of OnClick(), with the opposite test of the same flag: an open level is not
// offered for sale.
void UILevelButtonWidget::OnLockedClick() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || levelId < 0 || levelId >= static_cast<int>(data->levelData.size())) return;
    if (data->levelData[static_cast<size_t>(levelId)].unlocked) return;
    if (UIMapScreen* map = mapUI.get())
        if (UIWindowLocked* window = map->windowLocked.get()) window->Init(levelId);
}

// ---- UIComingSoonButtonWidget ----

void UIComingSoonButtonWidget::OnClick() {
    if (UIBaseWindow* window = windowComingSoon.get()) window->Show();
}
