#pragma once
// ParticleSystem: point particles emitted from the object's position into a cone around its forward
// (+z) axis, moved by their speed and gravity, optionally stopped by the physics world. Particles live
// in world space (a moving emitter leaves them behind). The ParticleSystemRunner steps every enabled
// system once per frame in the animate step, by the scaled frame time (real time with useUnscaledTime).
//
// Playing: Play() starts a cycle of `duration` seconds (bursts fire when the cycle time reaches their
// time, rateOverTime emits continuously); looping systems start the next cycle, others stop emitting
// and stay playing until their last particle dies. Stop() ends emission at once; live particles fly
// on. playOnAwake systems play whenever they become active and enabled; hiding or disabling a system
// stops it and clears its particles.
//
// Collisions (collisionEnabled): every step each particle's path is ray cast against the physics world
// (layers in collidesWith). A hit records a ParticleCollisionEvent, takes lifetimeLoss x its start
// lifetime (1: it dies there) and, if it survives, bounces. After all systems stepped, the runner calls
// IParticleCollisionHandler::OnParticleCollision(other) once per object hit, on every active and
// enabled component of the system's object that implements it; GetCollisionEvents reads that object's
// events of the step. Events stay readable until the system's next step that moves time.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/time/random.h"

namespace engine {

class GameObject;
struct ParticleStepContext;

struct ParticleBurst {
    float time = 0.0f;          // seconds into the cycle
    int count = 30;
    int cycleCount = 1;         // how many times it fires per cycle
    float repeatInterval = 0.01f;
};

// What a renderer reads: world position, size and colour of every live particle.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float size = 1.0f;
    glm::vec4 color{1.0f};
};

struct ParticleCollisionEvent {
    glm::vec3 intersection{0.0f};
    glm::vec3 normal{0.0f};   // of the surface hit, unit
    glm::vec3 velocity{0.0f}; // of the particle as it hit
    Ref<GameObject> other;
    Ref<Component> colliderComponent; // the collider hit, when the query reports one
};

// Implemented by components that want to hear about their object's particle hits.
class IParticleCollisionHandler {
public:
    virtual void OnParticleCollision(GameObject* other) = 0;

protected:
    ~IParticleCollisionHandler() = default;
};

class ParticleSystem : public Behaviour {
public:
    // --- Main ---
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f; // x the runner's gravity
    int maxParticles = 1000;
    uint32_t randomSeed = 0;      // 0: seeded from the instance id
    // --- Emission ---
    float rateOverTime = 10.0f;   // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // --- Shape ---
    float spreadAngle = 25.0f;    // half angle of the emission cone, degrees (0 straight ahead, 180 all round)
    float shapeRadius = 0.0f;     // particles start within this distance of the object
    // --- Collision ---
    bool collisionEnabled = false;
    uint32_t collidesWith = 0xffffffffu; // layer mask
    float bounce = 0.0f;          // share of the normal speed kept, reflected
    float dampen = 0.0f;          // share of the tangential speed lost
    float lifetimeLoss = 1.0f;    // share of the start lifetime a hit takes
    bool sendCollisionMessages = true;

    void Play();
    void Stop();
    void Clear();
    // Emits count particles now (outside the bursts).
    void Emit(int count);
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_emitting; }
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    float time() const { return m_time; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }

    int burstCount() const { return static_cast<int>(bursts.size()); }
    // Sets the count of one burst and leaves its other settings; negative counts read as 0.
    // An index out of range is logged and ignored.
    void SetBurstCount(int index, int count);

    // Clears `out` and fills it with this step's events against `other`; returns how many. Reuses
    // the vector's storage.
    int GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const;
    // Objects hit in the last step, in order of their first hit.
    const std::vector<Ref<GameObject>>& collidedObjects() const { return m_hitObjects; }

    // One step of deltaTime seconds. Called by the runner; runs no game code.
    void Simulate(float deltaTime, const ParticleStepContext& context);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ParticleSystemRunner;
    void Restart();
    void EmitOne();
    void Move(Particle& p, float deltaTime, const ParticleStepContext& context);
    void RunCycle(float deltaTime);

    std::vector<Particle> m_particles;
    std::vector<ParticleCollisionEvent> m_events;
    std::vector<Ref<GameObject>> m_hitObjects;
    std::vector<int> m_burstFired; // per burst: firings done this cycle
    RandomSource m_random;
    bool m_seeded = false;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0.0f;
    float m_rateCarry = 0.0f;
    bool m_registered = false;
};

} // namespace engine
