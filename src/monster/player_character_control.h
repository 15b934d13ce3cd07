#pragma once
// PlayerCharacterControl: a monster's locomotion. A driver (the player's input every physics step, the
// boss AI every frame) hands it one world-space steering vector per step; it turns the monster about
// its own vertical axis and walks it along its own forward axis, then feeds the animator the amounts
// it used. The transform is moved directly; the physics body only takes part in contacts. Two walking
// monsters (the player's and the boss) never walk into each other: a step that would bring their
// bodies closer than the sum of their radii stops at that distance, less a contact depth that keeps
// them touching, so their hits still land (never out of the play area).
#include <glm/glm.hpp>

#include "core/settings_records.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
} // namespace engine

class PlayerCharacterControl : public engine::Behaviour {
public:
    // Held still by the body during a fire breath or a cast; cleared together.
    bool forwardMovementStopped = false;
    bool rotationStopped = false;
    // An attack animation plays: the forward speed is 0 (this wins over rage); turning still works.
    bool isPerformingAttackAnim = false;
    // Seconds left of the rage pre-ignition, fed to the animator; counts down every frame, unclamped.
    float preIgnitionTime = 0.0f;
    // The monster's stride in its world: units walked per second at a forward amount of 1 (the walk
    // and the rage alike). The city is built at a giant's scale, so a shipped monster covers several
    // units a second; the animator keeps the unscaled amount, so its gait matches the input.
    float walkScale = 1.0f;

    // One steering step. `move` is world space: its forward part in the monster's frame is the forward
    // amount (never backwards; `walkScale` units per second each), its sideways part the turn amount (1 = full right turn at
    // `turnSpeed` degrees per second). `rageOn` runs at the rage speed whatever the input. Ignored
    // before the first frame. The step length is the engine's current one (fixed step in physics calls).
    void Move(const glm::vec3& move, bool rageOn, float turnSpeed);
    void ResetState();
    void FreezeMovement();
    void UnfreezeMovement();
    void OnAttackAnimStart() { isPerformingAttackAnim = true; }
    void OnAttackAnimStop() { isPerformingAttackAnim = false; }
    void ApplyPreIgnition() { preIgnitionTime = settings.ragePreIgnitionTime; }

    // How deep two monsters' bodies may press into each other: enough for a steady contact.
    static constexpr float kBodyContactDepth = 0.05f;
    // The radius of this monster's body on the ground (its capsule's, scaled); 0 without one.
    float BodyRadius() const;

    float turnAmount() const { return m_TurnAmount; }
    float forwardAmount() const { return m_ForwardAmount; }
    bool isStarted() const { return m_isStarted; }
    const MovementSettings& movementSettings() const { return settings; }

protected:
    // First frame: takes the animator and body of its own object, freezes the body's rotation and reads
    // the movement record of the body (PlayerColliderScript) on the same object.
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Moves this monster out of any other walking monster's body, along the line between them.
    void KeepApartFromOtherMonsters();
    // `position` kept inside every play area of the level.
    glm::vec3 InsidePlayAreas(glm::vec3 position) const;

    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::CapsuleCollider> m_body;
    float m_TurnAmount = 0.0f;
    float m_ForwardAmount = 0.0f;
    MovementSettings settings;
    bool m_isStarted = false;
};
