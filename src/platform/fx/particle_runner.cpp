/*
 * Drives one frame of effects for a world: enabled particle systems are simulated, their hits are
 * handed to handler components, then trails are sampled. Components enter and leave the two lists
 * through Add and Remove, and the first Animate searches for those enabled earlier. Handlers are
 * game code and may change the lists, so the loops go by index, and slots that read null are
 * erased only after the loops over their list.
 */
#include "platform/fx/particle_runner.h"

#include <algorithm>

#include "platform/fx/particle_system.h"
#include "platform/fx/trail_renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/registered_list.h"

namespace engine {

void ParticleSystemRunner::Add(ParticleSystem* system) {
    if (system) AddRegistered(m_systems, system, system->m_registered);
}

void ParticleSystemRunner::Remove(ParticleSystem* system) {
    if (system) RemoveRegistered(m_systems, system, system->m_registered); // compacted after the step
}

void ParticleSystemRunner::Add(TrailRenderer* trail) {
    if (trail) AddRegistered(m_trails, trail, trail->m_registered);
}

void ParticleSystemRunner::Remove(TrailRenderer* trail) {
    if (trail) RemoveRegistered(m_trails, trail, trail->m_registered); // compacted after the step
}

void ParticleSystemRunner::PickUpExisting(World& world) {
    // Makes the search a one-time step; components enabled later find the runner in their own
    // OnEnable.
    m_scanned = true;
    for (ParticleSystem* s : world.FindObjectsOfType<ParticleSystem>())
        if (s->isActiveAndEnabled()) Add(s);
    for (TrailRenderer* t : world.FindObjectsOfType<TrailRenderer>())
        if (t->isActiveAndEnabled()) Add(t);
}

void ParticleSystemRunner::Dispatch(ParticleSystem& system) {
    // Lets the loop notice after a callback that the system itself is gone.
    Ref<ParticleSystem> self(&system);
    // A copy: a handler may step nothing, but it may Clear() or Play() the system.
    const std::vector<Ref<GameObject>> hits = system.collidedObjects();
    for (const Ref<GameObject>& hit : hits) {
        GameObject* owner = system.gameObject();
        // By index: a handler may add components.
        for (size_t i = 0; i < owner->components().size(); ++i) {
            // Read again for each component, since the previous handler may have destroyed the hit
            // object. The break then moves on to the next hit.
            GameObject* other = hit.get();
            if (!other) break;
            Component* c = owner->components()[i].get();
            // A cross-cast to an interface unrelated to Component. A null c gives a null handler,
            // so handler must be tested before c is used.
            auto* handler = dynamic_cast<IParticleCollisionHandler*>(c);
            if (!handler || !c->isActiveAndEnabled()) continue;
            handler->OnParticleCollision(other);
            // self comes first because system is a plain reference that must not be touched once
            // the object is gone.
            if (!self || !system.isActiveAndEnabled()) return;
        }
    }
}

void ParticleSystemRunner::Animate(World& world, float deltaTime) {
    if (!m_scanned) PickUpExisting(world);
    ParticleStepContext context;
    context.gravity = gravity;
    context.rayQuery = m_query ? &m_query : nullptr;
    if (PhysicsWorld* physics = PhysicsWorld::Of(world)) {
        // Physics gravity applies even when a custom ray query is set; only the ray answers stay
        // with that query.
        context.gravity = physics->gravity();
        if (!m_query) {
            // The lambda captures the physics pointer, so it is rebuilt when that pointer changes
            // and reused otherwise. It lives in a member because the context only points to it.
            if (physics != m_physicsQueryWorld) {
                m_physicsQueryWorld = physics;
                // Particles hit solid colliders only; triggers let them through.
                m_physicsQuery = [physics](const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                           uint32_t layerMask, ParticleRayHit& out) {
                    RaycastHit hit;
                    if (!physics->Raycast(origin, direction, hit, maxDistance, layerMask, QueryTriggerInteraction::Ignore))
                        return false;
                    out.point = hit.point;
                    out.normal = hit.normal;
                    out.distance = hit.distance;
                    out.collider = hit.collider;
                    out.object = hit.collider ? hit.collider->gameObject() : nullptr;
                    return true;
                };
            }
            context.rayQuery = &m_physicsQuery;
        }
    }

    const float unscaled = static_cast<float>(world.time().unscaledDelta);
    // Step everything first (no game code runs), then report.
    const size_t count = m_systems.size();
    for (size_t i = 0; i < count; ++i) {
        ParticleSystem* s = m_systems[i].get();
        if (s && s->isActiveAndEnabled()) s->Simulate(s->useUnscaledTime ? unscaled : deltaTime, context);
    }
    // count still dates from before the first handler call, so entries beyond it wait for the next
    // frame.
    for (size_t i = 0; i < count; ++i) {
        ParticleSystem* s = m_systems[i].get();
        if (s && s->isActiveAndEnabled() && s->sendCollisionMessages && !s->collidedObjects().empty()) Dispatch(*s);
    }
    std::erase_if(m_systems, [](const Ref<ParticleSystem>& r) { return !r.get(); });

    const double now = world.time().gameTime;
    // Runs after the handlers, so a position they changed is the one recorded this frame.
    for (size_t i = 0; i < m_trails.size(); ++i)
        if (TrailRenderer* t = m_trails[i].get(); t && t->isActiveAndEnabled()) t->Sample(now);
    std::erase_if(m_trails, [](const Ref<TrailRenderer>& r) { return !r.get(); });
}

} // namespace engine
