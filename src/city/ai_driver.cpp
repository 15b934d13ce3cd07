/*
 * Moves a traffic car from crossing to crossing along the paths cached by the road points. The
 * route is a window of three crossings, m_from, m_to and m_after: the path runs through m_to, and
 * once its last point is passed the window shifts one crossing on. In a frame a spawned car either
 * works off a jam state or looks for obstacles and then moves. Start has to find the controller
 * before Spawn does anything, and Spawn sets up the route the other steps read.
 */
#include "city/ai_driver.h"

#include "city/city_seams.h"
#include "city/destructibles.h"
#include "city/traffic.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace {
std::string NameOf(const CrossPoint* point) { return point ? point->gameObject()->name() : std::string("none"); }

// A road user that will clear the way: another car, a monster body, or a prop that is broken in the
// end (an enemy vehicle). A car blocked by one waits or backs off and tries again; anything else it
// sees (a wall) stops it for good.
bool MovesOrGoes(const engine::GameObject& blocker) {
    return blocker.GetComponentInParent<AIDriver>() || blocker.GetComponentInParent<ICityMonster>() ||
           blocker.GetComponentInParent<UtilityController>();
}
} // namespace

void AIDriver::Start() {
    controller = gameObject()->GetComponentInParent<TrafficController>();
    isStartCalled = true;
    m_originalPosition = transform().position();
    TrafficController* traffic = controller.get();
    if (!traffic) {
        engine::Log::Warning("no traffic controller above " + gameObject()->name());
        return;
    }
    Spawn(traffic->GetNearestPoint(m_originalPosition));
}

void AIDriver::Spawn(CrossPoint* point) {
    TrafficController* traffic = controller.get();
    if (!isStartCalled || !traffic || !point) return;
    m_stuckState = StuckState::NotStuck;
    m_stuckTime = 0.0f;
    isSpawned = true;
    SetEnabled(true);
    m_from = point;
    m_pointIdx = 0;
    m_to = traffic->GetNextPoint(point, nullptr);
    m_after = traffic->GetNextPoint(m_to.get(), point);
    m_effectiveSpeed = moveSpeed;
    m_badCurveLogged = false;
    const glm::vec3 start = traffic->GetCrossroadsExit(point, m_to.get());
    transform().SetPosition(start);
    if (CrossPoint* to = m_to.get()) {
        glm::vec3 ahead = traffic->GetCrossroadsEntry(point, to) - start;
        ahead.y = 0.0f;
        if (glm::dot(ahead, ahead) > 1e-8f) transform().LookAt(start + ahead);
    }
}

// Leaves the driver and its route as they are: Update idles while isSpawned is false, and the next
// Spawn overwrites the route and the jam state.
void AIDriver::Despawn() {
    if (!isStartCalled) return;
    isSpawned = false;
    transform().SetPosition(m_originalPosition);
}

void AIDriver::Update() {
    if (!isSpawned) return;
    const float dt = engine::Time::deltaTime();
    // In a jam state neither the ray nor the path is used, so Stop lasts until Spawn resets it.
    if (m_stuckState != StuckState::NotStuck) {
        ResolveJam(dt);
        return;
    }
    CheckObstacles(dt);
    if (m_effectiveSpeed <= 0.0f) return;
    glm::vec3 position, facing;
    if (CalcNextTransform(m_effectiveSpeed * dt, position, facing) && isSpawned) {
        transform().SetPosition(position);
        if (glm::dot(facing, facing) > 1e-10f) transform().LookAt(position + facing);
    }
}

void AIDriver::ResolveJam(float dt) {
    switch (m_stuckState) {
    case StuckState::Stop: break;
    case StuckState::Sleeping:
        m_stuckTime -= dt;
        if (m_stuckTime <= 0.0f) m_stuckState = StuckState::NotStuck;
        break;
    case StuckState::Backing:
        m_stuckTime -= dt;
        if (m_stuckTime <= 0.0f) m_stuckState = StuckState::NotStuck;
        // Backs off at half a unit per second and leaves m_pointIdx alone, so the car afterwards
        // heads for the same path point again.
        transform().SetPosition(transform().position() - transform().forward() * (0.5f * dt));
        break;
    default: engine::Log::Warning("Bad stuck state"); break;
    }
}

void AIDriver::CheckObstacles(float dt) {
    m_timeSinceLastCollisionCheck += dt;
    if (m_timeSinceLastCollisionCheck <= checkCollisionsThreshold) return;
    m_effectiveSpeed = moveSpeed * speedModifier;
    const glm::vec3 origin = transform().position() + glm::vec3(0.0f, 0.01f, 0.0f);
    // The ray starts inside the car's own collider: its own parts are not obstacles.
    engine::RaycastHit nearest;
    const engine::RaycastHit* hit = nullptr;
    if (engine::Physics::RaycastIgnoring(&transform(), origin, transform().forward(), nearest, carSlowdownDistance,
                                         collisionMask, engine::QueryTriggerInteraction::Ignore))
        hit = &nearest;
    if (hit && hit->distance <= carMinDistance) {
        m_effectiveSpeed = 0.0f;
        // Adds the time since the last check, not dt, because this part runs about every tenth of
        // a second: a blocked car needs roughly ten checks to pass one second.
        m_stuckTime += m_timeSinceLastCollisionCheck;
        TrafficController* traffic = controller.get();
        if (m_stuckTime > 1.0f && traffic && traffic->tryToResolveJams) {
            engine::GameObject* blocker = hit->collider->gameObject();
            if (!MovesOrGoes(*blocker)) {
                m_stuckState = StuckState::Stop;
                engine::Log::Info(gameObject()->name() + " stopped by " + blocker->name());
            } else {
                // From here m_stuckTime counts down the wait instead of counting up the blocked
                // time. It ends at or below zero, so a car that is still blocked has to collect
                // more than a second again before the next try.
                m_stuckTime = engine::Random::value();
                m_stuckState = engine::Random::value() > 0.5f ? StuckState::Backing : StuckState::Sleeping;
            }
        }
    } else if (hit) {
        m_stuckTime = 0.0f;
        // Speed falls in line with the gap: with moveSpeed 1 and a slowdown distance of 5, a hit
        // at 3 units gives 0.6.
        m_effectiveSpeed = moveSpeed * hit->distance / carSlowdownDistance;
    }
    m_timeSinceLastCollisionCheck = 0.0f;
}

void AIDriver::ReportBadCurve() {
    if (m_badCurveLogged) return;
    m_badCurveLogged = true;
    engine::Log::Warning("bad curve from " + NameOf(m_from.get()) + " to " + NameOf(m_to.get()) + " and " +
                         NameOf(m_after.get()));
}

const RoadPath* AIDriver::CurrentPath() {
    CrossPoint* to = m_to.get();
    if (!to) return nullptr;
    KeptPath& kept = m_keptPath;
    if (kept.path && kept.to == m_to.handle() && kept.from == m_from.handle() && kept.after == m_after.handle() &&
        kept.builds == to->curveBuilds() && m_from.get() && m_after.get())
        return kept.path;
    // Only a path found is kept: a missing one is asked for (and logged) again, as before.
    kept = {m_from.handle(), m_to.handle(), m_after.handle(), 0, to->GetCachedCurve(m_from.get(), m_after.get())};
    // Read after the lookup, so a build made during that call does not make the path just kept
    // look outdated.
    kept.builds = to->curveBuilds();
    return kept.path;
}

bool AIDriver::CalcNextTransform(float d, glm::vec3& position, glm::vec3& facing) {
    TrafficController* traffic = controller.get();
    const RoadPath* path = CurrentPath();
    if (!traffic || !path || path->empty()) {
        ReportBadCurve();
        return false;
    }
    glm::vec3 cur = transform().position();
    if (m_pointIdx >= static_cast<int>(path->size())) m_pointIdx = 0;
    glm::vec3 target = (*path)[static_cast<size_t>(m_pointIdx)];
    float dist = glm::length(target - cur);
    // Uses up the distance point by point: with d 0.5 and the next point 0.2 away, the car reaches
    // it and has 0.3 left towards the one after. This keeps the speed even on closely spaced
    // points and long frames.
    while (dist < d) {
        cur = target;
        ++m_pointIdx;
        d -= dist;
        if (m_pointIdx >= static_cast<int>(path->size())) {
            // On to the next crossing.
            m_from = m_to;
            m_to = m_after;
            m_after = traffic->GetNextPoint(m_to.get(), m_from.get());
            m_pointIdx = 0;
            CrossPoint* next = m_to.get();
            // The crossing tested is the new one ahead, so the car is parked at the end of the
            // path before it.
            if (next && next->despawnPoint) {
                Despawn();
                return false;
            }
            path = CurrentPath();
            if (!path || path->empty()) {
                ReportBadCurve();
                // Update sets no position on false, so the point already reached is stored here;
                // the route has shifted too, and the next frame asks for the path from there.
                transform().SetPosition(cur);
                return false;
            }
        }
        target = (*path)[static_cast<size_t>(m_pointIdx)];
        dist = glm::length(target - cur);
    }
    m_badCurveLogged = false;
    const glm::vec3 towards = target - cur;
    const float length = glm::length(towards);
    facing = length > 0.0f ? towards / length : transform().forward();
    position = cur + facing * d;
    return true;
}
