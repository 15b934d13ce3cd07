/*
 * Simulates the particles of one emitter. Simulate ages and moves the live ones, drops the dead,
 * then adds new ones from bursts (RunCycle) and from the continuous rate, both through Emit and
 * EmitOne, which hold the total to maxParticles. m_emitting gates this automatic emission, while
 * m_playing lasts until a finished system has run empty. Move fills the event and hit lists, which
 * the runner and its handlers read after the step.
 */
#include "platform/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include "platform/fx/particle_runner.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {
namespace {
constexpr float kSurfaceGap = 1e-3f; // a bounced particle restarts this far off the surface
// Bounds the work of one step when a long frame spans many short cycles.
constexpr int kMaxCyclesPerStep = 16;
} // namespace

void ParticleSystem::OnEnable() {
    if (auto* runner = gameObject()->world().GetSystem<ParticleSystemRunner>()) runner->Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (auto* runner = gameObject()->world().GetSystem<ParticleSystemRunner>()) runner->Remove(this);
    Stop();
    Clear();
}

// Live particles and the random generator are left alone, so a replay continues the random
// sequence instead of repeating it.
void ParticleSystem::Restart() {
    m_time = 0.0f;
    m_rateCarry = 0.0f;
    m_burstFired.assign(bursts.size(), 0);
}

void ParticleSystem::Play() {
    // A system that is already playing keeps its cycle time, carry and fired counts; call Stop()
    // first to begin from zero.
    if (!m_playing) Restart();
    m_playing = true;
    m_emitting = true;
}

void ParticleSystem::Stop() {
    m_playing = false;
    m_emitting = false;
}

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::SetBurstCount(int index, int count) {
    if (index < 0 || index >= burstCount()) {
        Log::Warning(fmt::format("ParticleSystem on '{}': no burst {} (it has {})", gameObject()->name(), index, burstCount()));
        return;
    }
    bursts[static_cast<size_t>(index)].count = std::max(0, count);
}

int ParticleSystem::GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
    // Emptied before the null test, so the caller is not left with old events.
    out.clear();
    if (!other) return 0;
    for (const ParticleCollisionEvent& e : m_events)
        if (e.other.get() == other) out.push_back(e);
    return static_cast<int>(out.size());
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    // Seeding waits for the first particle and happens once, so later changes to randomSeed have
    // no effect. With randomSeed 0, instance id 2 gives 2 * 7919 + 1 = 15839.
    if (!m_seeded) {
        m_random.Seed(randomSeed != 0 ? randomSeed : static_cast<uint64_t>(GetInstanceID()) * 7919u + 1u);
        m_seeded = true;
    }
    const Transform& t = transform();
    // Uniform over the cone's cap: cos(theta) uniform in [cos(spread), 1].
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    // For a spread of 60 degrees cos(spread) is 0.5: a random value of 0 gives 1 (straight ahead),
    // 0.5 gives 0.75, and 1 gives 0.5 (the cone's edge).
    const float cosTheta = 1.0f - m_random.value() * (1.0f - std::cos(spread));
    // The max keeps rounding from passing a tiny negative number to sqrt.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = m_random.value() * glm::two_pi<float>();
    const glm::vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);

    Particle p;
    p.position = t.position();
    if (shapeRadius > 0.0f) p.position += m_random.insideUnitSphere() * shapeRadius;
    p.velocity = t.rotation() * local * startSpeed;
    p.startLifetime = p.remainingLifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    // With maxParticles 1000 and 990 alive, a count of 30 emits 10. A negative count emits none.
    const int room = std::max(0, maxParticles - particleCount());
    for (int i = 0; i < std::min(count, room); ++i) EmitOne();
}

void ParticleSystem::Move(Particle& p, float deltaTime, const ParticleStepContext& context) {
    // Velocity changes before the position, so this step's gravity already bends this step's path.
    p.velocity += context.gravity * gravityModifier * deltaTime;
    const glm::vec3 move = p.velocity * deltaTime;
    const float length = glm::length(move);
    ParticleRayHit hit;
    // The ray covers just this step's path. The negated length test also catches NaN, and it must
    // come before the division by length.
    if (!collisionEnabled || !context.rayQuery || !*context.rayQuery || !(length > 0.0f) ||
        !(*context.rayQuery)(p.position, move / length, length, collidesWith, hit)) {
        p.position += move;
        return;
    }
    ParticleCollisionEvent e;
    e.intersection = hit.point;
    e.normal = hit.normal;
    e.velocity = p.velocity;
    e.other = Ref<GameObject>(hit.object);
    e.colliderComponent = Ref<Component>(hit.collider);
    m_events.push_back(e);
    // The search keeps one entry per object in first-hit order, while m_events gets one per hit.
    if (hit.object && std::find(m_hitObjects.begin(), m_hitObjects.end(), e.other) == m_hitObjects.end())
        m_hitObjects.push_back(e.other);

    // With a start lifetime of 4 and a loss of 0.25 a hit costs 1 second. A result of 0 or less is
    // erased by Simulate after its loop.
    p.remainingLifetime -= p.startLifetime * lifetimeLoss;
    const glm::vec3 normalPart = glm::dot(p.velocity, hit.normal) * hit.normal;
    const glm::vec3 tangentPart = p.velocity - normalPart;
    // Velocity (3, -4, 0) on a floor with normal (0, 1, 0), bounce 0.5 and dampen 0.25 becomes
    // (2.25, 2, 0). Movement left over after the hit is dropped for this step.
    p.velocity = tangentPart * (1.0f - dampen) - normalPart * bounce;
    p.position = hit.point + hit.normal * kSurfaceGap;
}

void ParticleSystem::RunCycle(float deltaTime) {
    m_time += deltaTime;
    for (int cycle = 0; cycle < kMaxCyclesPerStep; ++cycle) {
        // bursts is public and may change size between steps; resizing keeps the counts of the
        // remaining indices.
        if (m_burstFired.size() != bursts.size()) m_burstFired.resize(bursts.size(), 0);
        for (size_t i = 0; i < bursts.size(); ++i) {
            const ParticleBurst& b = bursts[i];
            const int cycles = std::max(1, b.cycleCount);
            const float interval = std::max(0.0f, b.repeatInterval);
            // Time 1, interval 0.5 and 3 cycles are due at 1, 1.5 and 2, so two have fired at 1.6.
            // The min with duration keeps a step that overshoots the cycle from firing bursts set
            // after its end.
            while (m_burstFired[i] < cycles &&
                   b.time + static_cast<float>(m_burstFired[i]) * interval <= std::min(m_time, duration)) {
                ++m_burstFired[i];
                Emit(b.count);
                // Full: the firings due now would add nothing, so count them without looping over each.
                if (particleCount() >= maxParticles && m_burstFired[i] < cycles) {
                    // Time 1 and interval 0.5 at cycle time 3.2 give floor(4.4) + 1 = 5 firings
                    // due. The clamp below runs in double before the cast and never lowers the
                    // count.
                    const double due = interval > 0.0f ? std::floor((std::min(m_time, duration) - b.time) / interval) + 1.0 : cycles;
                    m_burstFired[i] = static_cast<int>(std::clamp(due, static_cast<double>(m_burstFired[i]), static_cast<double>(cycles)));
                }
            }
        }
        if (m_time < duration) return;
        // A duration of 0 or less ends emission even when looping, as subtracting it could not
        // bring m_time below duration.
        if (!looping || !(duration > 0.0f)) {
            m_emitting = false;
            return;
        }
        m_time -= duration;
        m_burstFired.assign(bursts.size(), 0);
    }
    // With duration 1 and m_time 20.5, sixteen cycles run, 4.5 is left and this keeps 0.5.
    m_time = std::fmod(m_time, duration); // a stalled frame drops the cycles it skipped
}

void ParticleSystem::Simulate(float deltaTime, const ParticleStepContext& context) {
    // Written as a negation so that NaN is rejected too.
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
    m_events.clear();
    m_hitObjects.clear();
    for (Particle& p : m_particles) {
        p.remainingLifetime -= deltaTime;
        if (p.remainingLifetime > 0.0f) Move(p, deltaTime, context);
    }
    std::erase_if(m_particles, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });

    if (m_emitting) {
        // Taken before RunCycle advances m_time. For a non-looping system at 4.95 of 5 seconds, a
        // 0.1 step counts only 0.05 seconds of emission.
        const float rateStep = std::max(0.0f, rateOverTime) * std::min(deltaTime, std::max(0.0f, duration - m_time));
        RunCycle(deltaTime);
        m_rateCarry += looping ? std::max(0.0f, rateOverTime) * deltaTime : rateStep;
        // Capped before the cast: a huge rate from a file must not overflow the count.
        const float whole = std::floor(m_rateCarry);
        // At rate 10 and steps of 0.016 the carry grows by 0.16, so the seventh step reaches 1.12,
        // emits one and keeps 0.12.
        const int due = whole < static_cast<float>(maxParticles) ? static_cast<int>(whole) : std::max(0, maxParticles);
        m_rateCarry = whole < static_cast<float>(maxParticles) ? m_rateCarry - whole : 0.0f;
        Emit(due);
    }
    // Checked after emission, so particles from the last slice still keep the system playing.
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

} // namespace engine
