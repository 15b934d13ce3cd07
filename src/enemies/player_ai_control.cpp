/*
 * Drives one boss from two timed routines and a per-frame update that share m_state, m_target and
 * the record of the pending action. The time-out routine draws a state; a rage or special ability
 * then passes through StartAction, a wind-up counted down in Update, and PerformAction, whose
 * callback reports the end and may draw the next state. Other states only choose a target, which
 * Steer turns into a movement call. UpdateBoss has to supply the boss's handles first, since
 * steering and actions do nothing without them. The sphere sensor at the end keeps a list of its
 * own, which the boss code does not read.
 */
#include "enemies/player_ai_control.h"

#include <algorithm>
#include <cmath>

#include "city/destructibles.h"
#include "core/game_manager.h"
#include "enemies/boss_manager.h"
#include "monster/monster_selector.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace {
// The angle from `from` to `to` in degrees, signed by the turn about `axis` (positive: to the right
// of `from` seen from above); 0 when either has no length.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    // A zero-length vector has no direction, and dividing by the product would give no usable
    // number. The clamp below is needed because rounding can push the quotient just past 1, where
    // acos returns NaN. Example about the up axis: from (0,0,1) to (1,0,0) the cosine is 0 and the
    // cross product is (0,1,0), so the result is +90.
    const float lengths = glm::length(from) * glm::length(to);
    if (lengths < 1e-12f) return 0.0f;
    const float cosine = std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(cosine));
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

bool IsLivingBuilding(const engine::GameObject* object) {
    const BuildingController* building = object ? object->GetComponent<BuildingController>() : nullptr;
    return building && building->IsAlive();
}
} // namespace

// Before Start has run, the routines are left for Start to launch; launching them here too would
// leave two copies of each loop running.
void PlayerAIControl::OnEnable() {
    m_monsterChanged = GameManager::onMonsterChanged().Subscribe([this] { UpdateTarget(); });
    if (hasStarted()) StartRoutines(); // the routines stop while the object is off
}

void PlayerAIControl::OnDisable() { m_monsterChanged.Reset(); }

void PlayerAIControl::Start() {
    allBuildings.clear();
    // The list is filled once, so a building created later is never drawn as a target. Entries
    // stay when a building dies, which is why FindAnyBuilding checks each one it draws.
    for (BuildingController* building : engine::FindObjectsOfType<BuildingController>(true))
        allBuildings.emplace_back(building);
    UpdateTarget();
    StartRoutines();
}

void PlayerAIControl::StartRoutines() {
    StartSequence(TargetCheckLoop());
    StartSequence(StateTimeoutLoop());
}

engine::Sequence PlayerAIControl::TargetCheckLoop() {
    while (true) {
        // The wait comes first: Start has just chosen a target, so the first check is due one tick
        // later.
        co_await engine::WaitSeconds{aiTimeTick};
        CheckTarget();
    }
}

engine::Sequence PlayerAIControl::StateTimeoutLoop() {
    while (true) {
        if (actionTimeoutPeriod > 0.0f) co_await engine::WaitSeconds{actionTimeoutPeriod};
        else co_await engine::WaitFrame{}; // a period of 0 or less: once a frame, never a busy loop
        if (m_actionPending) {
            // The action never reported its end: it is over now, and its late report is ignored.
            ++m_actionSerial;
            // Serial and flag change before ActionEnd. Should that call report the end at once,
            // the callback finds its number outdated (say 5 against 6) and returns, so the next
            // state is drawn only once, below.
            m_actionPending = false;
            if (PlayerColliderScript* body = m_BossColliderScript.get(); body && body->hasPendingAction()) body->ActionEnd();
        }
        TriggerBossStateChange();
    }
}

// Passing nullptr empties all three handles, and Steer then returns early.
void PlayerAIControl::UpdateBoss(engine::GameObject* bossGO) {
    bossTransform = engine::Ref<engine::GameObject>(bossGO);
    m_BossCharacter = engine::Ref<PlayerCharacterControl>(bossGO ? bossGO->GetComponent<PlayerCharacterControl>() : nullptr);
    m_BossColliderScript = engine::Ref<PlayerColliderScript>(bossGO ? bossGO->GetComponent<PlayerColliderScript>() : nullptr);
}

void PlayerAIControl::UpdateTarget() {
    m_Player = engine::Ref<engine::GameObject>(MonsterSelector::Player());
    if (BossManager::ActiveBoss()) {
        if (PlayerCharacterControl* character = m_BossCharacter.get()) {
            character->isPerformingAttackAnim = false;
            character->forwardMovementStopped = false;
            character->rotationStopped = false;
        }
    }
    FindNewTarget();
}

// The player is the default in every state. Only RoamingAround looks for a building, and it keeps
// the player when no draw finds a living one.
void PlayerAIControl::FindNewTarget() {
    m_target = m_Player;
    if (m_state != BossState::RoamingAround) return;
    if (BuildingController* building = FindAnyBuilding()) m_target = engine::Ref<engine::GameObject>(building->gameObject());
}

BuildingController* PlayerAIControl::FindAnyBuilding() {
    if (allBuildings.empty()) return nullptr;
    // Draws may repeat, so a miss does not prove that no building is left: with 1 alive among 100,
    // ten draws find it only about one time in ten.
    for (int i = 0; i < kBuildingDraws; ++i) {
        const int index = engine::Random::Range(0, static_cast<int>(allBuildings.size()));
        BuildingController* building = allBuildings[static_cast<size_t>(index)].get();
        if (building && building->IsAlive()) return building;
    }
    return nullptr;
}

void PlayerAIControl::Update() {
    // The wind-up goes first, so the frame that ends it has already lifted the movement stop when
    // Steer calls Move.
    StepWindUp();
    Steer();
}

void PlayerAIControl::Steer() {
    const engine::GameObject* goal = m_target.get();
    PlayerCharacterControl* character = m_BossCharacter.get();
    const engine::GameObject* boss = bossTransform.get();
    if (!goal || !character || !boss) return;
    const PlayerColliderScript* body = m_BossColliderScript.get();
    const bool rageOn = body && body->RageTime() > 0.0f;
    const float turnSpeed = body ? body->turnSpeed : 0.0f;

    const engine::Transform& t = boss->transform();
    // Dropping the height keeps a pitched boss from shortening its forward step. If it faces
    // straight up or down nothing is left to normalize, and +z stands in.
    glm::vec3 fwd = t.forward() * groundPlane;
    const float fwdLength = glm::length(fwd);
    fwd = fwdLength > 1e-6f ? fwd / fwdLength : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 toTarget = goal->transform().position() - t.position();
    const float angle = SignedAngle(fwd, toTarget, glm::vec3(0.0f, 1.0f, 0.0f));
    m_targetAngle = angle;

    const float rate = rageOn ? turnRateRaged : turnRate;
    float v = (angle < 0.0f ? -1.0f : 1.0f) * rate;
    // Step is the turn in one frame at a rate of 1. With turnSpeed 100 and a frame of 0.02 s it is
    // 2 degrees: a target 1 degree away cuts v from 1 to 0.5. The check for step > 0 also avoids a
    // division by zero when no time passes or there is no body.
    const float step = turnSpeed * engine::Time::deltaTime();
    // One frame's turn never goes past the target.
    if (step > 0.0f && std::abs(angle) < std::abs(v * step)) v = angle / step;
    // The turn fades out within 10 degrees of the target: at 5 degrees half of v is used, at 40
    // degrees all of it.
    const float turn = v * std::clamp(std::abs(angle) / 10.0f, 0.0f, 1.0f);
    const glm::vec3 move = fwd * moveRate + t.right() * turn;
    character->Move(move, rageOn, turnSpeed);
}

bool PlayerAIControl::PlayerIsNear() const {
    const engine::GameObject* player = m_Player.get();
    const engine::GameObject* boss = bossTransform.get();
    if (!player || !boss) return false;
    return glm::distance(player->transform().position(), boss->transform().position()) < playerNearDistance;
}

// Replaces a target that is gone or is a dead building; the player's monster has no
// BuildingController and so is kept. Roaming also ends here as soon as the player is near, without
// waiting for the state time-out.
void PlayerAIControl::CheckTarget() {
    const engine::GameObject* goal = m_target.get();
    if (!goal) FindNewTarget();
    else if (goal->GetComponent<BuildingController>() && !IsLivingBuilding(goal)) FindNewTarget();
    if (m_state == BossState::RoamingAround && PlayerIsNear()) {
        // The state has to change before the call, because FindNewTarget reads it and would
        // otherwise pick a building again.
        m_state = BossState::Default;
        FindNewTarget();
    }
}

int PlayerAIControl::BossHealthPercent() {
    const PlayerColliderScript* body = m_BossColliderScript.get();
    if (!body) return 0;
    if (body->hpMax <= 0.0f) {
        if (!m_noHpMaxLogged) {
            m_noHpMaxLogged = true;
            engine::Log::Warning("Boss " + body->gameObject()->name() + " has no maximum health; its decisions take 0 %");
        }
        return 0;
    }
    const double percent = static_cast<double>(body->hpAmount) * 100.0 / static_cast<double>(body->hpMax);
    // Clamped before the cast, since converting a double outside int's range is undefined. Results
    // outside 0 to 100 are possible: 255 of 300 gives 85, 450 of 300 gives 150.
    return static_cast<int>(std::clamp(percent, -1000.0, 1000.0)); // fraction dropped
}

BossState PlayerAIControl::ChooseNextState() {
    if (PlayerIsNear()) return BossState::Default;
    const PlayerColliderScript* body = m_BossColliderScript.get();
    if (!body) return BossState::Default;
    return BossDecisions::GetDecision(body->settingsRecord().bossSettings, BossHealthPercent());
}

void PlayerAIControl::TriggerBossStateChange() {
    const BossState next = ChooseNextState();
    // Stored before the branch because FindNewTarget depends on it. Starting an action leaves the
    // current target as it is.
    m_state = next;
    if (next == BossState::Rage || next == BossState::SpecialAbility) StartAction(next);
    else FindNewTarget();
}

void PlayerAIControl::StartAction(BossState action) {
    PlayerColliderScript* body = m_BossColliderScript.get();
    if (!body) return;
    // A new number outdates the callback of any earlier action, so only the latest one can report
    // its end.
    const uint32_t serial = ++m_actionSerial;
    m_actionPending = true;
    if (windUpSeconds <= 0.0f) {
        PerformAction(action, serial);
        return;
    }
    // The wind-up: the boss stops where it stands (it keeps turning to the player) and glows; its
    // rage roars as it starts.
    m_windUpAction = action;
    m_windUpLeft = windUpSeconds;
    body->SetBossWarning(1.0f);
    if (PlayerCharacterControl* character = m_BossCharacter.get()) character->forwardMovementStopped = true;
}

void PlayerAIControl::StepWindUp() {
    if (m_windUpLeft <= 0.0f) return;
    PlayerColliderScript* body = m_BossColliderScript.get();
    m_windUpLeft -= engine::Time::deltaTime();
    const bool done = m_windUpLeft <= 0.0f || !m_actionPending; // a time-out closed the action meanwhile
    // The glow falls in step with the time left: 0.45 s of 0.9 s gives 0.5.
    if (body) body->SetBossWarning(done ? 0.0f : m_windUpLeft / windUpSeconds);
    if (!done) return;
    // Zeroed, and the boss released, before PerformAction: an end reported within that call may
    // start another wind-up, whose time and movement stop must not be overwritten.
    m_windUpLeft = 0.0f;
    if (PlayerCharacterControl* character = m_BossCharacter.get()) character->forwardMovementStopped = false;
    if (m_actionPending) PerformAction(m_windUpAction, m_actionSerial);
}

void PlayerAIControl::PerformAction(BossState action, uint32_t serial) {
    PlayerColliderScript* body = m_BossColliderScript.get();
    if (!body) return;
    // The callback may outlive this component, so it holds a handle that it can test instead of a
    // bare pointer.
    const engine::Ref<PlayerAIControl> self(this);
    body->PerformBossAction(action, [self, serial] {
        PlayerAIControl* ai = self.get();
        if (!ai || serial != ai->m_actionSerial || !ai->m_actionPending) return;
        // Cleared before OnBossActionEnd, which may start the next action and set the flag again.
        // It also makes a second report of the same action return early.
        ai->m_actionPending = false;
        ai->OnBossActionEnd();
    });
}

void PlayerAIControl::OnBossActionEnd() {
    // After a rage the boss keeps its state and target until the next time-out.
    if (m_state != BossState::Rage) TriggerBossStateChange();
}

// ---- AICollider ----

void AICollider::Start() {
    if (auto* sphere = gameObject()->GetComponent<engine::SphereCollider>()) sphere->SetRadius(radius);
}

void AICollider::OnTriggerEnter(engine::Collider* other) {
    // The sweep for dead buildings runs on every entry, even when the newcomer is not a building
    // itself.
    std::erase_if(objects, [](const engine::Ref<engine::GameObject>& ref) {
        const engine::GameObject* object = ref.get();
        const BuildingController* building = object ? object->GetComponent<BuildingController>() : nullptr;
        return building && !building->IsAlive();
    });
    engine::GameObject* object = ContactObject(other);
    if (object && object->CompareTag("Building")) objects.emplace_back(object);
}

void AICollider::OnTriggerExit(engine::Collider* other) {
    const engine::GameObject* object = ContactObject(other);
    if (!object) return;
    // Removes every entry of the object, so one exit also clears repeated entries.
    std::erase_if(objects, [object](const engine::Ref<engine::GameObject>& ref) { return ref.get() == object; });
}
