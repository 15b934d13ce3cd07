/*
 * Turns one destruction into a random handful of pick-ups. SpawnAllBonuses walks the asset list
 * and passes each kind to SpawnBonuses, which finds the kind's record, asks it for the numbers
 * that fit the task type and rolls each candidate separately. Two look-ups, kind to record and
 * task type to numbers, are built on first use and then kept, so later changes to the source
 * numbers do not reach them. While enabled, the spawner also saves the persistent data when a
 * level-end window is shown.
 */
#include "loot/bonus_spawner.h"

#include <algorithm>

#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/time/random.h"
#include "platform/time/tween.h"
#include "screens/ingame_end.h"

// ---- BonusData, BonusSettings ----

void BonusData::Validate() {
    minCount = std::clamp(minCount, kMinCount, kMaxCount);
    maxCount = std::clamp(maxCount, kMinCount, kMaxCount);
    // Counts of 12 and 3 become 10 and 3, then 10 and 10, which keeps the range drawn from in
    // SpawnBonuses from being empty.
    maxCount = std::max(maxCount, minCount);
    if (!(probability >= 0.0f)) probability = 0.0f; // also NaN
    probability = std::min(probability, 1.0f);
}

void BonusSettings::Build() {
    m_built = true;
    commonSettings = BonusData{LevelTaskType::None, probability, minCount, maxCount};
    commonSettings.Validate();
    settings.clear();
    for (const BonusData& entry : settingsPerTaskType) {
        BonusData data = entry;
        data.Validate();
        settings.emplace(data.taskType, data); // the first override of a task type holds
    }
}

const BonusData& BonusSettings::GetTaskSettings(LevelTaskType taskType) {
    if (!m_built) Build();
    const auto found = settings.find(taskType);
    return found != settings.end() ? found->second : commonSettings;
}

// ---- BonusSpawner ----

void BonusSpawner::Awake() { ClaimInstance(); }

void BonusSpawner::OnEnable() {
    m_levelEnded = UIIngameEnd::onShown().Subscribe([](const UIIngameEnd&) {
        if (PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) data->Save();
    });
}

// Ends the saving while the spawner is disabled; OnEnable subscribes afresh.
void BonusSpawner::OnDisable() { m_levelEnded.Reset(); }

BonusSpawner* BonusSpawner::Live() {
    BonusSpawner* live = InstanceOrNull();
    if (!live) engine::Log::Warning("BonusSpawner not present in the scene");
    return live;
}

void BonusSpawner::BuildTypeMap() {
    m_typeMapBuilt = true;
    settings.clear();
    for (const engine::Asset<BonusSettings>& asset : bonusSettings)
        if (BonusSettings* record = asset.get()) settings.emplace(record->bonusType, record); // first of a kind holds
}

void BonusSpawner::SpawnAllBonuses(LevelTaskType taskType, const glm::vec3& position) {
    // The work uses the list and maps of the registered instance, not those of the object the call
    // was made on.
    BonusSpawner* live = Live();
    if (!live) return;
    if (!live->m_typeMapBuilt) live->BuildTypeMap();
    const bool freeMode = LevelDataClass::levelMode() == LevelModeEnum::free;
    for (const engine::Asset<BonusSettings>& asset : live->bonusSettings) {
        const BonusSettings* record = asset.get();
        if (!record) continue;
        if (freeMode && record->bonusType == BonusType::Heart) continue; // nothing to heal in free play
        // The kind is passed, not the record, so a kind listed twice would roll its first record
        // twice.
        live->SpawnBonuses(record->bonusType, taskType, position);
    }
}

void BonusSpawner::SpawnBonuses(BonusType bonusType, LevelTaskType taskType, const glm::vec3& position) {
    BonusSpawner* live = Live();
    if (!live) return;
    if (!live->m_typeMapBuilt) live->BuildTypeMap();
    const auto found = live->settings.find(bonusType);
    if (found == live->settings.end()) {
        engine::Log::Warning("Unknown bonus to spawn: " + BonusTypeText(bonusType));
        return;
    }
    BonusSettings& record = *found->second;
    const BonusData& data = record.GetTaskSettings(taskType);
    // The upper bound is exclusive, hence the + 1: counts of 1 and 3 allow 1, 2 or 3 candidates.
    const int candidates = engine::Random::Range(data.minCount, data.maxCount + 1);
    for (int i = 0; i < candidates; ++i) {
        // With a probability of 0.1, a draw of 0.25 drops nothing and a draw of 0.07 creates a
        // pick-up.
        if (engine::Random::value() > data.probability) continue;
        engine::GameObject* pickUp = engine::Instantiate(record.templateRef, position, glm::quat(1, 0, 0, 0));
        if (!pickUp) continue; // the template's own load logged why
        // Centred on zero: a draw of 0.9 gives 0.4 * 3.5 = 1.4 units, a draw of 0.5 gives none.
        const float dx = (engine::Random::value() - 0.5f) * BonusSettings::kHopSpread;
        const float dz = (engine::Random::value() - 0.5f) * BonusSettings::kHopSpread;
        // The drop point's own height again: a pick-up dropped at 0.5 lands at 1.0.
        engine::Tween::Move(pickUp->transform(), position + glm::vec3(dx, position.y, dz), BonusSettings::kHopDuration);
    }
}
