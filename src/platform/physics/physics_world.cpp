// PhysicsWorld: the Bullet world, registration of colliders and bodies, and the structure changes
// applied at the start of each step or query.
//
// [SECTION] Bullet world and pair filter
// [SECTION] Registration
// [SECTION] Flush: attach colliders, rebuild bodies
// [SECTION] PhysicsWorld
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {

// -----------------------------------------------------------------------------------------------
// [SECTION] Bullet world and pair filter
// -----------------------------------------------------------------------------------------------

// Which pairs Bullet may even look at: the layer matrix (group/mask), then our rules: never two parts
// of one owner, always when a body is involved, otherwise only when a moving trigger is.
class PairFilter final : public btOverlapFilterCallback {
public:
    // Bullet asks this when two boxes first overlap and keeps the answer with the pair. A later
    // change of layer or owner therefore has no effect on a pair that exists, which is why
    // ReAddStandalone and RebuildBody take the object out and add it again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const BulletEntry* a = EntryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const BulletEntry* b = EntryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Objects without an entry are judged by group and mask alone.
        if (!a || !b) return true;
        // The key is the body's serial for a body and the triggers below it, and the GameObject's
        // id for colliders without a body. So a trigger does not report its own body, and two
        // bodyless colliders on one object ignore each other.
        if (a->ownerKey == b->ownerKey) return false;
        if (a->kind == EntryKind::Body || b->kind == EntryKind::Body) return true;
        // Two solids without a body, or a solid and a trigger that has neither a body nor ever
        // moved, make no pair, so resting scenery costs nothing in the narrow phase.
        return a->mobileTrigger || b->mobileTrigger;
    }
};

// Bullet's hashed pair cache finds the pairs of a proxy that leaves (cleanProxyFromPairs, then
// removeOverlappingPairsContainingProxy) by visiting every pair in the world: removing N objects
// costs N times the pair count. This one keeps each proxy's partners, so a removal visits only its
// own pairs, in the very order the full scan would (ascending place in the pair array, a removal
// filling its place with the last pair): the pair array and the manifolds end up the same.
class PairCacheWithPartners final : public btHashedOverlappingPairCache {
public:
    // The base class returns the existing pair when the two are already known, so only a grown
    // count means a new one. Without that check a repeated add would list the same partner twice.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
        if (pair && getNumOverlappingPairs() > before) {
            m_partners[p0].push_back(p1);
            m_partners[p1].push_back(p0);
        }
        return pair;
    }
    // The count shrinks only if the pair existed. Both directions are unlinked, since each proxy
    // lists the other.
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* dispatcher) override {
        const int before = getNumOverlappingPairs();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, dispatcher);
        if (getNumOverlappingPairs() < before) {
            Unlink(p0, p1);
            Unlink(p1, p0);
        }
        return info;
    }
    // Cleaning frees a pair's collision algorithm but leaves the pair in the array. Nothing moves,
    // so all pointers can be collected first and stay valid through the loop.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto it = m_partners.find(proxy);
        if (it == m_partners.end()) return;
        m_scratch.clear();
        for (btBroadphaseProxy* partner : it->second)
            if (btBroadphasePair* pair = findPair(proxy, partner)) m_scratch.push_back(pair);
        std::sort(m_scratch.begin(), m_scratch.end());   // the pair array's order
        for (btBroadphasePair* pair : m_scratch) cleanOverlappingPair(*pair, dispatcher);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        // Each removal moves the last pair into the gap and may erase this proxy's map entry, so
        // the iterator and the pair addresses are looked up again every round. With ten pairs and
        // ours at places 2, 5 and 9, removing 2 brings 9 into place 2, so place 2 goes again and
        // then 5.
        for (;;) {
            auto it = m_partners.find(proxy);
            if (it == m_partners.end() || it->second.empty()) break;
            // The first of its pairs in the array goes first; the pair moved into its place may be next.
            btBroadphaseProxy* first = nullptr;
            const btBroadphasePair* firstPair = nullptr;
            for (btBroadphaseProxy* partner : it->second) {
                const btBroadphasePair* pair = findPair(proxy, partner);
                if (pair && (!firstPair || pair < firstPair)) {
                    firstPair = pair;
                    first = partner;
                }
            }
            // None of the listed partners has a pair any more. Dropping the list ends the loop,
            // which would otherwise spin on a list that cannot shrink.
            if (!first) {
                m_partners.erase(it);
                break;
            }
            removeOverlappingPair(proxy, first, dispatcher);
        }
        m_partners.erase(proxy);
    }

private:
    // Removes one direction only, so callers call it twice. Filling the gap with the last partner
    // disturbs the list's order, which is harmless because both readers order pairs by their
    // address in the pair array.
    void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* partner) {
        auto it = m_partners.find(from);
        if (it == m_partners.end()) return;
        std::vector<btBroadphaseProxy*>& list = it->second;
        if (auto at = std::find(list.begin(), list.end(), partner); at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
        if (list.empty()) m_partners.erase(it);
    }
    // Each pair is stored under both of its proxies, and a proxy without pairs has no entry.
    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> m_partners;
    // Kept as a member so that its memory is reused from one call to the next.
    std::vector<btBroadphasePair*> m_scratch;
};

// Bullet multiplies velocity by (1 - damping)^dt, so this damping yields a decay of exp(-drag *
// dt) whatever the step length. A drag of 1 gives about 0.632, leaving 36.8% of the speed after
// one second. The negated test also turns NaN into no damping.
float DampingOf(float drag) {
    if (!(drag > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// Three consecutive bits, from firstBit on, freeze x, y and z; a frozen axis gets factor 0.
// RebuildBody passes 1 for movement and 4 for rotation, so rotation about y is bit 5, value 32.
btVector3 FactorOf(RigidbodyConstraints c, int firstBit) {
    btVector3 f(1, 1, 1);
    for (int i = 0; i < 3; ++i)
        if (static_cast<uint8_t>(c) & (1 << (firstBit + i))) f[i] = 0;
    return f;
}

// A quaternion and its negative are the same rotation, so w may be near 1 or near -1. The origin
// may be off by less than a millionth of a unit, as the length is compared squared.
bool IsIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(t.getRotation().w()) - 1.0f) < 1e-7f;
}

// Keeps the order of the remaining elements and does nothing when the value is absent.
template <class T> void EraseValue(std::vector<T>& v, const T& value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}
} // namespace

PhysicsWorldImpl::PhysicsWorldImpl(World& w, const PhysicsSettings& s) : world(w), settings(s) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    pairCache = std::make_unique<PairCacheWithPartners>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The Bullet world holds plain pointers to these parts and does not own them, so they must
    // outlive it.
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    dynamics->setGravity(ToBt(settings.gravity));
    // Sleeping statics keep their boxes; whatever we move is woken or re-boxed by hand.
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    // Contacts push overlapping shapes apart by 80% of the overlap per step (Bullet 3.24 uses 20%), always
    // through the split impulse, which moves bodies without giving them speed: a transform-driven body
    // walking into a wall sinks in about a centimetre, not a fifth of a unit, and landings do not bounce.
    dynamics->getSolverInfo().m_erp2 = 0.8f;
    dynamics->getSolverInfo().m_splitImpulse = true;
    // Bullet measures overlap as a negative distance and uses the split impulse only at or below
    // this threshold. Zero therefore covers even the shallowest overlap.
    dynamics->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    pairFilter = std::make_unique<PairFilter>();
    dynamics->getPairCache()->setOverlapFilterCallback(pairFilter.get());
    // Written as a negation so that NaN falls back to the default along with negative values; zero
    // is kept.
    if (!(settings.contactOffset >= 0.0f)) settings.contactOffset = 0.01f;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Normally every component has left already (the world removes objects before systems).
    for (auto& s : colliders) {
        // The ref is empty once the component is gone. A survivor loses its back pointers, since
        // the state they point to is freed below.
        if (Collider* c = s->ref.get()) {
            c->m_state = nullptr;
            c->m_physics = nullptr;
            if (s->object) c->gameObject()->transform().Unwatch();
        }
        // Bullet keeps plain pointers to objects that the states own, so they have to leave the
        // world before the lists are cleared.
        if (s->object) dynamics->removeCollisionObject(s->object.get());
    }
    for (auto& b : bodies) {
        if (Rigidbody* rb = b->ref.get()) {
            rb->m_state = nullptr;
            rb->m_physics = nullptr;
        }
        if (b->body) dynamics->removeRigidBody(b->body.get());
    }
    colliders.clear();
    bodies.clear();
}

int PhysicsWorldImpl::GroupOf(int layer) const { return static_cast<int>(LayerMasks::Of(layer)); }
int PhysicsWorldImpl::MaskOf(int layer) const { return static_cast<int>(layers.CollisionMask(layer)); }

// -----------------------------------------------------------------------------------------------
// [SECTION] Registration
// -----------------------------------------------------------------------------------------------

void PhysicsWorldImpl::AddCollider(Collider* c) {
    // A set m_state marks the collider as registered, so adding it twice is harmless. No shape is
    // built here; that waits for the next Flush.
    if (c->m_state) return;
    auto s = std::make_unique<ColliderState>();
    s->collider = c;
    s->ref = Ref<Collider>(c);
    s->serial = c->GetInstanceID();
    s->index = static_cast<int>(colliders.size());
    c->m_state = s.get();
    colliders.push_back(std::move(s));
    QueueCollider(*c->m_state);
}

void PhysicsWorldImpl::RemoveCollider(Collider* c) {
    ColliderState* s = c->m_state;
    if (!s) return;
    // Must come first: it takes the collider out of its body's member list or out of Bullet while
    // the state still exists. The body is queued and loses the shape at the next flush.
    Detach(*s);
    dispatch.Forget(s->serial);
    c->m_state = nullptr;
    const int index = s->index;
    // The last entry fills the gap, so removal does not shift the list. With five colliders,
    // removing index 1 moves the one at 4 to 1, and its stored index must follow or its own
    // removal would hit the wrong slot.
    if (index != static_cast<int>(colliders.size()) - 1) {
        std::swap(colliders[index], colliders.back());
        colliders[index]->index = index;
    }
    colliders.pop_back();
}

void PhysicsWorldImpl::QueueCollider(ColliderState& s) {
    // Set even when already queued, because the collider may need another look while its entry is
    // still waiting. The queue holds refs, not states, so a collider destroyed before the flush is
    // simply skipped.
    s.needsResolve = true;
    if (s.queued) return;
    s.queued = true;
    pendingColliders.push_back(s.ref);
}

void PhysicsWorldImpl::AddBody(Rigidbody* rb) {
    if (rb->m_state) return;
    auto b = std::make_unique<BodyState>();
    b->rigidbody = rb;
    b->ref = Ref<Rigidbody>(rb);
    b->serial = rb->GetInstanceID();
    b->index = static_cast<int>(bodies.size());
    rb->m_state = b.get();
    bodies.push_back(std::move(b));
    QueueBody(*rb->m_state);
    if (rb->loosePiece()) AddLoose(*rb->m_state);
}

void PhysicsWorldImpl::RemoveBody(Rigidbody* rb) {
    BodyState* b = rb->m_state;
    if (!b) return;
    // Bullet holds the current velocity, so it is saved on the component before the body goes. If
    // the component is added again, RebuildBody starts from these values.
    if (b->body && rb->type() != RigidbodyType::Kinematic) {
        rb->m_velocity = ToGlm(b->body->getLinearVelocity());
        rb->m_angularVelocity = ToGlm(b->body->getAngularVelocity());
    }
    RemoveBodyObject(*b);
    // Its colliders fall to the next body up, or become static, at the next flush.
    for (ColliderState* m : b->members) {
        m->member = false;
        m->body = nullptr;
        m->childIndex = -1;
        QueueCollider(*m);
    }
    // Triggers keep their own Bullet object until the flush. With body already null,
    // RemoveStandaloneObject then skips the trigger list of a body that no longer exists.
    for (ColliderState* t : b->triggers) {
        t->body = nullptr;
        QueueCollider(*t);
    }
    b->members.clear();
    b->triggers.clear();
    DropLoose(*b);
    rb->m_state = nullptr;
    const int index = b->index;
    if (index != static_cast<int>(bodies.size()) - 1) {
        std::swap(bodies[index], bodies.back());
        bodies[index]->index = index;
    }
    bodies.pop_back();
}

void PhysicsWorldImpl::QueueBody(BodyState& b) {
    // dirty asks for a rebuild, while queued only says that an entry is waiting, so several
    // changes before one flush cost a single rebuild.
    b.dirty = true;
    if (b.queued) return;
    b.queued = true;
    pendingBodies.push_back(b.ref);
}

// Runs once, for components enabled before this system existed. Those that already have a state
// are skipped, and the rest get the owner pointer that their own registration would need.
void PhysicsWorldImpl::PickUpExisting() {
    scanned = true;
    for (GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& component : o->components()) {
            Component* c = component.get();
            if (!c->isActiveAndEnabled()) continue;
            if (auto* collider = dynamic_cast<Collider*>(c); collider && !collider->m_state) {
                collider->m_physics = owner;
                AddCollider(collider);
            } else if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && !rb->m_state) {
                rb->m_physics = owner;
                AddBody(rb);
            }
        }
    }
}

// -----------------------------------------------------------------------------------------------
// [SECTION] Flush: attach colliders, rebuild bodies
// -----------------------------------------------------------------------------------------------

void PhysicsWorldImpl::Flush() {
    // Has to precede the empty test, since it is what fills the queues the first time.
    if (!scanned) PickUpExisting();
    if (pendingColliders.empty() && pendingBodies.empty()) return;
    // New bodies claim the colliders below them.
    for (size_t i = 0; i < pendingBodies.size(); ++i) {
        Rigidbody* rb = pendingBodies[i].get();
        if (!rb || !rb->m_state || !rb->m_state->claim) continue;
        rb->m_state->claim = false;
        for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>())
            if (c->m_state) QueueCollider(*c->m_state);
    }
    // Colliders go before bodies because Resolve edits member lists and queues the bodies
    // concerned. A body that gains ten colliders is then rebuilt once, with its final list.
    for (size_t i = 0; i < pendingColliders.size(); ++i) {
        Collider* c = pendingColliders[i].get();
        if (!c || !c->m_state) continue;
        ColliderState& s = *c->m_state;
        s.queued = false;
        // A component removed and added again can have two entries in the queue. The first one
        // resolves it and clears the flag, so the second does nothing.
        if (s.needsResolve) Resolve(s);
    }
    pendingColliders.clear();
    for (size_t i = 0; i < pendingBodies.size(); ++i) {
        Rigidbody* rb = pendingBodies[i].get();
        if (!rb || !rb->m_state) continue;
        BodyState& b = *rb->m_state;
        b.queued = false;
        if (b.dirty) RebuildBody(b);
    }
    pendingBodies.clear();
}

// The nearest registered body wins, starting with the collider's own object. A Rigidbody without a
// state is passed over and the search goes on upwards. Terrain stays on its own even below a body.
BodyState* PhysicsWorldImpl::FindBody(const Collider& c) const {
    if (c.shapeType() == ColliderShape::Terrain) return nullptr;
    for (const Transform* t = &c.gameObject()->transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->m_state) return rb->m_state;
    }
    return nullptr;
}

void PhysicsWorldImpl::Resolve(ColliderState& s) {
    Collider& c = *s.collider;
    // Detaching first undoes the old attachment, whatever it was, before the new layer and trigger
    // setting are read.
    Detach(s);
    s.layer = c.layer();
    s.isTrigger = c.isTrigger();
    s.needsResolve = false;
    BodyState* body = FindBody(c);
    // Only solid colliders become part of a body's shape, which RebuildBody makes later in the
    // same flush. A trigger gets its own object even below a body, and so does a solid without
    // one.
    if (body && !s.isTrigger) {
        s.body = body;
        s.member = true;
        body->members.push_back(&s);
        QueueBody(*body);
    } else {
        AttachStandalone(s, body);
    }
}

void PhysicsWorldImpl::Detach(ColliderState& s) {
    if (s.member && s.body) {
        EraseValue(s.body->members, &s);
        QueueBody(*s.body);
    }
    s.member = false;
    s.childIndex = -1;
    // Needs s.body still set, to leave the body's trigger list; that is why body is cleared last.
    if (s.object) RemoveStandaloneObject(s);
    s.body = nullptr;
}

void PhysicsWorldImpl::ApplyStandaloneState(ColliderState& s) {
    int flags = s.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Moving static colliders act as kinematic objects, so Bullet wakes what they push into.
    const bool moving = s.entry.mobileTrigger || s.everMoved;
    flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    s.object->setCollisionFlags(flags);
    // Bullet refreshes the boxes of active objects only, so a mobile trigger must not fall asleep.
    // The others sleep unless they still have awake steps left. Forcing is needed because a plain
    // state change cannot leave DISABLE_DEACTIVATION.
    if (s.entry.mobileTrigger) s.object->forceActivationState(DISABLE_DEACTIVATION);
    else s.object->forceActivationState(s.awakeSteps > 0 ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void PhysicsWorldImpl::AttachStandalone(ColliderState& s, BodyState* body) {
    GameObject* go = s.collider->gameObject();
    const WorldPose pose = SafePose(go, s.badPose);
    s.dims = MakeDims(*s.collider, pose.scale);
    s.builtScale = pose.scale;
    s.shape = MakeShape(s.dims);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(ShapePose(s.dims, pose.position, pose.rotation));
    s.body = body;
    if (body) body->triggers.push_back(&s);
    s.entry = BulletEntry{};
    s.entry.kind = s.isTrigger ? EntryKind::Trigger : EntryKind::Solid;
    // A trigger counts as mobile when a body carries it or when it has moved before. For solids
    // this stays false, and everMoved alone makes them kinematic.
    s.entry.mobileTrigger = s.isTrigger && (body || s.everMoved);
    s.entry.ownerKey = body ? body->serial : go->GetInstanceID();
    s.entry.collider = &s;
    // The entry must be filled in and attached before the object is added, since adding can
    // already put pairs to the filter.
    s.object->setUserPointer(&s.entry);
    ApplyStandaloneState(s);
    dynamics->addCollisionObject(s.object.get(), GroupOf(s.layer), MaskOf(s.layer));
    s.watch.Capture(go);
    s.standaloneIndex = static_cast<int>(standalone.size());
    standalone.push_back(&s);
    // Colliders on one object form a linked list through nextOnObject. The reference is to the
    // map's own slot, so the assignment below makes this collider the new head.
    ColliderState*& first = standaloneByObject[go];
    s.nextOnObject = first;
    first = &s;
    go->transform().Watch();
    if (s.awakeSteps > 0) ticking.push_back(&s);
}

// The lists and watches are left alone, so RefreshFilters can call this while walking standalone.
void PhysicsWorldImpl::ReAddStandalone(ColliderState& s) {
    dynamics->removeCollisionObject(s.object.get());
    ApplyStandaloneState(s);
    dynamics->addCollisionObject(s.object.get(), GroupOf(s.layer), MaskOf(s.layer));
}

void PhysicsWorldImpl::RemoveStandaloneObject(ColliderState& s) {
    // The object leaves Bullet before it and then its shape are freed, as each is used by the one
    // before it.
    dynamics->removeCollisionObject(s.object.get());
    s.object.reset();
    s.shape.reset();
    if (s.body) EraseValue(s.body->triggers, &s);
    GameObject* go = s.collider->gameObject();
    go->transform().Unwatch();
    if (auto it = standaloneByObject.find(go); it != standaloneByObject.end()) {
        // Walks the links rather than the nodes, so removing the head needs no special case: the
        // map's slot is itself the first link.
        ColliderState** link = &it->second;
        while (*link && *link != &s) link = &(*link)->nextOnObject;
        if (*link) *link = s.nextOnObject;
        if (!it->second) standaloneByObject.erase(it);
    }
    s.nextOnObject = nullptr;
    EraseValue(ticking, &s);
    EraseValue(syncList, &s);
    s.inSync = false;
    const int index = s.standaloneIndex;
    if (index >= 0 && index < static_cast<int>(standalone.size())) {
        if (index != static_cast<int>(standalone.size()) - 1) {
            standalone[index] = standalone.back();
            standalone[index]->standaloneIndex = index;
        }
        standalone.pop_back();
    }
    s.standaloneIndex = -1;
}

void PhysicsWorldImpl::RemoveBodyObject(BodyState& b) {
    // Body first, then the compound, then the child shapes: each points at the next, so they are
    // released in that order.
    if (b.body) dynamics->removeRigidBody(b.body.get());
    b.body.reset();
    b.shape.reset();
    b.childShapes.clear();
    b.children.clear();
    b.activeShape = nullptr;
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
    Rigidbody& rb = *b.rigidbody;
    GameObject* go = rb.gameObject();
    b.dirty = false;
    // A first build takes the velocity stored on the component. A rebuild carries over what Bullet
    // has now, so gaining or losing a collider does not stop a moving body.
    glm::vec3 linear = rb.m_velocity, angular = rb.m_angularVelocity;
    if (b.body) {
        linear = ToGlm(b.body->getLinearVelocity());
        angular = ToGlm(b.body->getAngularVelocity());
    }
    RemoveBodyObject(b);

    const WorldPose pose = SafePose(go, b.badPose);
    b.builtScale = pose.scale;
    b.layer = go->layer();
    const btTransform bodyPose = ToBt(pose.position, pose.rotation);
    // Brings world poses into the body's space. With an unrotated body at x = 10, a shape at x =
    // 12 ends up at x = 2 in the body.
    const btTransform toBody = bodyPose.inverse();
    int group = 0, mask = 0;
    for (ColliderState* m : b.members) {
        GameObject* mgo = m->collider->gameObject();
        const WorldPose mp = mgo == go ? pose : SafePose(mgo, m->badPose);
        m->layer = m->collider->layer();
        m->dims = MakeDims(*m->collider, mp.scale);
        m->builtScale = mp.scale;
        m->inBody = toBody * ShapePose(m->dims, mp.position, mp.rotation);
        if (mgo != go) m->watch.Capture(mgo, go);
        // The broadphase sees the body as one object, so it carries the layers of all its members
        // together. A pair may pass on behalf of one shape though another shape's layer would
        // refuse it.
        group |= GroupOf(m->layer);
        mask |= MaskOf(m->layer);
    }
    // A body without solid colliders still falls and keeps its velocity. Its own object's layer
    // stands in for the missing members' layers.
    if (b.members.empty()) {
        group = GroupOf(go->layer());
        mask = MaskOf(go->layer());
        b.shape = std::make_unique<btEmptyShape>();
        b.activeShape = b.shape.get();
    } else if (b.members.size() == 1 && IsIdentity(b.members[0]->inBody)) {
        ColliderState* m = b.members[0];
        // One shape that sits exactly on the body needs no compound. b.shape stays null here, and
        // the Resolve overload for Bullet objects recognises this case by activeShape differing
        // from it.
        b.childShapes.push_back(MakeShape(m->dims));
        b.activeShape = b.childShapes.back().get();
        m->childIndex = -1;
        b.children.push_back(m->ref);
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
        for (ColliderState* m : b.members) {
            b.childShapes.push_back(MakeShape(m->dims));
            // The index is the shape's place in the compound and also in children, which is how a
            // contact's child index leads back to its collider. Both must be filled in the same
            // order.
            m->childIndex = compound->getNumChildShapes();
            compound->addChildShape(m->inBody, b.childShapes.back().get());
            b.children.push_back(m->ref);
        }
        b.activeShape = compound.get();
        b.shape = std::move(compound);
    }
    b.groupMask[0] = group;
    b.groupMask[1] = mask;

    const bool kinematic = rb.type() == RigidbodyType::Kinematic;
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) {
        // An empty shape has no extent to derive inertia from, and Bullet takes zero inertia as
        // unable to turn. A mass of 2 gives 0.2 on each axis.
        if (b.members.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else b.activeShape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.activeShape, inertia);
    info.m_startWorldTransform = bodyPose;
    info.m_linearDamping = DampingOf(rb.drag());
    info.m_angularDamping = DampingOf(rb.angularDrag());
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    // Bullet marks a body of zero mass as static, so that flag is swapped for the kinematic one.
    if (kinematic)
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    // Must be set before the body is added, because addRigidBody gives it the world's gravity
    // otherwise. The flag also keeps later changes of world gravity away from it.
    if (!rb.useGravity()) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setLinearFactor(FactorOf(rb.constraints(), 1));
    body.setAngularFactor(FactorOf(rb.constraints(), 4));
    if (rb.type() != RigidbodyType::Dynamic) body.forceActivationState(DISABLE_DEACTIVATION);
    b.entry = BulletEntry{};
    b.entry.kind = EntryKind::Body;
    b.entry.ownerKey = b.serial;
    b.entry.body = &b;
    body.setUserPointer(&b.entry);
    dynamics->addRigidBody(&body, group, mask);
    if (!rb.useGravity()) body.setGravity(btVector3(0, 0, 0));
    // A kinematic body is moved by its pose, so it gets no velocity here.
    if (!kinematic) {
        body.setLinearVelocity(ToBt(linear));
        body.setAngularVelocity(ToBt(angular));
    }
    b.watch.Capture(go);
}

void PhysicsWorldImpl::RefreshFilters() {
    // Standalone objects are filtered anew at once, while bodies wait for the next flush.
    for (ColliderState* s : standalone) ReAddStandalone(*s);
    for (auto& b : bodies) QueueBody(*b);
}

ColliderState* PhysicsWorldImpl::Resolve(const btCollisionObject* object, int childIndex) const {
    const BulletEntry* e = EntryOf(object);
    if (!e) return nullptr;
    if (e->kind != EntryKind::Body) return e->collider;
    const BodyState* b = e->body;
    Collider* c = nullptr;
    // Without a compound the child index means nothing and may be -1, so the only child is taken
    // directly.
    if (b->children.size() == 1 && b->activeShape != b->shape.get()) c = b->children[0].get();
    else if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) c = b->children[childIndex].get();
    // The built shape can be older than the registration: a collider may have been removed or
    // moved to another body since. Such a hit belongs to no collider, and callers must expect
    // null.
    if (!c || !c->m_state || c->m_state->body != b || !c->m_state->member) return nullptr;
    return c->m_state;
}

// A member's pose follows from its body's current pose. A collider that has neither its own object
// nor a built body yields identity.
btTransform PhysicsWorldImpl::ShapeWorld(const ColliderState& s) const {
    if (s.object) return s.object->getWorldTransform();
    if (s.member && s.body && s.body->body) return s.body->body->getWorldTransform() * s.inBody;
    return btTransform::getIdentity();
}

// -----------------------------------------------------------------------------------------------
// [SECTION] PhysicsWorld
// -----------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world, const PhysicsSettings& settings)
    : m_impl(std::make_unique<PhysicsWorldImpl>(world, settings)) {
    m_impl->owner = this;
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const World& world) { return world.GetSystem<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Install(World& world, const PhysicsSettings& settings) {
    // An existing system keeps its settings; those passed in are ignored.
    if (PhysicsWorld* existing = Of(world)) return *existing;
    return world.AddSystem<PhysicsWorld>(world, settings);
}

void PhysicsWorld::PhysicsStep(World&, float fixedDelta) {
    PhysicsWorldImpl& I = *m_impl;
    // Reports run game code after stepping is cleared, so delivery is tested as well to stop a
    // step from inside a callback.
    if (I.stepping || I.dispatch.delivering()) {
        Log::Warning("Physics: a physics step was asked for inside a physics step; ignored");
        return;
    }
    // Zero, negative and NaN steps all end here.
    if (!(fixedDelta > 0.0f)) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    I.stepping = true;
    I.Flush();
    I.SyncIn(true, fixedDelta);
    const Clock::time_point bulletStart = Clock::now();
    // With the step equal to the elapsed time, Bullet's accumulator runs one substep and keeps no
    // remainder: 0.02 in, one step of 0.02, zero left over.
    I.dynamics->stepSimulation(fixedDelta, 1, fixedDelta);
    I.bulletSeconds += std::chrono::duration<double>(Clock::now() - bulletStart).count();
    I.WriteBack();
    I.dispatch.Collect(I);
    // Cleared before delivery, when the contacts are already buffered, so the reports are not run
    // as part of the step. The time is taken first as well, which keeps game code out of
    // stepSeconds.
    I.stepping = false;
    I.stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    I.dispatch.Deliver();
}

glm::vec3 PhysicsWorld::gravity() const { return m_impl->settings.gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    m_impl->settings.gravity = gravity;
    m_impl->dynamics->setGravity(ToBt(gravity));
    for (auto& b : m_impl->bodies)
        if (b->body) b->body->activate(true);
}
bool PhysicsWorld::queriesHitTriggers() const { return m_impl->settings.queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { m_impl->settings.queriesHitTriggers = hit; }
float PhysicsWorld::contactOffset() const { return m_impl->settings.contactOffset; }

const LayerTable& PhysicsWorld::layers() const { return m_impl->layers; }
void PhysicsWorld::SetLayerName(int layer, std::string name) { m_impl->layers.SetLayerName(layer, std::move(name)); }
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Skips the refresh when nothing changes, since it re-adds every standalone object and
    // rebuilds every body.
    if (m_impl->layers.Collides(a, b) == !ignore) return;
    m_impl->layers.SetCollides(a, b, !ignore);
    m_impl->RefreshFilters();
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !m_impl->layers.Collides(a, b); }

int PhysicsWorld::maxLooseBodies() const { return m_impl->settings.maxLooseBodies; }
void PhysicsWorld::SetMaxLooseBodies(int count) { m_impl->settings.maxLooseBodies = std::max(0, count); }
int PhysicsWorld::looseBodyCount() const { return static_cast<int>(m_impl->looseLive); }
bool PhysicsWorld::CanSpawnLooseBodies(int count) const {
    // With a cap of 300 and 298 live, two more fit and three do not. A negative count is treated
    // as zero.
    return looseBodyCount() + std::max(0, count) <= m_impl->settings.maxLooseBodies;
}
Rigidbody* PhysicsWorld::OldestLooseBody() const {
    // The front entry is always live: DropLoose pops dead ones off the front.
    return m_impl->loose.empty() ? nullptr : m_impl->loose.front().body.get();
}
int PhysicsWorld::RetireOldestLooseBodies(int count) {
    PhysicsWorldImpl& impl = *m_impl;
    // Clamped to the live count, so a negative request retires nothing and a large one retires
    // all.
    const int n = std::clamp(count, 0, static_cast<int>(impl.looseLive));
    for (int i = 0; i < n && !impl.loose.empty(); ++i) {
        Rigidbody* rb = impl.loose.front().body.get();
        impl.world.Destroy(rb->gameObject());
        // Destroy only schedules the removal, so the state is still there to be dropped. Dropping
        // it now moves the next oldest to the front; otherwise the loop would pick the same body
        // again.
        impl.DropLoose(*rb->m_state);   // pops it (and any dead entries behind it)
    }
    return n;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.bulletObjects = m_impl->dynamics->getNumCollisionObjects();
    s.bodies = static_cast<int>(m_impl->bodies.size());
    // Bodies that are not Dynamic have sleeping disabled, so they count as awake even when they
    // stand still.
    for (auto& b : m_impl->bodies)
        if (b->body && b->body->isActive()) ++s.awakeBodies;
    s.touchingPairs = m_impl->dispatch.touchingPairs();
    s.lastEvents = m_impl->dispatch.lastEvents();
    s.syncedColliders = m_impl->syncedStandalone;
    s.bulletSeconds = m_impl->bulletSeconds;
    s.stepSeconds = m_impl->stepSeconds;
    return s;
}

void PhysicsWorld::Add(Collider* collider) { m_impl->AddCollider(collider); }
void PhysicsWorld::Remove(Collider* collider) { m_impl->RemoveCollider(collider); }
void PhysicsWorld::Changed(Collider* collider) {
    // A collider that is not registered needs nothing, as its settings are read when it is
    // resolved after being added.
    if (collider->m_state) m_impl->QueueCollider(*collider->m_state);
}
void PhysicsWorld::Add(Rigidbody* body) { m_impl->AddBody(body); }
void PhysicsWorld::Remove(Rigidbody* body) { m_impl->RemoveBody(body); }
void PhysicsWorld::Changed(Rigidbody* body) {
    // The change takes effect through a full rebuild at the next flush, not at once.
    if (body->m_state) m_impl->QueueBody(*body->m_state);
}

} // namespace engine
