#pragma once
// PlayerAIControl: the boss's driver, on the boss manager's object. Every frame it steers the boss's
// movement component towards its target (the player's monster, or a building it chose to smash);
// twice a second it re-checks the target; every actionTimeoutPeriod seconds it draws the next
// behaviour state from the boss's decision tables and starts rage or the special ability on the
// boss's body. The body does the fighting; the AI only says where to go and what to start.
//
// An action whose end never comes (an ability that never reports back) is closed at the next state
// time-out, so the AI never waits on it; a late end report of a closed action changes nothing.
//
// AICollider: a sphere sensor that keeps a list of the living buildings inside it.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/game_enums.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"

class BuildingController;
class PlayerCharacterControl;
class PlayerColliderScript;

class PlayerAIControl : public engine::Behaviour {
public:
    static constexpr float aiTimeTick = 0.5f; // seconds between target checks
    static constexpr int kBuildingDraws = 10;
    const glm::vec3 groundPlane{1.0f, 0.0f, 1.0f};

    float moveRate = 1.0f;
    float turnRate = 1.0f;
    float turnRateRaged = 0.1f;
    float actionTimeoutPeriod = 10.0f;
    float playerNearDistance = 2.0f;
    // Before a rage or a special ability the boss stands and glows for this long, so the
    // player can read what is coming and get out of the way.
    float windUpSeconds = 0.9f;

    // The boss manager's choice: the boss's root, movement component and body.
    void UpdateBoss(engine::GameObject* bossGO);
    // Re-reads the player's monster, frees the boss's movement and chooses the target again.
    void UpdateTarget();
    void FindNewTarget();
    // A random living building (10 draws at most), or nullptr.
    BuildingController* FindAnyBuilding();
    void TriggerBossStateChange();
    BossState ChooseNextState();
    void OnBossActionEnd();
    // The steering of one frame (Update calls it).
    void Steer();
    // One target check (the routine calls it every aiTimeTick seconds).
    void CheckTarget();
    // The boss's health as a whole percentage; 0 (logged once) for a body without maximum health.
    int BossHealthPercent();

    BossState state() const { return m_state; }
    void SetState(BossState state) { m_state = state; }
    engine::GameObject* target() const { return m_target.get(); }
    float targetAngle() const { return m_targetAngle; }
    bool windingUp() const { return m_windUpLeft > 0.0f; }
    size_t buildingCount() const { return allBuildings.size(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // First frame: collects the scene's buildings once, targets, starts the two routines.
    void Start() override;
    void Update() override;

private:
    engine::Sequence TargetCheckLoop();
    engine::Sequence StateTimeoutLoop();
    void StartRoutines();
    bool PlayerIsNear() const;
    void StartAction(BossState action);
    void StepWindUp();
    void PerformAction(BossState action, uint32_t serial);

    engine::Ref<engine::GameObject> m_target;
    engine::Ref<engine::GameObject> bossTransform;
    float m_targetAngle = 0.0f;
    engine::Ref<engine::GameObject> m_Player;
    std::vector<engine::Ref<BuildingController>> allBuildings;
    engine::Ref<PlayerCharacterControl> m_BossCharacter;
    engine::Ref<PlayerColliderScript> m_BossColliderScript;
    BossState m_state = BossState::Default;
    uint32_t m_actionSerial = 0; // the action whose end report counts
    bool m_actionPending = false;
    float m_windUpLeft = 0.0f; // seconds of the wind-up still to come
    BossState m_windUpAction = BossState::Default;
    bool m_noHpMaxLogged = false;
    engine::Connection m_monsterChanged;
};

class AICollider : public engine::Behaviour {
public:
    float radius = 5.0f;
    std::vector<engine::Ref<engine::GameObject>> objects;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
