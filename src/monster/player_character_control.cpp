/*
 * Moves a monster by writing its transform from the steering vector given to Move, then passes the
 * amounts it used to the animator. Start has to run first: it fills the settings copy, and Move
 * returns early until m_isStarted is set. Update only counts preIgnitionTime down. The stop flags
 * and the attack flag change nothing by themselves; the next Move reads them.
 */
#include "monster/player_character_control.h"

#include <algorithm>

#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace {
constexpr float kParameterDampTime = 0.1f;
} // namespace

void PlayerCharacterControl::Start() {
    engine::GameObject* self = gameObject();
    m_Animator = engine::Ref<engine::Animator>(self->GetComponent<engine::Animator>());
    m_Rigidbody = engine::Ref<engine::Rigidbody>(self->GetComponent<engine::Rigidbody>());
    // Contacts could otherwise spin the body against the turning Move does on the transform. The
    // existing constraints are kept by the bitwise or.
    if (engine::Rigidbody* body = m_Rigidbody.get())
        body->SetConstraints(body->constraints() | engine::RigidbodyConstraints::FreezeRotation);
    if (const PlayerColliderScript* monster = self->GetComponent<PlayerColliderScript>())
        settings = monster->settingsRecord().movementSettings;
    m_isStarted = true;
}

void PlayerCharacterControl::Update() {
    if (preIgnitionTime > 0.0f) preIgnitionTime -= engine::Time::deltaTime();
}

void PlayerCharacterControl::Move(const glm::vec3& move, bool rageOn, float turnSpeed) {
    if (!m_isStarted) return;
    engine::Transform& t = transform();
    // Direction only, in the monster's own frame, with its vertical part dropped: Move never climbs.
    glm::vec3 local = t.InverseTransformDirection(move);
    local.y = 0.0f;
    m_TurnAmount = local.x;
    m_ForwardAmount = std::max(local.z, 0.0f);
    if (rageOn) m_ForwardAmount = settings.rageSpeed;
    if (isPerformingAttackAnim) m_ForwardAmount = 0.0f;

    // With a local move of 0.5 sideways and 2 ahead, turnSpeed 90 and a step of 0.02, the monster
    // turns 0.9 degrees, then walks 0.04 units along its new forward axis, because forward() is
    // read after the turn.
    const float step = engine::Time::deltaTime();
    // Positive turns right: clockwise seen from above, which is a positive angle about +y here.
    if (!rotationStopped) t.Rotate(glm::vec3(0.0f, 1.0f, 0.0f), m_TurnAmount * turnSpeed * step, engine::Space::Self);
    if (!forwardMovementStopped) t.SetPosition(t.position() + t.forward() * (m_ForwardAmount * step));

    // Written even while held still, so a frozen cast keeps the walk animation of the input.
    if (engine::Animator* animator = m_Animator.get()) {
        animator->SetFloat("Forward", m_ForwardAmount, kParameterDampTime, step);
        animator->SetFloat("Turn", m_TurnAmount, kParameterDampTime, step);
        animator->SetFloat("PreIgnitionTime", preIgnitionTime);
    }
}

// Clears the attack flag as well as both stops, which UnfreezeMovement does not; preIgnitionTime
// keeps running.
void PlayerCharacterControl::ResetState() {
    isPerformingAttackAnim = false;
    forwardMovementStopped = false;
    rotationStopped = false;
}

void PlayerCharacterControl::FreezeMovement() {
    forwardMovementStopped = true;
    rotationStopped = true;
}

void PlayerCharacterControl::UnfreezeMovement() {
    forwardMovementStopped = false;
    rotationStopped = false;
}
