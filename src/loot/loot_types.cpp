/*
 * Ties string names to the loot components and records, their fields and their callable
 * operations, for the engine's reflection. One call to RegisterLootTypes registers the goals,
 * bonuses, pick-ups and lootboxes. The names are separate strings, so renaming a C++ member does
 * not change the name it is registered under.
 */
#include "loot/loot_types.h"

#include "loot/bonus_collector.h"
#include "loot/bonus_spawner.h"
#include "loot/level_goals.h"
#include "loot/lootbox_spawner.h"
#include "platform/scene/reflect.h"

void RegisterLootTypes() {
    using engine::RegisterComponent;
    using engine::RegisterRecord;

    // Has no fields, as the goal is worked out from the world at each query.
    RegisterComponent<LevelGoals>("LevelGoals");

    // No ranges are set here; the numbers are validated when BonusSettings is first asked for a
    // task type.
    RegisterRecord<BonusData>("BonusData")
        .Field("taskType", &BonusData::taskType)
        .Field("probability", &BonusData::probability)
        .Field("minCount", &BonusData::minCount)
        .Field("maxCount", &BonusData::maxCount);
    // The field is called "template", a reserved word in C++, so the member behind it has another
    // name.
    RegisterRecord<BonusSettings>("BonusSettings")
        .Field("bonusType", &BonusSettings::bonusType)
        .Field("template", &BonusSettings::templateRef)
        .Field("probability", &BonusSettings::probability)
        .Field("minCount", &BonusSettings::minCount)
        .Field("maxCount", &BonusSettings::maxCount)
        .Field("settingsPerTaskType", &BonusSettings::settingsPerTaskType);
    RegisterComponent<BonusSpawner>("BonusSpawner").Field("bonusSettings", &BonusSpawner::bonusSettings);

    // Only the cooling time is registered; the start time, speed and magnet flag are set while the
    // pick-up runs. CollectBonus is virtual, so calling it through this pointer runs the override
    // of the object's own kind.
    RegisterComponent<BonusCollector>("BonusCollector")
        .Field("coolingTime", &BonusCollector::coolingTime)
        .Operation("CollectBonus", &BonusCollector::CollectBonus);
    // The three kinds add no fields of their own and name BonusCollector as their base.
    RegisterComponent<RageBonusCollector>("RageBonusCollector").Base<BonusCollector>();
    RegisterComponent<FirebreathBonusCollector>("FirebreathBonusCollector").Base<BonusCollector>();
    RegisterComponent<HeartBonusCollector>("HeartBonusCollector").Base<BonusCollector>();

    RegisterRecord<LootboxSpawn>("LootboxSpawn").Field("lootbox", &LootboxSpawn::lootbox);
    RegisterComponent<LootboxSpawner>("LootboxSpawner")
        .Field("spawnInterval", &LootboxSpawner::spawnInterval)
        .Field("spawnRandomAdditive", &LootboxSpawner::spawnRandomAdditive)
        .Field("lootboxSpawns", &LootboxSpawner::lootboxSpawns)
        .Field("spawnPoints", &LootboxSpawner::spawnPoints)
        .Field("chestTemplate", &LootboxSpawner::chestTemplate)
        .Operation("SpawnLootbox", &LootboxSpawner::SpawnLootbox);
    RegisterComponent<LootboxController>("LootboxController")
        .Field("parachute", &LootboxController::parachute)
        .Field("showThenLanded", &LootboxController::showThenLanded)
        .Field("chestModel", &LootboxController::chestModel)
        .Field("lootbox", &LootboxController::lootbox)
        .Operation("Collect", &LootboxController::Collect)
        .Operation("OnLanded", &LootboxController::OnLanded);
}
