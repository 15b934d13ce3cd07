#pragma once
// ParticleSystemRunner: the effects' part of the animate step (after timed sequences, before
// LateUpdate). Steps every enabled particle system (collision rays against the world as the frame's
// physics steps left it), then dispatches the particle collision reports, then records trail points
// at the objects' positions of this frame. Add it once per world: world.AddSystem<ParticleSystemRunner>().
// Systems and trails enabled before it was added are picked up at its first step.
//
// Collision rays go through a query callback; without one set, the world's PhysicsWorld (when it has
// one) answers them (solid colliders only: triggers let particles through), and without either,
// particles pass through everything. With a PhysicsWorld, its gravity moves the particles.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace engine {

class Component;
class ParticleSystem;
class PhysicsWorld;
class TrailRenderer;

struct ParticleRayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    GameObject* object = nullptr;
    Component* collider = nullptr; // optional
};

// Nearest hit of the ray (unit direction) within maxDistance on the layers of layerMask, or false.
using ParticleRayQuery =
    std::function<bool(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask, ParticleRayHit& hit)>;

struct ParticleStepContext {
    const ParticleRayQuery* rayQuery = nullptr; // nullptr: no collisions
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

class ParticleSystemRunner final : public WorldSystem {
public:
    void Animate(World& world, float deltaTime) override;

    // Replaces the physics world as the answer to collision rays (tests, special worlds); {} goes back.
    void SetRayQuery(ParticleRayQuery query) { m_query = std::move(query); }
    // Gravity for particles when the world has no PhysicsWorld (otherwise the physics gravity).
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Called by the components when they are enabled / disabled.
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void Add(TrailRenderer* trail);
    void Remove(TrailRenderer* trail);

private:
    void PickUpExisting(World& world);
    void Dispatch(ParticleSystem& system);

    bool m_scanned = false;
    ParticleRayQuery m_query;
    ParticleRayQuery m_physicsQuery;
    PhysicsWorld* m_physicsQueryWorld = nullptr;
    std::vector<Ref<ParticleSystem>> m_systems;
    std::vector<Ref<TrailRenderer>> m_trails;
};

} // namespace engine
