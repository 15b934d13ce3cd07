/*
 * Turns the contacts Bullet holds after a step into enter, stay and exit events, then hands them
 * to components. Collect reduces manifolds to a key-sorted list of touching pairs and merges it
 * with the list kept from the step before; AddEvent stores each difference with its points.
 * Deliver then walks the stored events and calls the handlers on both sides. Events refer to
 * points by index into a shared buffer that the next Collect empties, so each step's events have
 * to be delivered before the following Collect.
 */
#include "platform/physics/physics_dispatch.h"

#include <algorithm>

#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
// Puts the lower serial in the upper 32 bits, so sorting by key sorts by lower serial, then by
// higher: 3 and 7 give 0x0000000300000007. The inner casts keep a negative serial from spreading
// its sign bits over the other half.
uint64_t PairKey(int low, int high) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32) | static_cast<uint32_t>(high);
}

// Velocity of the body's material at a world point, spin included; Bullet wants the point as an
// offset from the centre of mass. Anything that isn't a rigid body counts as standing still.
glm::vec3 VelocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(o);
    if (!body) return glm::vec3(0.0f);
    return ToGlm(body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()));
}
} // namespace

// The previous pairs go too, so a pair still touching at the next Collect is reported as a new
// enter.
void PhysicsDispatch::Clear() {
    m_raw.clear();
    m_manifolds.clear();
    m_forgotten.clear();
    m_current.clear();
    m_previous.clear();
    for (auto& events : m_events) events.clear();
    m_points.clear();
}

// With no previous pairs there is nothing to end, so the serial isn't stored. A collider that
// leaves and returns between two steps has its old pair skipped and, if still touching, gets a
// fresh enter.
void PhysicsDispatch::Forget(int serial) {
    // Constant time: the pairs of a forgotten collider are passed over at the next comparison.
    if (!m_previous.empty()) m_forgotten.insert(static_cast<uint32_t>(serial));
}

bool PhysicsDispatch::Forgotten(const Pair& pair) const {
    return !m_forgotten.empty() && (m_forgotten.contains(static_cast<uint32_t>(pair.key >> 32)) ||
                                    m_forgotten.contains(static_cast<uint32_t>(pair.key & 0xffffffffu)));
}

int PhysicsDispatch::touchingPairs() const {
    if (m_forgotten.empty()) return static_cast<int>(m_previous.size());
    return static_cast<int>(std::count_if(m_previous.begin(), m_previous.end(), [this](const Pair& p) { return !Forgotten(p); }));
}

// m_previous and m_forgotten must survive this clearing: the comparison at the end needs both.
void PhysicsDispatch::Collect(PhysicsWorldImpl& impl) {
    m_raw.clear();
    m_manifolds.clear();
    m_current.clear();
    for (auto& events : m_events) events.clear();
    m_points.clear();

    const float offset = impl.settings.contactOffset;
    btCollisionDispatcher& dispatcher = *impl.dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // One manifold joins one pair of shapes: a body's compound child has a manifold of its own.
        int first = 0;
        while (first < count && m->getContactPoint(first).getDistance() >= offset) ++first;
        // Having points isn't enough to touch: with an offset of 0.02, distances 0.05 and 0.01
        // give first = 1, while 0.05 alone drops the manifold.
        if (first == count) continue;
        const btManifoldPoint& p0 = m->getContactPoint(first);
        ColliderState* c0 = impl.Resolve(o0, p0.m_index0);
        ColliderState* c1 = impl.Resolve(o1, p0.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        if (!impl.layers.Collides(c0->layer, c1->layer)) continue; // mixed-layer compounds
        // Bullet may list the two objects in either order. Serials 9 and 4 are swapped so that a
        // is 4 and b is 9, which gives the pair the same key in every step.
        const bool swap = c1->serial < c0->serial;
        Touch t;
        t.a = swap ? c1->collider : c0->collider;
        t.b = swap ? c0->collider : c1->collider;
        t.key = swap ? PairKey(c1->serial, c0->serial) : PairKey(c0->serial, c1->serial);
        t.sequence = static_cast<uint32_t>(m_manifolds.size());
        t.trigger = c0->isTrigger || c1->isTrigger;
        t.awake = o0->isActive() || o1->isActive();
        t.firstRaw = static_cast<uint32_t>(m_raw.size());
        // Settled pairs and triggers only need to be known as touching: no points.
        if (t.awake && !t.trigger) {
            const btVector3 at = (p0.getPositionWorldOnA() + p0.getPositionWorldOnB()) * btScalar(0.5);
            const glm::vec3 v0 = VelocityAt(o0, at), v1 = VelocityAt(o1, at);
            // Always b minus a: without a swap b is body 1, with a swap it is body 0.
            const glm::vec3 relativeVelocity = swap ? v0 - v1 : v1 - v0;
            for (int j = first; j < count; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() >= offset) continue;
                RawPoint& r = m_raw.emplace_back();
                r.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
                // Bullet's normal points from body 1 towards body 0.
                r.normalTowardsA = ToGlm(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
                r.separation = p.getDistance();
                r.relativeVelocity = relativeVelocity;
            }
        }
        t.rawCount = static_cast<uint32_t>(m_raw.size()) - t.firstRaw;
        m_manifolds.push_back(t);
    }
    // One entry per touching manifold (not per point), in pair order; a pair's manifolds keep the
    // order Bullet lists them in.
    std::sort(m_manifolds.begin(), m_manifolds.end(), [](const Touch& x, const Touch& y) {
        // std::sort may reorder equal keys, so the sequence number decides between manifolds of
        // one pair.
        return x.key != y.key ? x.key < y.key : x.sequence < y.sequence;
    });
    // Each run of equal keys becomes one pair covering manifolds i to j - 1, awake if any of them
    // is. The stored range indexes the sorted list, so m_manifolds must keep this order until the
    // events are built.
    for (uint32_t i = 0; i < m_manifolds.size();) {
        uint32_t j = i;
        bool awake = false;
        for (; j < m_manifolds.size() && m_manifolds[j].key == m_manifolds[i].key; ++j) awake = awake || m_manifolds[j].awake;
        const Touch& t = m_manifolds[i];
        m_current.push_back({t.key, Ref<Collider>(t.a), Ref<Collider>(t.b), t.trigger, awake, i, j - i});
        i = j;
    }

    // Compare with the previous step: both lists are sorted by key. A forgotten collider's pairs
    // ended silently.
    m_points.reserve(2 * m_raw.size()); // each side's copy of every point, at most
    // A merge of two sorted lists: previous keys 3, 5 and current keys 5, 8 give exit for 3, stay
    // for 5 and enter for 8.
    size_t p = 0, c = 0;
    while (p < m_previous.size() || c < m_current.size()) {
        if (p < m_previous.size() && Forgotten(m_previous[p])) {
            ++p;
        } else if (c == m_current.size() || (p < m_previous.size() && m_previous[p].key < m_current[c].key)) {
            // An old pair's touch range refers to the manifolds of an earlier step, so it must not
            // be used to look up points now.
            AddEvent(EventType::Exit, m_previous[p++], false);
        } else if (p == m_previous.size() || m_current[c].key < m_previous[p].key) {
            AddEvent(EventType::Enter, m_current[c++], true);
        } else {
            const Pair& now = m_current[c++];
            ++p;
            // Sleeping pairs and triggers get no event here but remain in the current list, so
            // their exit is still noticed later.
            if (!now.trigger && now.awake) AddEvent(EventType::Stay, now, true);
        }
    }
    m_forgotten.clear();
    // This step's pairs become the baseline for the next one; the old list is emptied at the next
    // Collect.
    m_previous.swap(m_current);
}

// Writes the points twice, first as a sees them, then as b does. Two points added at index 6 give
// pointsA = 6, pointsB = 8 and pointCount = 2. The event's velocity comes from the first point and
// stays zero when there are none.
void PhysicsDispatch::AddEvent(EventType type, const Pair& pair, bool withPoints) {
    Event e;
    e.type = type;
    e.trigger = pair.trigger;
    e.a = pair.a;
    e.b = pair.b;
    if (withPoints && !pair.trigger) {
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        bool velocity = false;
        e.pointsA = static_cast<uint32_t>(m_points.size());
        for (uint32_t m = pair.firstTouch; m < pair.firstTouch + pair.touchCount; ++m) {
            const Touch& t = m_manifolds[m];
            for (uint32_t i = t.firstRaw; i < t.firstRaw + t.rawCount; ++i) {
                const RawPoint& r = m_raw[i];
                m_points.push_back({r.point, r.normalTowardsA, r.separation, a, b});
                if (!velocity) e.relativeVelocity = r.relativeVelocity;
                velocity = true;
            }
        }
        e.pointCount = static_cast<uint32_t>(m_points.size()) - e.pointsA;
        e.pointsB = static_cast<uint32_t>(m_points.size());
        for (uint32_t i = 0; i < e.pointCount; ++i) {
            const ContactPoint pa = m_points[e.pointsA + i]; // a copy: push_back may move the buffer
            // For b the normal turns round and the two colliders trade places.
            m_points.push_back({pa.point, -pa.normal, pa.separation, b, a});
        }
    }
    m_events[static_cast<int>(type)].push_back(e);
}

void PhysicsDispatch::Deliver() {
    m_delivering = true;
    m_delivered = 0;
    for (const auto& events : m_events)
        for (const Event& e : events) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            // Disabled (or destroyed) earlier in this dispatch: the pair has already ended silently.
            if (!a || !b || !a->isRegistered() || !b->isRegistered()) continue;
            // Counts events, not handler calls: one event heard by both sides adds one.
            ++m_delivered;
            DeliverSide(e, true);
            DeliverSide(e, false);
        }
    m_delivering = false;
}

void PhysicsDispatch::DeliverSide(const Event& e, bool sideA) {
    const Ref<Collider>& selfRef = sideA ? e.a : e.b;
    const Ref<Collider>& otherRef = sideA ? e.b : e.a;
    Collider* self = selfRef.get();
    if (!self || !otherRef.get()) return;
    GameObject* go = self->gameObject();
    // The receivers are listed before any handler runs, so a component added by a handler isn't
    // called for this side of the event, and one that was destroyed is skipped through its Ref.
    m_receivers.clear();
    for (const auto& c : go->components()) m_receivers.emplace_back(c.get());
    // A body on the collider's own object is left out, or its components would be called twice.
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != go)
        for (const auto& c : rb->gameObject()->components()) m_receivers.emplace_back(c.get());

    for (size_t i = 0; i < m_receivers.size(); ++i) {
        Component* receiver = m_receivers[i].get();
        if (!receiver || !receiver->isActiveAndEnabled()) continue;
        // Looked up again for each receiver, because the handler just called may have destroyed
        // either collider.
        self = selfRef.get();
        Collider* other = otherRef.get();
        if (!self || !other) return; // freed outright by an earlier handler
        if (e.trigger) {
            Call(receiver, e, nullptr, other);
            continue;
        }
        Collision collision;
        collision.collider = other;
        collision.gameObject = other->gameObject();
        collision.rigidbody = other->attachedRigidbody();
        collision.thisCollider = self;
        if (e.pointCount > 0)
            collision.contacts = std::span<const ContactPoint>(m_points.data() + (sideA ? e.pointsA : e.pointsB), e.pointCount);
        // Stored as b minus a, which is already "other minus ours" for a; b needs the opposite
        // sign.
        collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
        Call(receiver, e, &collision, other);
    }
}

// collision is null for trigger events, so that branch has to return before the switch
// dereferences it.
void PhysicsDispatch::Call(Component* c, const Event& e, const Collision* collision, Collider* other) {
    if (e.trigger) {
        if (e.type == EventType::Enter) c->OnTriggerEnter(other);
        else if (e.type == EventType::Exit) c->OnTriggerExit(other);
        return;
    }
    switch (e.type) {
    case EventType::Enter: c->OnCollisionEnter(*collision); break;
    case EventType::Stay: c->OnCollisionStay(*collision); break;
    case EventType::Exit: c->OnCollisionExit(*collision); break;
    }
}

} // namespace engine
