#pragma once
// Inside the physics layer: the Bullet objects behind colliders and bodies. Only the physics .cpp
// files include this header; game code never sees a Bullet type.
//
// Every Bullet object we create carries a BulletEntry as its user pointer. Entries live inside the
// ColliderState / BodyState records the PhysicsWorld owns; records refer to components through Refs
// (and a raw pointer that is valid exactly while the component is registered).
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_dispatch.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/pose.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/handle.h"

namespace engine {

struct BodyState;
struct ColliderState;

enum class EntryKind : uint8_t { Body, Solid, Trigger };

struct BulletEntry {
    EntryKind kind = EntryKind::Solid;
    bool mobileTrigger = false;   // a trigger of a body, or one that has moved since it was enabled
    int ownerKey = 0;             // two entries with the same key never pair
    BodyState* body = nullptr;    // kind Body
    ColliderState* collider = nullptr; // kinds Solid and Trigger
};

// A collider's shape in world units (scale applied), as last built.
struct ShapeDims {
    ColliderShape type = ColliderShape::Box;
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.5f;         // sphere, capsule
    float halfLength = 0.0f;     // capsule: half the straight part
    int axis = 1;                // capsule
    glm::vec3 offset{0.0f};      // shape centre from the object's origin, in the object's rotated frame
};

struct ColliderState {
    Collider* collider = nullptr;     // valid while registered
    Ref<Collider> ref;
    int serial = 0;                   // creation order (instance id)
    int layer = 0;
    bool isTrigger = false;
    int index = -1;                   // in PhysicsWorldImpl::colliders
    bool queued = false;              // in the pending list
    bool needsResolve = true;         // attachment or shape must be (re)made at the next flush

    BodyState* body = nullptr;        // the body it belongs to (members, and triggers of a body)
    bool member = false;              // a solid part of body's shape
    int childIndex = -1;              // member: child of the body's compound (-1: the body's only shape)
    btTransform inBody = btTransform::getIdentity(); // member: shape pose relative to the body

    // A standalone Bullet object: static solids, triggers, the ground.
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    BulletEntry entry;
    int standaloneIndex = -1;
    int awakeSteps = 0;               // a moved static solid stays awake this many more steps
    bool everMoved = false;
    ColliderState* nextOnObject = nullptr; // the next standalone object of the same scene object
    bool inSync = false;              // in PhysicsWorldImpl::syncList

    ShapeDims dims;
    glm::vec3 builtScale{1.0f};
    PoseWatch watch;                  // standalone: whole chain; member on another object: up to the body
    ParentPoseCache parentPose;       // standalone: for moving it into the physics world
    bool badPose = false;             // warned about a non-finite pose
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;   // valid while registered
    Ref<Rigidbody> ref;
    int serial = 0;
    int index = -1;                   // in PhysicsWorldImpl::bodies
    uint64_t looseTicket = 0;         // its entry in PhysicsWorldImpl::loose (0: not a loose piece)
    bool queued = false;
    bool dirty = true;                // shape or settings must be rebuilt at the next flush
    bool claim = true;                // colliders below must re-resolve (the body just arrived)

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape; // compound (or empty) when members don't share the pose
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    btCollisionShape* activeShape = nullptr;
    std::vector<ColliderState*> members;     // solid colliders that are part of it
    std::vector<ColliderState*> triggers;    // triggers that belong to it (standalone objects)
    std::vector<Ref<Collider>> children;     // by compound child index, as last built
    BulletEntry entry;
    PoseWatch watch;
    ParentPoseCache parentPose;       // for writing the simulated pose back
    glm::vec3 builtScale{1.0f};
    int layer = 0;                    // of the body's object, as built
    int groupMask[2] = {0, 0};
    bool badPose = false;
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl(World& world, const PhysicsSettings& settings);
    ~PhysicsWorldImpl();

    World& world;
    PhysicsWorld* owner = nullptr;
    PhysicsSettings settings;
    LayerTable layers;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btOverlappingPairCache> pairCache;   // the broadphase's (outlives it)
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<ColliderState*> standalone;
    // Standalone objects by scene object (chained through nextOnObject): the scene object's transform
    // is watched, so a step visits only those that moved, plus those still counting awake steps.
    std::unordered_map<const GameObject*, ColliderState*> standaloneByObject;
    std::vector<ColliderState*> ticking;  // standalone with awakeSteps > 0
    std::vector<GameObject*> moved;       // scratch: watched objects that moved
    std::vector<ColliderState*> syncList; // scratch: standalone objects to sync
    double bulletSeconds = 0.0, stepSeconds = 0.0; // see PhysicsWorld::Stats
    int syncedStandalone = 0;             // size of the last syncList
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<Ref<Collider>> pendingColliders;
    std::vector<Ref<Rigidbody>> pendingBodies;
    // Active loose pieces, oldest first. Leaving the list is constant time: an entry whose body no
    // longer carries its ticket is dead, passed over and dropped when the dead outnumber the live.
    struct LooseEntry {
        Ref<Rigidbody> body;
        uint64_t ticket;
    };
    std::deque<LooseEntry> loose;
    size_t looseLive = 0;
    uint64_t nextLooseTicket = 1;
    bool LiveLoose(const LooseEntry& e) const;
    void AddLoose(BodyState& b);
    void DropLoose(BodyState& b);
    bool scanned = false;
    bool stepping = false;
    bool reboxMoved = true;   // SyncIn for queries: moved objects get their broadphase box at once

    PhysicsDispatch dispatch;

    // Scratch for queries.
    std::vector<const btBroadphaseProxy*> proxies;
    std::vector<ColliderState*> found;

    // --- Registration (physics_world.cpp) ---
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void QueueCollider(ColliderState& s);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void QueueBody(BodyState& b);
    void PickUpExisting();
    // Applies pending structure changes.
    void Flush();
    void Resolve(ColliderState& s);
    void Detach(ColliderState& s);
    void AttachStandalone(ColliderState& s, BodyState* body);
    // Flags and sleep state of a standalone object from what it is (trigger, moving, awake steps).
    void ApplyStandaloneState(ColliderState& s);
    // Takes the object out of Bullet and puts it back: its pairs are filtered afresh.
    void ReAddStandalone(ColliderState& s);
    void RemoveStandaloneObject(ColliderState& s);
    void RebuildBody(BodyState& b);
    void RemoveBodyObject(BodyState& b);
    void RefreshFilters();
    int GroupOf(int layer) const;
    int MaskOf(int layer) const;
    BodyState* FindBody(const Collider& c) const;

    // --- Poses (physics_sync.cpp) ---
    // Moves Bullet objects to transforms that changed; with `step`, also applies accumulated forces
    // and clears the velocity of transform-driven bodies (dt: the step about to be taken).
    void SyncIn(bool step, float dt);
    void SyncBody(BodyState& b, bool step, float dt);
    void SyncStandalone(ColliderState& s);
    void WriteBack();
    void ApplyPending(BodyState& b, float dt);
    void SetLoose(BodyState& b, bool loose);

    // --- Queries (physics_queries.cpp) ---
    ColliderState* Resolve(const btCollisionObject* object, int childIndex) const;
    btTransform ShapeWorld(const ColliderState& s) const;
};

// --- Shapes and conversions (physics_shapes.cpp) ---
inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// The object's world pose, or the origin (with one warning until it is finite again) when game code
// left NaN or infinity in its transform: Bullet must never see those.
WorldPose SafePose(const GameObject* object, bool& warned);
// The same for a pose already worked out (ParentPoseCache::PoseOf).
WorldPose SafePose(const GameObject* object, const WorldPose& computed, bool& warned);
// Shape sizes of a collider at a world scale.
ShapeDims MakeDims(const Collider& c, const glm::vec3& worldScale);
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDims& dims);
// Pose of the shape itself (object pose plus the centre offset).
btTransform ShapePose(const ShapeDims& dims, const glm::vec3& position, const glm::quat& rotation);
// Whether a sphere touches the shape placed at `pose`.
bool SphereOverlaps(const ShapeDims& dims, const btTransform& pose, const btVector3& center, float radius);
// World box of the shape at `pose`.
Bounds ShapeBounds(const ShapeDims& dims, const btTransform& pose, const glm::vec2& terrainSize);
bool ScaleDiffers(const glm::vec3& a, const glm::vec3& b);

inline BulletEntry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<BulletEntry*>(o->getUserPointer()) : nullptr;
}

} // namespace engine
