/*
 * Holds a body's settings, velocities and pending pushes, and passes them to the physics world and
 * its Bullet body. Setters store the value, then report it through SettingsChanged or write
 * straight to the live body. OnEnable joins the world; OnDisable and OnDestroy leave it. Without a
 * body state, settings and velocities stay in the fields while new forces are dropped.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
constexpr float kMinMass = 1e-4f;

} // namespace

Rigidbody::~Rigidbody() {
    if (m_physics && m_state) m_physics->Remove(this);
}

void Rigidbody::OnEnable() {
    m_physics = PhysicsWorld::Of(gameObject()->world());
    if (m_physics) m_physics->Add(this);
}

void Rigidbody::OnDisable() {
    if (m_physics) m_physics->Remove(this);
    // With the pointer cleared, a later OnDestroy or the destructor does not remove the body
    // again.
    m_physics = nullptr;
}

void Rigidbody::OnDestroy() {
    if (m_physics) m_physics->Remove(this);
    m_physics = nullptr;
}

void Rigidbody::SettingsChanged() {
    if (m_physics) m_physics->Changed(this);
}

void Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass)) return;
    if (mass < kMinMass) {
        Log::Warning(fmt::format("Rigidbody on '{}': mass {} is too small; using {}", gameObject() ? gameObject()->name() : "",
                                 mass, kMinMass));
        // The clamp precedes the comparison, so asking for 0 twice warns twice but reports at most
        // one change.
        mass = kMinMass;
    }
    if (mass == m_mass) return;
    m_mass = mass;
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    // NaN has to be stopped here: std::max(0.0f, NaN) gives 0 and would quietly erase the drag.
    if (!std::isfinite(drag) || drag == m_drag) return;
    m_drag = std::max(0.0f, drag);
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag == m_angularDrag) return;
    m_angularDrag = std::max(0.0f, drag);
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == m_useGravity) return;
    m_useGravity = use;
    SettingsChanged();
}

void Rigidbody::SetType(RigidbodyType type) {
    if (type == m_type) return;
    m_type = type;
    SettingsChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    if (constraints == m_constraints) return;
    m_constraints = constraints;
    if (m_state && m_state->body && !m_state->dirty) {
        // Cheap enough to apply in place; no rebuild.
        btVector3 linear(1, 1, 1), angular(1, 1, 1);
        for (int i = 0; i < 3; ++i) {
            // Bits 1 to 3 are the position axes and 4 to 6 the rotation axes. FreezePositionY is 1
            // << 2, matched at i = 1, so the linear factor becomes (1, 0, 1).
            if (static_cast<uint8_t>(constraints) & (1 << (1 + i))) linear[i] = 0;
            if (static_cast<uint8_t>(constraints) & (1 << (4 + i))) angular[i] = 0;
        }
        m_state->body->setLinearFactor(linear);
        m_state->body->setAngularFactor(angular);
        // Bullet's factors scale forces and impulses, not motion already under way, so velocity on
        // the frozen axes is zeroed here.
        m_state->body->setAngularVelocity(m_state->body->getAngularVelocity() * angular);
        m_state->body->setLinearVelocity(m_state->body->getLinearVelocity() * linear);
        return;
    }
    SettingsChanged();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Clears all three rotation bits first, so unfreezing also drops a single frozen axis, while
    // position bits stay: 20 (position Y, rotation X) becomes 4, or 116 when freezing.
    const auto bits = static_cast<uint8_t>(m_constraints) & ~static_cast<uint8_t>(RigidbodyConstraints::FreezeRotation);
    SetConstraints(static_cast<RigidbodyConstraints>(
        bits | (freeze ? static_cast<uint8_t>(RigidbodyConstraints::FreezeRotation) : 0)));
}

void Rigidbody::SetLoosePiece(bool loose) {
    if (loose == m_loosePiece) return;
    m_loosePiece = loose;
    if (m_physics && m_state) m_physics->impl().SetLoose(*m_state, loose);
}

glm::vec3 Rigidbody::velocity() const {
    if (m_state && m_state->body) return ToGlm(m_state->body->getLinearVelocity());
    return m_velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity)) return;
    m_velocity = velocity;
    // For a kinematic body the value is only stored. Other bodies are also activated, since Bullet
    // does not move a sleeping body by its velocity.
    if (m_state && m_state->body && m_type != RigidbodyType::Kinematic) {
        m_state->body->setLinearVelocity(ToBt(velocity));
        m_state->body->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (m_state && m_state->body) return ToGlm(m_state->body->getAngularVelocity());
    return m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity)) return;
    m_angularVelocity = velocity;
    if (m_state && m_state->body && m_type != RigidbodyType::Kinematic) {
        m_state->body->setAngularVelocity(ToBt(velocity));
        m_state->body->activate(true);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!m_state || !Finite(force)) return; // an inactive body takes no forces
    switch (mode) {
    case ForceMode::Force: m_force += force; break;
    // Uses the mass at the time of the call, so it can share the force sum: acceleration 3 on mass
    // 2 adds 6.
    case ForceMode::Acceleration: m_force += force * m_mass; break;
    case ForceMode::Impulse: m_impulse += force; break;
    case ForceMode::VelocityChange: m_deltaVelocity += force; break;
    }
    m_hasPending = true;
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!m_state || !Finite(torque)) return;
    switch (mode) {
    case ForceMode::Force: m_torque += torque; break;
    // Kept apart from m_torque, because the torque needed for an angular acceleration depends on
    // the body's inertia, not on its mass alone.
    case ForceMode::Acceleration: m_angularAcceleration += torque; break;
    case ForceMode::Impulse: m_angularImpulse += torque; break;
    case ForceMode::VelocityChange: m_deltaAngularVelocity += torque; break;
    }
    m_hasPending = true;
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    if (!m_state || !Finite(force) || !Finite(position)) return;
    // The arm starts at the transform's position. Arm (0, 1, 0) with force (1, 0, 0) gives torque
    // (0, 0, -1).
    const glm::vec3 arm = position - transform().position();
    AddForce(force, mode);
    const glm::vec3 torque = glm::cross(arm, force);
    // Mass-free modes turn the arm's torque into an angular change the same way.
    AddTorque(torque, mode);
}

bool Rigidbody::IsSleeping() const { return m_state && m_state->body && !m_state->body->isActive(); }

void Rigidbody::WakeUp() {
    if (m_state && m_state->body) m_state->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!m_state || !m_state->body || m_type != RigidbodyType::Dynamic) return;
    // Both velocities are cleared so the body does not resume its old motion when something wakes
    // it.
    m_state->body->setLinearVelocity(btVector3(0, 0, 0));
    m_state->body->setAngularVelocity(btVector3(0, 0, 0));
    m_state->body->setActivationState(ISLAND_SLEEPING);
}

} // namespace engine
