/*
 * Binds text names to the public settings and argument-free operations of the particle burst
 * record, the particle system and the trail, by chained calls on the scene reflection registry.
 * One function makes the bindings and keeps no state of its own. Each name is a string separate
 * from the member pointer beside it, so renaming a C++ member does not change the registered name.
 */
#include "platform/fx/fx_types.h"

#include "platform/fx/particle_system.h"
#include "platform/fx/trail_renderer.h"
#include "platform/scene/reflect.h"

namespace engine {

void RegisterFxTypes() {
    // A record rather than a component: ParticleSystem::bursts, bound below, is a vector of these.
    RegisterRecord<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycleCount", &ParticleBurst::cycleCount)
        .Field("repeatInterval", &ParticleBurst::repeatInterval);

    // Settings only. Live particles, cycle time, emission carry and fired counts are run-time
    // state and stay unbound. Emit and SetBurstCount take arguments and are not bound as
    // operations either.
    RegisterComponent<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("collisionEnabled", &ParticleSystem::collisionEnabled)
        .Field("collidesWith", &ParticleSystem::collidesWith)
        .Field("bounce", &ParticleSystem::bounce)
        .Field("dampen", &ParticleSystem::dampen)
        .Field("lifetimeLoss", &ParticleSystem::lifetimeLoss)
        .Field("sendCollisionMessages", &ParticleSystem::sendCollisionMessages)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear);

    // The recorded points are left out here too; they build up again as Sample runs.
    RegisterComponent<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Operation("Clear", &TrailRenderer::Clear);
}

} // namespace engine
