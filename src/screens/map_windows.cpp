/*
 * Runs the windows the map opens over itself: one sends a player short of rads to the shop, one
 * starts a level in a chosen mode, and one sells a locked level. Init() comes first for the play
 * and locked windows, since the later calls work on the level id it stores. Prices and star costs
 * come from the level list, progress and rads from the saved data. A purchase compares the
 * balance, takes the price, sets the flag in the saved record and saves, in that order.
 */
#include "screens/map_windows.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "screens/map_screen.h"
#include "screens/menu_widgets.h"
#include "screens/shop_screen.h"
#include "screens/window_parts.h"

namespace {
using window_parts::ModeStars;
using window_parts::SetShown;
using window_parts::ShowParent;
// Reads the object's own active flag, whatever its parents are, and gives false for an empty
// reference.
bool Visible(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* o = object.get();
    return o && o->activeSelf();
}
const Level* LevelAt(int index) {
    const LevelManager* session = LevelManager::Instance();
    return session ? session->GetLevel(index) : nullptr;
}
} // namespace

// ---- UIWindowNoCoins ----

void UIWindowNoCoins::OpenShop() {
    // This window closes first, so it does not stay open under the shop. With no shop assigned,
    // closing is all that happens.
    Hide();
    UIShopScreen* shop = windowShop.get();
    if (!shop) return;
    shop->Show();
    if (UITabSelectorWidget* tabs = shop->tabSelector.get()) {
        // DoChangeTab() takes no argument, so the wanted tab has to be in activeTab before the
        // call.
        tabs->activeTab = 1;
        tabs->DoChangeTab();
    }
}

// ---- UIWindowPlay ----

void UIWindowPlay::Init(int iD, bool bossMode) {
    // levelData is a copy of the saved record, and the lockers and stars below are drawn from it,
    // so it is filled first. An id outside the saved list gives a blank record, not the stars of
    // the level shown before.
    Id = iD;
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (data && iD >= 0 && iD < static_cast<int>(data->levelData.size())) levelData = data->levelData[static_cast<size_t>(iD)];
    else levelData = PersistentLevelData{};
    UIBaseWindow::Show();
    UpdateLockers(bossMode);
    UpdateStars(bossMode);
    UpdateFreeplay();
}

// Reads the saved record and not the window's copy, so the answer is current even if the record
// changed after Init().
bool UIWindowPlay::FreeplayBought() const {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    return data && Id >= 0 && Id < static_cast<int>(data->levelData.size()) && data->levelData[static_cast<size_t>(Id)].freeplay;
}

void UIWindowPlay::UpdateFreeplay() {
    const bool bought = FreeplayBought();
    SetShown(freeplayLocker, !bought);
    const Level* level = LevelAt(Id);
    if (engine::Text* price = freeplayPriceText.get(); price && level) price->text = fmt::format("{} RADS", level->freeplayCost);
}

void UIWindowPlay::UpdateLockers(bool bossMode) {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    const int stars = data ? data->GetStarsCount() : 0;
    // A boss level has a single star per mode, other levels have four.
    const int need = bossMode ? 1 : 4;
    // levelIndex is the level whose star cost gates the mode, not the level being opened. Say the
    // third level costs 20, the fourth 25, and the player has 30 stars: with 4 normal stars and 2
    // in hard 1, hard 1 is open and hard 2 is locked with its label shown.
    struct Rule {
        int levelIndex;
        int earned;
        const engine::Ref<engine::GameObject>& locker;
        const engine::Ref<engine::GameObject>& text;
        const engine::Ref<engine::GameObject>& mark;
    };
    const Rule rules[] = {
        {2, ModeStars(levelData.starsEarned, levelData.enemyStarEarned), hardmode1Locker, hardmode1Text, starsHM1},
        {3, ModeStars(levelData.starsEarnedHM1, levelData.enemyStarEarnedHM1), hardmode2Locker, hardmode2Text, starsHM2},
    };
    for (const Rule& rule : rules) {
        int cost = 0;
        if (!HardModeStarCost(rule.levelIndex, cost) || stars < cost) {
            // Not reached on the map yet: the mode stays locked (a lock left hidden by an earlier
            // level would otherwise let it start).
            SetShown(rule.text, false);
            SetShown(rule.mark, false);
            SetShown(rule.locker, true);
            continue;
        }
        const bool locked = rule.earned < need;
        // The label says what opens the mode: shown while it is locked.
        SetShown(rule.text, locked);
        SetShown(rule.locker, locked);
        SetShown(rule.mark, !locked);
    }
}

void UIWindowPlay::UpdateStars(bool bossMode) {
    // The three arrays run in the same order, normal, hard 1, hard 2, so one index picks matching
    // entries.
    const std::array<const std::array<engine::Ref<engine::GameObject>, 4>*, 3> tiers{&starsTier1, &starsTier2, &starsTier3};
    const std::array<const std::array<bool, 5>*, 3> tasks{&levelData.starsEarned, &levelData.starsEarnedHM1,
                                                          &levelData.starsEarnedHM2};
    const std::array<bool, 3> enemy{levelData.enemyStarEarned, levelData.enemyStarEarnedHM1, levelData.enemyStarEarnedHM2};
    for (size_t t = 0; t < tiers.size(); ++t) {
        const auto& tier = *tiers[t];
        // A boss level shows its one star in slot 0; the other slots disappear with their parents,
        // so their own flags need no update.
        for (size_t slot = 1; slot < 4; ++slot) ShowParent(tier[slot], !bossMode);
        if (bossMode) {
            SetShown(tier[0], (*tasks[t])[0]);
            continue;
        }
        // Task star 0 goes to slot 3, star 1 to slot 2, star 2 to slot 1. Slot 0 ends up with the
        // enemy star, set last.
        for (int i = 0; i < 4; ++i) SetShown(tier[static_cast<size_t>(3 - i)], (*tasks[t])[static_cast<size_t>(i)]);
        SetShown(tier[0], enemy[t]);
    }
}

void UIWindowPlay::StartInMode(LevelModeEnum mode) {
    // Set before LoadLevel(), so the mode is in place when the level starts. If the load is
    // refused, the window stays open.
    LevelDataClass::levelMode() = mode;
    // The scene switch is deferred; closing the window now gives back its stop of the clock, which the
    // level's start would otherwise find still counted.
    if (LevelManager* session = LevelManager::Instance(); session && session->LoadLevel(Id)) Hide();
}

void UIWindowPlay::LevelStart() { StartInMode(LevelModeEnum::normal); }
void UIWindowPlay::LevelStartFree() {
    if (!FreeplayBought()) {
        engine::Log::Info(fmt::format("Free play of level {} is not bought", Id + 1));
        return;
    }
    StartInMode(LevelModeEnum::free);
}

void UIWindowPlay::LevelStartHard1() {
    // The locker itself is the rule here: its state is what UpdateLockers() last set in Init().
    if (Visible(hardmode1Locker)) return;
    StartInMode(LevelModeEnum::hard1);
}

void UIWindowPlay::LevelStartHard2() {
    if (Visible(hardmode2Locker)) return;
    StartInMode(LevelModeEnum::hard2);
}

void UIWindowPlay::UnlockPressed() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    const Level* level = LevelAt(Id);
    if (!data || !level || Id < 0 || Id >= static_cast<int>(data->levelData.size())) return;
    // Pressing again after the purchase must not take the price a second time.
    if (FreeplayBought()) {
        engine::Log::Info(fmt::format("Free play of level {} is already bought", Id + 1));
        UpdateFreeplay();
        return;
    }
    // A balance equal to the price is enough: 500 rads buy a price of 500 and leave 0.
    if (data->coinCount < level->freeplayCost) {
        if (UIWindowNoCoins* window = windowNoCoins.get()) window->Show();
        else engine::Log::Info("Not enough rads for free play");
        return;
    }
    // The price is widened to 64 bits before its sign is flipped, so the negation cannot overflow.
    data->coinCount = SaturatingAdd(data->coinCount, -int64_t{level->freeplayCost});
    if (UIMapScreen* map = mapscreen.get()) map->UpdateCash();
    data->levelData[static_cast<size_t>(Id)].freeplay = true;
    // The window's copy is kept in step with the record. The save follows both the payment and the
    // flag, so they are stored together.
    levelData.freeplay = true;
    data->Save();
    UpdateFreeplay();
}

// ---- UIWindowLocked ----

void UIWindowLocked::Init(int iD) {
    // The level is looked up before Id changes, so an unknown id leaves the window and its current
    // level as they were.
    const Level* level = LevelAt(iD);
    if (!level) {
        engine::Log::Warning("No level " + std::to_string(iD) + " to unlock");
        return;
    }
    Id = iD;
    Show();
    UpdateLocker();
    const UIMapScreen* map = mapscreen.get();
    // A cost of 20 with 15 stars reads "earn 5 more stars". Without a map the total counts as 0
    // and the full cost is shown.
    const int missing = level->unlockStarsCost - (map ? map->totalStars : 0);
    // With the stars already there the count would read 0 or less: say so instead.
    if (engine::Text* text = unlockText.get())
        text->text = missing > 0 ? fmt::format("earn {} more stars to unlock", missing) : std::string("enough stars to unlock");
}

// The button shows the price in rads (unlockCost), which is separate from the star cost in the
// text above it.
void UIWindowLocked::UpdateLocker() {
    const Level* level = LevelAt(Id);
    if (engine::Text* text = levelUnlockButtonText.get(); text && level) text->text = std::to_string(level->unlockCost);
}

void UIWindowLocked::UnlockPressed() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    const Level* level = LevelAt(Id);
    if (!data || !level || Id >= static_cast<int>(data->levelData.size())) return;
    if (data->coinCount < level->unlockCost) {
        if (UIWindowNoCoins* window = windowNoCoins.get()) window->Show();
        else engine::Log::Info("Not enough rads to unlock the level");
        return;
    }
    data->coinCount = SaturatingAdd(data->coinCount, -int64_t{level->unlockCost});
    // Has to be set before the map's UpdateUI(): the card's refresh reads this flag and opens the
    // level even though the stars fall short.
    data->levelData[static_cast<size_t>(Id)].unlocked = true;
    data->Save();
    if (UIMapScreen* map = mapscreen.get()) map->UpdateUI();
    Hide();
}
