#pragma once
// Rigidbody: makes its object's colliders (on the object and its children, down to the next body) one
// simulated body. Three kinds:
//
//   Dynamic          moved by the simulation; gravity, forces, contacts. Writing its transform
//                    teleports it at the next step (its velocity is kept).
//   Kinematic        moved only by its transform; pushes dynamic bodies, is never pushed, and still
//                    reports contacts with static colliders and triggers.
//   TransformDriven  moved by its transform (the monsters), yet stopped by what it walks into. It is a
//                    dynamic body in Bullet: before each step its pose is taken from the transform when
//                    game code moved it and its velocity is cleared (only a falling speed is kept, when
//                    it uses gravity), so the transform is the one authority for where it goes; the
//                    contact solver then pushes it out of static geometry and the corrected pose is
//                    written back to the transform after the step. It never sleeps. A kinematic body
//                    would report the same contacts but walk through walls.
//
// Forces and torques (ForceMode::Force, "continuous") are accumulated and act over the next physics
// step only, as every force the game adds in one step does; impulses and velocity changes are applied
// at the start of that step. Adding any of them wakes a sleeping body.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
struct BodyState;

enum class RigidbodyType { Dynamic, Kinematic, TransformDriven };

enum class ForceMode {
    Force,          // newtons over the next step (uses the mass)
    Acceleration,   // metres per second squared over the next step (ignores the mass)
    Impulse,        // newton seconds, at once (uses the mass)
    VelocityChange, // metres per second, at once (ignores the mass)
};

// Frozen axes in world space; values combine as bits.
enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(bits)) != 0;
}

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    void SetMass(float mass);              // at least 0.0001
    float drag() const { return m_drag; }  // linear damping per second, 0 = none
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);

    RigidbodyType type() const { return m_type; }
    void SetType(RigidbodyType type);
    bool isKinematic() const { return m_type == RigidbodyType::Kinematic; }
    void SetIsKinematic(bool kinematic) { SetType(kinematic ? RigidbodyType::Kinematic : RigidbodyType::Dynamic); }

    RigidbodyConstraints constraints() const { return m_constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool freezeRotation() const { return HasAny(m_constraints, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    // Counted against the physics world's cap on loose bodies while active (debris, broken pieces).
    bool loosePiece() const { return m_loosePiece; }
    void SetLoosePiece(bool loose);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;          // radians per second, world space
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes at a world point: the force plus the torque it makes about the body's origin.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    friend void RegisterPhysicsTypes();

    void SettingsChanged();

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    RigidbodyType m_type = RigidbodyType::Dynamic;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    bool m_loosePiece = false;

    // Kept here while the body is not in a physics world; handed over when it joins.
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
    // Accumulated until the next step (world space).
    glm::vec3 m_force{0.0f}, m_torque{0.0f};
    glm::vec3 m_deltaVelocity{0.0f}, m_impulse{0.0f};
    glm::vec3 m_deltaAngularVelocity{0.0f}, m_angularImpulse{0.0f}, m_angularAcceleration{0.0f};
    bool m_hasPending = false;

    PhysicsWorld* m_physics = nullptr;
    BodyState* m_state = nullptr;
};

} // namespace engine
