#include "platform/physics/physics_dispatch.h"

#include <algorithm>

#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
uint64_t PairKey(int low, int high) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32) | static_cast<uint32_t>(high);
}

glm::vec3 VelocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(o);
    if (!body) return glm::vec3(0.0f);
    return ToGlm(body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()));
}
} // namespace

void PhysicsDispatch::Clear() {
    m_raw.clear();
    m_current.clear();
    m_previous.clear();
    m_events.clear();
    m_points.clear();
}

void PhysicsDispatch::Forget(int serial) {
    const auto s = static_cast<uint32_t>(serial);
    std::erase_if(m_previous, [s](const Pair& p) {
        return static_cast<uint32_t>(p.key >> 32) == s || static_cast<uint32_t>(p.key & 0xffffffffu) == s;
    });
}

void PhysicsDispatch::Collect(PhysicsWorldImpl& impl) {
    m_raw.clear();
    m_current.clear();
    m_events.clear();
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
        const bool awake = o0->isActive() || o1->isActive();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() >= offset) continue;
            ColliderState* c0 = impl.Resolve(o0, p.m_index0);
            ColliderState* c1 = impl.Resolve(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!impl.layers.Collides(c0->layer, c1->layer)) continue; // mixed-layer compounds
            const bool swap = c1->serial < c0->serial;
            const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5);
            const glm::vec3 v0 = VelocityAt(o0, mid), v1 = VelocityAt(o1, mid);
            RawPoint r;
            r.a = swap ? c1->collider : c0->collider;
            r.b = swap ? c0->collider : c1->collider;
            r.key = swap ? PairKey(c1->serial, c0->serial) : PairKey(c0->serial, c1->serial);
            r.sequence = static_cast<uint32_t>(m_raw.size());
            r.trigger = c0->isTrigger || c1->isTrigger;
            r.awake = awake;
            r.point = ToGlm(mid);
            // Bullet's normal points from body 1 towards body 0.
            r.normalTowardsA = ToGlm(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            r.separation = p.getDistance();
            r.relativeVelocity = swap ? v0 - v1 : v1 - v0;
            m_raw.push_back(r);
        }
    }
    std::sort(m_raw.begin(), m_raw.end(), [](const RawPoint& x, const RawPoint& y) {
        return x.key != y.key ? x.key < y.key : x.sequence < y.sequence;
    });
    for (uint32_t i = 0; i < m_raw.size();) {
        uint32_t j = i;
        bool awake = false;
        for (; j < m_raw.size() && m_raw[j].key == m_raw[i].key; ++j) awake = awake || m_raw[j].awake;
        m_current.push_back({m_raw[i].key, Ref<Collider>(m_raw[i].a), Ref<Collider>(m_raw[i].b), m_raw[i].trigger,
                             awake, i, j - i});
        i = j;
    }

    // Compare with the previous step: both lists are sorted by key.
    size_t p = 0, c = 0;
    while (p < m_previous.size() || c < m_current.size()) {
        if (c == m_current.size() || (p < m_previous.size() && m_previous[p].key < m_current[c].key)) {
            AddEvent(EventType::Exit, m_previous[p++], false);
        } else if (p == m_previous.size() || m_current[c].key < m_previous[p].key) {
            AddEvent(EventType::Enter, m_current[c++], true);
        } else {
            const Pair& now = m_current[c++];
            ++p;
            if (!now.trigger && now.awake) AddEvent(EventType::Stay, now, true);
        }
    }
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const Event& x, const Event& y) { return x.type < y.type; });
    m_previous.swap(m_current);
}

void PhysicsDispatch::AddEvent(EventType type, const Pair& pair, bool withPoints) {
    Event e;
    e.type = type;
    e.trigger = pair.trigger;
    e.a = pair.a;
    e.b = pair.b;
    if (withPoints && !pair.trigger) {
        e.pointCount = pair.rawCount;
        e.pointsA = static_cast<uint32_t>(m_points.size());
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        for (uint32_t i = 0; i < pair.rawCount; ++i) {
            const RawPoint& r = m_raw[pair.firstRaw + i];
            m_points.push_back({r.point, r.normalTowardsA, r.separation, a, b});
        }
        e.pointsB = static_cast<uint32_t>(m_points.size());
        for (uint32_t i = 0; i < pair.rawCount; ++i) {
            const RawPoint& r = m_raw[pair.firstRaw + i];
            m_points.push_back({r.point, -r.normalTowardsA, r.separation, b, a});
        }
        e.relativeVelocity = m_raw[pair.firstRaw].relativeVelocity;
    }
    m_events.push_back(e);
}

void PhysicsDispatch::Deliver() {
    m_delivering = true;
    m_delivered = 0;
    for (const Event& e : m_events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // Disabled (or destroyed) earlier in this dispatch: the pair has already ended silently.
        if (!a || !b || !a->isRegistered() || !b->isRegistered()) continue;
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
    m_receivers.clear();
    for (const auto& c : go->components()) m_receivers.emplace_back(c.get());
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != go)
        for (const auto& c : rb->gameObject()->components()) m_receivers.emplace_back(c.get());

    for (size_t i = 0; i < m_receivers.size(); ++i) {
        Component* receiver = m_receivers[i].get();
        if (!receiver || !receiver->isActiveAndEnabled()) continue;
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
        collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
        Call(receiver, e, &collision, other);
    }
}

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
