// Poses in and out of Bullet around the simulation step.
#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
// A static collider that moved stays awake this many steps after its last move.
constexpr int kAwakeSteps = 2;

bool RotationFrozen(const btRigidBody& body) { return body.getAngularFactor().fuzzyZero(); }
} // namespace

void PhysicsWorldImpl::SyncIn(bool step, float dt) {
    // Before a step Bullet re-boxes every awake object itself, and whatever we move is awake; a sync
    // for queries must re-box by hand.
    reboxMoved = !step;
    for (auto& b : bodies) SyncBody(*b, step, dt);
    // Standalone objects: only those whose scene object (or an ancestor) changed, and those counting
    // down their awake steps. A settled city costs nothing here.
    Transform::TakeMoved(world, moved);
    syncList.clear();
    auto add = [this](ColliderState* s) {
        if (s->inSync) return;
        s->inSync = true;
        syncList.push_back(s);
    };
    for (GameObject* o : moved) {
        auto it = standaloneByObject.find(o);
        if (it == standaloneByObject.end()) continue;
        for (ColliderState* s = it->second; s; s = s->nextOnObject) add(s);
    }
    for (ColliderState* s : ticking) add(s);
    ticking.clear();
    syncedStandalone = static_cast<int>(syncList.size());
    for (size_t i = 0; i < syncList.size(); ++i) {
        ColliderState& s = *syncList[i];
        s.inSync = false;
        SyncStandalone(s);
        if (s.awakeSteps > 0) ticking.push_back(&s);
    }
    syncList.clear();
}

void PhysicsWorldImpl::SyncBody(BodyState& b, bool step, float dt) {
    Rigidbody& rb = *b.rigidbody;
    GameObject* go = rb.gameObject();
    if (!b.body) return;
    if (b.watch.Changed(go)) {
        // Nothing moves transforms from here to the end of the sync: the chain is recorded now (one
        // link when the parent held still) and the pose worked out over the parent's kept pose.
        b.watch.Recapture(go);
        const WorldPose p = SafePose(go, b.parentPose.PoseOf(go), b.badPose);
        if (go->layer() != b.layer || ScaleDiffers(p.scale, b.builtScale)) {
            RebuildBody(b);
        } else {
            // Game code moved the object: its transform wins.
            const btTransform t = ToBt(p.position, p.rotation);
            b.body->setWorldTransform(t);
            // A kinematic body keeps its old interpolation pose: Bullet derives its velocity from the move.
            if (rb.type() != RigidbodyType::Kinematic) b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
            if (reboxMoved) dynamics->updateSingleAabb(b.body.get());
        }
    }
    // Colliders on child objects that moved relative to the body.
    for (ColliderState* m : b.members) {
        GameObject* mgo = m->collider->gameObject();
        if (mgo == go || !m->watch.Changed(mgo, go)) continue;
        const WorldPose mp = SafePose(mgo, m->badPose);
        if (mgo->layer() != m->layer || ScaleDiffers(mp.scale, m->builtScale) || m->childIndex < 0 ||
            b.activeShape != b.shape.get()) {
            RebuildBody(b);
            break;
        }
        m->inBody = b.body->getWorldTransform().inverse() * ShapePose(m->dims, mp.position, mp.rotation);
        static_cast<btCompoundShape*>(b.shape.get())->updateChildTransform(m->childIndex, m->inBody, true);
        m->watch.Capture(mgo, go);
        if (reboxMoved) dynamics->updateSingleAabb(b.body.get());
    }
    if (!step) return;
    if (rb.type() == RigidbodyType::TransformDriven) {
        // The transform is the authority: no velocity of its own, except a fall under gravity.
        const btVector3 v = b.body->getLinearVelocity();
        b.body->setLinearVelocity(btVector3(0, rb.useGravity() ? v.y() : 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyPending(b, dt);
}

void PhysicsWorldImpl::ApplyPending(BodyState& b, float dt) {
    Rigidbody& rb = *b.rigidbody;
    if (!rb.m_hasPending) return;
    if (rb.type() == RigidbodyType::Dynamic && b.body) {
        btRigidBody& body = *b.body;
        body.activate(true);
        body.applyCentralForce(ToBt(rb.m_force));
        body.applyTorque(ToBt(rb.m_torque));
        body.applyCentralImpulse(ToBt(rb.m_impulse));
        body.applyTorqueImpulse(ToBt(rb.m_angularImpulse));
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.m_deltaVelocity) * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() +
                                ToBt(rb.m_deltaAngularVelocity + rb.m_angularAcceleration * dt) * body.getAngularFactor());
    }
    rb.m_force = rb.m_torque = rb.m_impulse = rb.m_angularImpulse = glm::vec3(0.0f);
    rb.m_deltaVelocity = rb.m_deltaAngularVelocity = rb.m_angularAcceleration = glm::vec3(0.0f);
    rb.m_hasPending = false;
}

void PhysicsWorldImpl::SyncStandalone(ColliderState& s) {
    GameObject* go = s.collider->gameObject();
    if (!s.watch.Changed(go)) {
        if (s.awakeSteps > 0 && --s.awakeSteps == 0 && !s.entry.mobileTrigger)
            s.object->forceActivationState(ISLAND_SLEEPING);
        return;
    }
    s.watch.Recapture(go); // as in SyncBody
    const WorldPose p = SafePose(go, s.parentPose.PoseOf(go), s.badPose);
    bool readd = false;
    if (go->layer() != s.layer) {
        s.layer = go->layer();
        readd = true;
    }
    const bool resized = ScaleDiffers(p.scale, s.builtScale);
    if (s.isTrigger && !s.entry.mobileTrigger) {
        s.entry.mobileTrigger = true; // from now on it meets static colliders too
        readd = true;
    }
    s.everMoved = true;
    if (!s.isTrigger) s.awakeSteps = kAwakeSteps;
    if (resized || readd) {
        dynamics->removeCollisionObject(s.object.get());
        if (resized) {
            s.dims = MakeDims(*s.collider, p.scale);
            s.builtScale = p.scale;
            std::unique_ptr<btCollisionShape> shape = MakeShape(s.dims);
            s.object->setCollisionShape(shape.get());
            s.shape = std::move(shape);
        }
        s.object->setWorldTransform(ShapePose(s.dims, p.position, p.rotation));
        ApplyStandaloneState(s);
        dynamics->addCollisionObject(s.object.get(), GroupOf(s.layer), MaskOf(s.layer));
    } else {
        s.object->setWorldTransform(ShapePose(s.dims, p.position, p.rotation));
        ApplyStandaloneState(s);
        if (reboxMoved) dynamics->updateSingleAabb(s.object.get());
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        btRigidBody* body = b.body.get();
        if (!body || b.rigidbody->type() == RigidbodyType::Kinematic || !body->isActive()) continue;
        GameObject* go = b.rigidbody->gameObject();
        const btTransform& t = body->getWorldTransform();
        // A body that cannot turn keeps the rotation game code gave it, free of round-off.
        if (RotationFrozen(*body)) {
            b.parentPose.SetWorldPose(go, ToGlm(t.getOrigin()), nullptr);
        } else {
            const glm::quat rotation = ToGlm(t.getRotation());
            b.parentPose.SetWorldPose(go, ToGlm(t.getOrigin()), &rotation);
        }
        b.watch.Recapture(go);
    }
}

void PhysicsWorldImpl::SetLoose(BodyState& b, bool isLoose) {
    if (isLoose && b.looseTicket == 0) AddLoose(b);
    if (!isLoose) DropLoose(b);
}

bool PhysicsWorldImpl::LiveLoose(const LooseEntry& e) const {
    const Rigidbody* rb = e.body.get();
    return rb && rb->m_state && rb->m_state->looseTicket == e.ticket;
}

void PhysicsWorldImpl::AddLoose(BodyState& b) {
    b.looseTicket = nextLooseTicket++;
    loose.push_back({b.ref, b.looseTicket});
    ++looseLive;
}

void PhysicsWorldImpl::DropLoose(BodyState& b) {
    if (b.looseTicket == 0) return;
    b.looseTicket = 0;
    --looseLive;
    while (!loose.empty() && !LiveLoose(loose.front())) loose.pop_front();
    if (loose.size() > 2 * looseLive + 64) std::erase_if(loose, [this](const LooseEntry& e) { return !LiveLoose(e); });
}

} // namespace engine
