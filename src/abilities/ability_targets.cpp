/*
 * Sorts the object an ability touched into building, prop, enemy or monster, and finds the
 * ability's owner and upgrade values. Each sorting function accepts null and checks the tag before
 * it looks for the component, so callers can pass on a HitObject result and test only the answer.
 */
#include "abilities/ability_targets.h"

#include "city/destructibles.h"
#include "monster/player_collider_script.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

engine::GameObject* HitObject(engine::Collider* collider) { return ContactObject(collider); }

IMonsterBuildingTarget* BuildingOf(engine::GameObject* object) {
    if (!object || !object->CompareTag("Building")) return nullptr;
    return object->GetComponent<IMonsterBuildingTarget>();
}

UtilityController* PropOf(engine::GameObject* object) {
    if (!object || !object->CompareTag("Utility")) return nullptr;
    return object->GetComponent<UtilityController>();
}

// Goes through PropOf, so an enemy must carry the "Utility" tag as well as the task type.
UtilityController* EnemyOf(engine::GameObject* object) {
    UtilityController* prop = PropOf(object);
    return prop && prop->objectType == LevelTaskType::Enemies ? prop : nullptr;
}

PlayerColliderScript* MonsterOf(engine::GameObject* object) {
    if (!object || !object->CompareTag("Gorlax")) return nullptr;
    return object->GetComponent<PlayerColliderScript>();
}

PlayerColliderScript* OwnerBody(const engine::GameObject& abilityObject) {
    return abilityObject.GetComponentInParent<PlayerColliderScript>(true);
}

// Asks the manager on every call, so a caller that keeps the result misses later upgrades.
float AbilityUpgradeValue(UpgradeType type, float fallback) {
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    return upgrades ? upgrades->GetUpgradeValue(type) : fallback;
}
