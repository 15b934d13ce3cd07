/*
 * Widgets that fill in their own label or picture and then switch their game object on or off. The
 * message reads the monster's picture from the game manager and its bought flag from the saved
 * data, while the exclamation mark asks the upgrades manager whether to be visible.
 */
#include "hud/small_widgets.h"

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "platform/log/log.h"

// ---- UIInfoLabel ----

void UIInfoLabel::ShowInfo(const std::string& text) {
    engine::Log::Info(text);
    if (engine::Text* label = infoText.get()) label->text = text;
    gameObject()->SetActive(true);
}

void UIInfoLabel::Hide() { gameObject()->SetActive(false); }

// ---- UIMessage ----

void UIMessage::ShowMessage(int monsterOffset) {
    const GameManager* game = GameManager::Instance();
    const MonsterSettings* monster = game ? game->GetMonster(monsterOffset) : nullptr;
    if (!monster) engine::Log::Warning("No monster " + std::to_string(monsterOffset) + " for the new-monster message");
    // An unknown monster leaves the previous picture in place, and the message still opens.
    if (engine::Image* picture = image.get(); picture && monster) picture->sprite = monster->GetSprite(monsterIcon);

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // An offset outside the saved list, or no data manager, counts as not bought.
    const bool bought = data && monsterOffset >= 0 &&
                        monsterOffset < static_cast<int>(data->persistentMonsterData.size()) &&
                        data->persistentMonsterData[static_cast<size_t>(monsterOffset)].bought;
    if (engine::Text* label = text.get()) label->text = bought ? "NEW MONSTER UNLOCKED!" : "NEW MONSTER AVAILABLE!";
    gameObject()->SetActive(true);
}

void UIMessage::ShowNewMonster() {
    gameObject()->SetActive(false);
    engine::SetActiveIfPresent(GUIMonsterScreen.get(), true);
}

// ---- UIExclamationWidget ----

void UIExclamationWidget::Start() { Refresh(); }

void UIExclamationWidget::Refresh() {
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    // Without an upgrades manager the mark is hidden.
    gameObject()->SetActive(upgrades && upgrades->IsUpgradePossible());
}
