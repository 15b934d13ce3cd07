#pragma once
// The city's destructible objects: buildings that crumble in stages, one-shot props (cars, boats,
// cranes, enemy vehicles...), the loose pieces they fall into, and the trigger that closes an arena.
//
// A destroyed building or prop reports exactly one count of its task type to the level session and
// asks the bonus spawner for its drops exactly once, however many hits arrive in the same step
// (two bodies, a meteor and a shot, rage on a building a meteor already killed).
#include "city/city_targets.h"
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/settings_records.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class SoundManager;

// One crumble stage of a building.
struct BuildingStruct {
    engine::Ref<engine::GameObject> buildingMesh; // intact look of this stage
    engine::Ref<engine::GameObject> brokenMesh;   // loose pieces, each with its own body
    engine::Ref<engine::GameObject> buildingFX;   // dust / explosion effect
    float hpTrigger = 0.0f;                       // breaks when hit points are at or below this
};

class BuildingController : public engine::Behaviour, public IMonsterBuildingTarget {
public:
    LevelTaskType objectType = LevelTaskType::Buildings;
    int scoreValue = 30;
    float hitPoints = 1.0f;
    engine::Ref<engine::GameObject> lights;
    std::vector<BuildingStruct> buildingParts;

    // One hit of strength hitAmount from direction gVector (zero allowed: pieces then fly straight up).
    // Hits on a building that is already down change nothing.
    void HandleUpdate(float hitAmount, const glm::vec3& gVector) override;
    bool IsAlive() const override { return hitPoints > 0.0f; }
    // Which attack family a monster uses on this building (low attacks when true): the attacking
    // monster's own, or (without an argument) the player's selected monster's.
    bool IsLowBuilding(MonsterId attacker) const override;
    bool IsLowBuilding() const;
    int ScoreValue() const override { return scoreValue; }
    void OnUpdateLighting(bool isLightsOn);
    void SpawnBonuses();

    const glm::vec3& torqueVector() const { return m_torqueVector; }
    // Whether stage i has broken (its pieces got their push).
    bool IsStageBroken(size_t i) const { return i < m_stageBroken.size() && m_stageBroken[i]; }

protected:
    void Start() override;

private:
    void BreakStage(BuildingStruct& stage, const glm::vec3& push);

    glm::vec3 m_torqueVector{0.0f};
    engine::Ref<engine::Collider> myCollider;
    engine::Ref<SoundManager> soundManager;
    std::vector<bool> m_stageBroken;
};

class UtilityController : public engine::Behaviour, public IMonsterUtilityProp {
public:
    int ScoreValue() const override { return scoreValue; }
    LevelTaskType objectType = LevelTaskType::None;
    engine::Ref<engine::GameObject> buildingMesh;
    engine::Ref<engine::GameObject> brokenMesh;
    engine::Ref<engine::GameObject> buildingFX;
    engine::Ref<engine::GameObject> lights;
    float killTimer = 2.0f;
    bool isDisappearing = true;
    int scoreValue = 10;
    // Whether breaking it counts for the level's tasks. A spawn point's stand-in for an enemy that
    // was already counted stays an enemy in every other way (drops, aim, sounds) but counts no more.
    bool countsForTasks = true;

    // Breaks the prop, pushed from gVector. Ignored before the prop's first frame and once broken.
    void HandleUpdate(const glm::vec3& gVector);
    void UpdateState();
    void OnUpdateLighting(DayNightTime mode);
    // Contact of any kind: a monster ("Gorlax") breaks the prop, pushed along its forward direction.
    void OnCollided(engine::GameObject* other);
    void SpawnBonuses();
    bool IsAlive() const { return isAlive; }

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Collider> myCollider;
    engine::Ref<SoundManager> soundManager;
    std::vector<engine::Ref<engine::Rigidbody>> brokenPieces;
    bool isAlive = false;
    bool m_started = false;
};

// On a loose piece: gone two seconds after it first lands on "Terrain". Pieces that never land (in
// water, on a roof) go once they fall below killHeight or have lived maxLifetime seconds, so no
// piece lives for the rest of the level.
class BrickColliderScript : public engine::Behaviour {
public:
    float killHeight = -20.0f;
    float maxLifetime = 12.0f;

    bool isDestroying() const { return m_isDestroying; }

protected:
    void OnEnable() override { m_age = 0.0f; }
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool m_isDestroying = false;
    float m_age = 0.0f;
};

// A trigger volume that closes an arena when the player's monster is in it and the level's other
// tasks are done (the showdown comes after the city): it switches its lists (the walls on, the gate
// off) and brings every other monster body that is not in the volume (the boss) in with it,
// `bringInDistance` from the volume's centre on the side away from the player, facing the player.
// Another monster walking in alone closes nothing: the boss must never shut the player out. The
// walls carry a PlayArea of their own, so once they stand both fight inside.
class ArenaWallsTrigger : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> toEnable;
    std::vector<engine::Ref<engine::GameObject>> toDisable;
    float bringInDistance = 6.0f;

    void DoTrigger();

    bool closed() const { return m_closed; }

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void TryToClose();
    void BringInOthers(const engine::GameObject& player);
    std::vector<engine::Ref<engine::GameObject>> m_inside; // monster bodies in the volume now
    bool m_closed = false;
};

// The object a contact came from: the body's object when the collider belongs to one.
engine::GameObject* ContactObject(engine::Collider* collider);
