#include "hud/small_widgets.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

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
    if (engine::Image* picture = image.get(); picture && monster) picture->sprite = monster->GetSprite(monsterIcon);

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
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

// ---- UIFramerateCounter ----

void UIFramerateCounter::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (!(dt > 0.0f)) return;
    m_elapsed += dt;
    ++m_frames;
    if (m_elapsed < kInterval) return;
    if (engine::Text* text = gameObject()->GetComponent<engine::Text>())
        text->text = "FPS: " + std::to_string(static_cast<int>(std::lround(static_cast<float>(m_frames) / m_elapsed)));
    m_elapsed = 0.0f;
    m_frames = 0;
}

// ---- UIExclamationWidget ----

void UIExclamationWidget::Start() { Refresh(); }

void UIExclamationWidget::Refresh() {
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    gameObject()->SetActive(upgrades && upgrades->IsUpgradePossible());
}
