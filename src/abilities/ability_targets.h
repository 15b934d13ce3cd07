#pragma once
// What the ability objects hit and whom they belong to: the city's buildings and props, enemy
// vehicles (props whose task type is `Enemies`) and the monster bodies.
#include "city/city_targets.h"
#include "core/upgrades.h"

namespace engine {
class Collider;
class GameObject;
} // namespace engine

class PlayerColliderScript;
class UtilityController;

// The object a trigger report names: the body's object when the collider belongs to one.
engine::GameObject* HitObject(engine::Collider* collider);

// The building on an object tagged "Building", or nullptr (untagged, or no building component).
IMonsterBuildingTarget* BuildingOf(engine::GameObject* object);
// The prop on an object tagged "Utility", or nullptr.
UtilityController* PropOf(engine::GameObject* object);
// The prop when it is an enemy vehicle (its task type is `Enemies`), or nullptr.
UtilityController* EnemyOf(engine::GameObject* object);
// The monster body on an object tagged "Gorlax", or nullptr.
PlayerColliderScript* MonsterOf(engine::GameObject* object);

// The monster body an ability object belongs to: the nearest one on the object or above it.
PlayerColliderScript* OwnerBody(const engine::GameObject& abilityObject);

// The current upgrade value, or `fallback` when the level has no upgrade manager.
float AbilityUpgradeValue(UpgradeType type, float fallback);
