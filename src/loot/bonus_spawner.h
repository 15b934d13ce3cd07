#pragma once
// Bonuses dropped by destruction. One settings asset per bonus kind says how many candidates a
// destroyed object yields and how likely each is to drop, with optional overrides per task type of
// the destroyed object; the level's spawner rolls every kind in its list for each destruction and
// creates the pick-ups, each hopping a short way from the wreck.
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "city/city_seams.h"
#include "core/class_instance.h"
#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "screens/loot_records.h"


struct BonusData {
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 10;

    LevelTaskType taskType = LevelTaskType::None;
    float probability = 0.1f; // chance for each candidate to drop, 0..1
    int minCount = 1;         // fewest candidates per destroyed object
    int maxCount = 1;         // most

    // Counts into 1..10, then maxCount raised to minCount.
    void Validate();
};

// A bonus kind, one settings asset each.
struct BonusSettings {
    static constexpr float kHopSpread = 3.5f;    // the hop lands within +-1.75 units on x and z
    static constexpr float kHopDuration = 1.5f;  // seconds

    BonusType bonusType = BonusType::Radiation;
    engine::TemplateRef templateRef; // "template": the pick-up, carrying the collector of its kind
    float probability = 0.1f;
    int minCount = 1;
    int maxCount = 1;
    std::vector<BonusData> settingsPerTaskType; // overrides; each task type at most once

    // The override for taskType, else the asset's own numbers. The look-up is built (and the numbers
    // validated) on first use.
    const BonusData& GetTaskSettings(LevelTaskType taskType);

private:
    void Build();

    bool m_built = false;
    std::map<LevelTaskType, BonusData> settings;
    BonusData commonSettings;
};

class BonusSpawner : public engine::Behaviour, public IBonusDropper, public ClassInstance<BonusSpawner> {
public:
    static constexpr const char* kInstanceName = "BonusSpawner";

    std::vector<engine::Asset<BonusSettings>> bonusSettings; // rolled in this order; each kind once

    // Every kind of the list (no hearts in the free mode) for one destroyed object of taskType.
    void SpawnAllBonuses(LevelTaskType taskType, const glm::vec3& position) override;
    // One kind: a count of candidates from the kind's numbers for taskType, each dropping by chance.
    void SpawnBonuses(BonusType bonusType, LevelTaskType taskType, const glm::vec3& position);

protected:
    // Creation: the first spawner of the world is the instance; a later one removes its object.
    void Awake() override;
    // Enabled: the saved state is written whenever a level-end window opens, so what was picked up
    // in the level is on disk however the level ends.
    void OnEnable() override;
    void OnDisable() override;

private:
    BonusSpawner* Live();
    void BuildTypeMap();

    bool m_typeMapBuilt = false;
    std::map<BonusType, BonusSettings*> settings;
    engine::Connection m_levelEnded;
};
