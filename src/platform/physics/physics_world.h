#pragma once
// PhysicsWorld: the Bullet world of one scene World, and the frame's physics step.
//
// Add it once per world: world.AddSystem<PhysicsWorld>(world). Colliders and bodies enabled before it
// was added are picked up at its first step or query.
//
// One physics step (PhysicsStep, after every FixedUpdate of the step):
//   1. Pending structure changes: colliders and bodies enabled, disabled or resized since the last step.
//   2. Poses in: every body and collider whose object or a parent moved (or changed its layer) since
//      the last step is moved in Bullet; accumulated forces and impulses are applied.
//   3. btDiscreteDynamicsWorld::stepSimulation(dt, 1, dt): exactly one simulation step of our fixed step.
//   4. Poses out: awake dynamic and transform-driven bodies write their pose to their transforms.
//   5. Contacts: the manifolds are read into a buffer, de-duplicated per collider pair and compared with
//      the last step; then enter / stay / exit and trigger enter / exit are dispatched (see PhysicsDispatch).
// Game code never runs inside Bullet.
//
// Queries see the poses of the last step (plus colliders enabled since, which join at the query);
// SyncTransforms() takes moved transforms in at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/collision.h"
#include "platform/physics/layers.h"
#include "platform/scene/world.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
struct PhysicsWorldImpl;

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // Shapes closer than this count as touching (and a touching pair as in contact).
    float contactOffset = 0.01f;
    // Whether queries see triggers when they pass QueryTriggerInteraction::UseGlobal.
    bool queriesHitTriggers = true;
    // Cap on live loose bodies (Rigidbody::loosePiece) that spawning code consults.
    int maxLooseBodies = 300;
    int solverIterations = 10;
};

class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world, const PhysicsSettings& settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of `world` (nullptr without one); Install adds one when missing.
    static PhysicsWorld* Of(const World& world);
    static PhysicsWorld& Install(World& world, const PhysicsSettings& settings = {});

    void PhysicsStep(World& world, float fixedDelta) override;

    // --- Settings ---
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    float contactOffset() const;

    // --- Layers ---
    const LayerTable& layers() const;
    void SetLayerName(int layer, std::string name);
    // Pairs of these layers stop colliding (and reporting) from the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // --- Queries ---
    // The nearest hit along the ray within maxDistance (infinity: up to 100000 units), or false.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers);
    // Every collider the ray passes into, nearest first.
    bool RaycastIgnoring(const Transform* ignoreBelow, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       uint32_t layerMask, QueryTriggerInteraction triggers);
    // Colliders overlapping the sphere, in the order they were created, at most `capacity` of them
    // (the rest are not seen). Returns how many were written. Allocates nothing once warmed up.
    int OverlapSphereNonAlloc(const glm::vec3& center, float radius, Collider** results, int capacity,
                              uint32_t layerMask, QueryTriggerInteraction triggers);
    // Moves every collider and body whose transform changed into place now.
    void SyncTransforms();
    // Takes colliders and bodies made or changed since the last query or step into the physics world
    // now, as every query does first (transforms moved since are left to the step).
    void TakeInPending();

    // --- Loose bodies (debris) ---
    int maxLooseBodies() const;
    void SetMaxLooseBodies(int count);
    // Active bodies marked as loose pieces, oldest first.
    int looseBodyCount() const;
    bool CanSpawnLooseBodies(int count = 1) const;
    Rigidbody* OldestLooseBody() const;
    // Schedules the objects of the `count` oldest loose bodies for removal (end of frame) and stops
    // counting them at once. Returns how many were retired.
    int RetireOldestLooseBodies(int count);

    // --- Figures for tests and benchmarks ---
    struct Stats {
        int bulletObjects = 0;  // objects in the Bullet world
        int bodies = 0;
        int awakeBodies = 0;
        int touchingPairs = 0;  // collider pairs in contact after the last step
        int lastEvents = 0;     // reports dispatched after the last step
        int syncedColliders = 0; // colliders without a body looked at by the last step or sync: only
                                 // those that moved (or an ancestor did) and those still settling
        // Wall seconds spent since the world was made: inside Bullet's own step (stepSimulation) and
        // inside the whole PhysicsStep up to the contact reports (our poses in and out and the contact
        // buffer included; the game code the reports call is not). Benchmarks
        // take differences around a frame to set the engine beneath us against the frame.
        double bulletSeconds = 0.0;
        double stepSeconds = 0.0;
    };
    Stats stats() const;

    // --- Called by Collider and Rigidbody ---
    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Changed(Collider* collider);
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Changed(Rigidbody* body);

    PhysicsWorldImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<PhysicsWorldImpl> m_impl;
};

} // namespace engine
