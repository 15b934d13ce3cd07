// Ray casts and sphere overlaps against the Bullet world.
#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
// "Unlimited" rays stop here: far beyond any level, near enough for single-precision hit points.
constexpr float kUnlimitedRay = 100000.0f;

// Anything other than Collide or UseGlobal leaves triggers out, whatever the world setting says.
bool SeesTriggers(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

// The fraction runs from 0 at the ray's origin to 1 at the end of the cast segment, so it becomes
// a distance only once MakeHit multiplies it by the ray's length. The normal is already in world
// space.
struct RayHitRecord {
    float fraction;
    ColliderState* collider;
    btVector3 normal;
};

// Filters by layer (per compound child too), triggers and registration; keeps the nearest or all.
class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const PhysicsWorldImpl& impl, uint32_t mask, bool triggers, std::vector<RayHitRecord>* all,
                const Transform* ignoreBelow = nullptr)
        : m_impl(impl), m_mask(mask), m_triggers(triggers), m_all(all), m_ignoreBelow(ignoreBelow) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = static_cast<int>(mask);
        // The default sub-simplex cast misses convex shapes when the ray starts within a few
        // hundredths of their surface; the GJK cast does not.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // A coarse test per Bullet object, made before its shape is cast against. The trigger check
    // here covers only entries of kind Trigger; triggers inside a body, and the layer of each
    // child, wait for addSingleResult, where the child that was hit is known.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & m_mask)) return false;
        const BulletEntry* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!e || (!m_triggers && e->kind == EntryKind::Trigger)) return false;
        // An object wholly inside the ignored part (a body's colliders all sit below its object) would
        // be passed over in addSingleResult anyway: it is not even cast against (a ray that starts
        // inside a car's own box is the usual case).
        if (m_ignoreBelow) {
            // An entry whose rigidbody or collider is null gives a null object and is not turned
            // away here; addSingleResult has the last word on it.
            const GameObject* object = e->kind == EntryKind::Body ? (e->body->rigidbody ? e->body->rigidbody->gameObject() : nullptr)
                                                                   : (e->collider->collider ? e->collider->collider->gameObject() : nullptr);
            if (object && object->transform().IsChildOf(m_ignoreBelow)) return false;
        }
        return true;
    }
    // Bullet takes the returned value as its new cut-off. A rejected hit returns the cut-off
    // unchanged, so it never hides what lies behind it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet passes the index of the child that was hit in
        // m_triangleIndex. A hit without shape info gives -1.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = m_impl.Resolve(r.m_collisionObject, child);
        if (!c || !(LayerMasks::Of(c->layer) & m_mask) || (!m_triggers && c->isTrigger)) return m_closestHitFraction;
        // A local normal needs only the object's rotation, because a direction has no position to
        // move.
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Bullet's hasHit() goes by this field, which is also set for a hit that the ignore test
        // below drops. The callers therefore look at nearest.collider instead.
        m_collisionObject = r.m_collisionObject;
        // When collecting, the cut-off is never lowered, so a near hit does not stop farther ones
        // from being reported. They arrive in Bullet's order and RaycastAll sorts them.
        if (m_all) {
            m_all->push_back({r.m_hitFraction, c, normal});
            return m_closestHitFraction;
        }
        if (m_ignoreBelow) {
            // As RaycastAll's order (nearest, then first made) with the ignored part left out. The
            // cut-off stays just past the nearest so a hit at the same distance still comes in.
            const GameObject* object = c->collider ? c->collider->gameObject() : nullptr;
            if (!object || object->transform().IsChildOf(m_ignoreBelow)) return m_closestHitFraction;
            // With hits at fraction 0.25 from serial 7 and then serial 3, the second replaces the
            // first, so the answer does not depend on the order in which Bullet visits them.
            if (!nearest.collider || r.m_hitFraction < nearest.fraction ||
                (r.m_hitFraction == nearest.fraction && c->serial < nearest.collider->serial)) {
                nearest = {r.m_hitFraction, c, normal};
                // The step aims at 2 rather than 1 because a hit at exactly 1.0 would otherwise
                // give 1.0 back and leave no room for a tie.
                m_closestHitFraction = std::nextafter(r.m_hitFraction, btScalar(2));
            }
            return m_closestHitFraction;
        }
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            nearest = {r.m_hitFraction, c, normal};
        }
        return m_closestHitFraction;
    }
    // A null collider means that no hit was accepted; the callers test that and not the fraction.
    RayHitRecord nearest{1.0f, nullptr, btVector3(0, 0, 0)};

private:
    const PhysicsWorldImpl& m_impl;
    uint32_t m_mask;
    bool m_triggers;
    std::vector<RayHitRecord>* m_all;
    const Transform* m_ignoreBelow;
};

// Only gathers candidates while the broadphase is being walked; returning true keeps the walk
// going. The exact shape tests run afterwards over the finished list.
struct ProxyCollector final : btBroadphaseAabbCallback {
    explicit ProxyCollector(std::vector<const btBroadphaseProxy*>& out) : proxies(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        proxies.push_back(proxy);
        return true;
    }
    std::vector<const btBroadphaseProxy*>& proxies;
};

// Writes unit and length only when it returns true. The negated comparison also catches a NaN
// direction, and an infinite maxDistance is allowed: direction (0, 0, 5) with no limit gives unit
// (0, 0, 1) and length 100000.
bool PrepareRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, glm::vec3& unit, float& length) {
    const float d = glm::length(direction);
    if (!Finite(origin) || !(d > 1e-12f) || !std::isfinite(d) || std::isnan(maxDistance) || maxDistance <= 0.0f)
        return false;
    unit = direction / d;
    length = std::min(maxDistance, kUnlimitedRay);
    return true;
}

// The length must be the one the ray was cast with: fraction 0.25 of a 40 unit ray is a distance
// of 10. The point is worked out along the ray, so it always agrees with the distance.
RaycastHit MakeHit(const RayHitRecord& r, const glm::vec3& origin, const glm::vec3& unit, float length) {
    RaycastHit hit;
    hit.distance = r.fraction * length;
    hit.point = origin + unit * hit.distance;
    hit.normal = glm::normalize(ToGlm(r.normal));
    hit.collider = r.collider->collider;
    return hit;
}
} // namespace

// Leaves hit untouched when it returns false, both for unusable input and for a miss.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorldImpl& I = *m_impl;
    glm::vec3 unit;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, unit, length)) return false;
    I.Flush();
    RayCallback callback(I, layerMask, SeesTriggers(triggers, I.settings.queriesHitTriggers), nullptr);
    I.dynamics->rayTest(ToBt(origin), ToBt(origin + unit * length), callback);
    if (!callback.nearest.collider) return false;
    hit = MakeHit(callback.nearest, origin, unit, length);
    return true;
}

// Unlike a plain Raycast, hits at the same distance are settled by the lowest serial.
bool PhysicsWorld::RaycastIgnoring(const Transform* ignoreBelow, const glm::vec3& origin, const glm::vec3& direction,
                                   RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    if (!ignoreBelow) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    PhysicsWorldImpl& I = *m_impl;
    glm::vec3 unit;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, unit, length)) return false;
    I.Flush();
    RayCallback callback(I, layerMask, SeesTriggers(triggers, I.settings.queriesHitTriggers), nullptr, ignoreBelow);
    I.dynamics->rayTest(ToBt(origin), ToBt(origin + unit * length), callback);
    if (!callback.nearest.collider) return false;
    hit = MakeHit(callback.nearest, origin, unit, length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorldImpl& I = *m_impl;
    std::vector<RaycastHit> hits;
    glm::vec3 unit;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, unit, length)) return hits;
    I.Flush();
    std::vector<RayHitRecord> records;
    RayCallback callback(I, layerMask, SeesTriggers(triggers, I.settings.queriesHitTriggers), &records);
    I.dynamics->rayTest(ToBt(origin), ToBt(origin + unit * length), callback);
    // The serial breaks ties so that equal distances come out in a repeatable order. Fractions are
    // compared exactly because a tolerance would not give std::sort a consistent ordering.
    std::sort(records.begin(), records.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->serial < b.collider->serial;
    });
    hits.reserve(records.size());
    for (const RayHitRecord& r : records) hits.push_back(MakeHit(r, origin, unit, length));
    return hits;
}

// Returns how many results were written, not how many colliders were found; entries past that
// count are left alone.
int PhysicsWorld::OverlapSphereNonAlloc(const glm::vec3& center, float radius, Collider** results, int capacity,
                                        uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorldImpl& I = *m_impl;
    // A radius of zero is allowed and tests a single point. The negated comparison rejects NaN
    // along with negative values.
    if (!results || capacity <= 0 || !(radius >= 0.0f) || !std::isfinite(radius) || !Finite(center)) return 0;
    I.Flush();
    const bool seeTriggers = SeesTriggers(triggers, I.settings.queriesHitTriggers);
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    // Both lists belong to the world and keep their capacity between calls, so two overlap queries
    // must not run on the same world at once.
    I.proxies.clear();
    I.found.clear();
    ProxyCollector collector(I.proxies);
    // This finds what meets the cube around the sphere. For radius 2 the cube's corners are about
    // 3.46 from the centre, so SphereOverlaps still has to decide.
    I.broadphase->aabbTest(c - r, c + r, collector);

    auto consider = [&](ColliderState* s) {
        if (!s || !(LayerMasks::Of(s->layer) & layerMask) || (!seeTriggers && s->isTrigger)) return;
        if (SphereOverlaps(s->dims, I.ShapeWorld(*s), c, radius)) I.found.push_back(s);
    };
    for (const btBroadphaseProxy* proxy : I.proxies) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BulletEntry* e = EntryOf(object);
        if (!e) continue;
        if (e->kind != EntryKind::Body) {
            consider(e->collider);
            continue;
        }
        // A body is one proxy for all its colliders, so each child is resolved by its index in the
        // compound and tested separately.
        const BodyState* b = e->body;
        for (size_t i = 0; i < b->children.size(); ++i)
            consider(I.Resolve(object, static_cast<int>(i)));
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first. It also settles
    // who is kept when space runs out: serials 9, 4, 9, 6 with capacity 2 yield 4 and 6.
    std::sort(I.found.begin(), I.found.end(), [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
    I.found.erase(std::unique(I.found.begin(), I.found.end()), I.found.end());
    const int count = std::min(capacity, static_cast<int>(I.found.size()));
    for (int i = 0; i < count; ++i) results[i] = I.found[i]->collider;
    return count;
}

void PhysicsWorld::TakeInPending() { m_impl->Flush(); }

// With step false, SyncIn re-boxes the objects it moves at once and leaves pending forces waiting
// for a real step. The dt is read only on that skipped path, so zero will do.
void PhysicsWorld::SyncTransforms() {
    m_impl->Flush();
    m_impl->SyncIn(false, 0.0f);
}

} // namespace engine
