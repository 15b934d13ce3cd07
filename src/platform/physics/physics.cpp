/*
 * Forwards static calls from game code to the physics world of the current World. Each call looks
 * that world up again through Physics::world(), so a change of current world takes effect at the
 * next call. Without one, setters do nothing and getters give default values. LayerMask works the
 * same way through Layers(), which falls back to a default table.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"

namespace engine {
namespace {
const LayerTable& Layers() {
    // A function static, so the reference returned below stays valid. It is const: names set in
    // some world never reach it.
    static const LayerTable defaults;
    PhysicsWorld* p = Physics::world();
    return p ? p->layers() : defaults;
}
} // namespace

PhysicsWorld* Physics::world() {
    World* w = World::Current();
    // Null can come from either step: no current world, or a world without physics.
    return w ? PhysicsWorld::Of(*w) : nullptr;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* p = world();
    // Without a physics world `hit` is not written, so read it only after a true result.
    return p && p->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    // The RaycastHit argument selects the overload above; the hit found is thrown away.
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::RaycastIgnoring(const Transform* ignoreBelow, const glm::vec3& origin, const glm::vec3& direction,
                              RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* p = world();
    return p && p->RaycastIgnoring(ignoreBelow, origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* p = world();
    return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

int Physics::OverlapSphereNonAlloc(const glm::vec3& center, float radius, Collider** results, int capacity,
                                   uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* p = world();
    // With 0 returned for a missing world, `results` is left untouched.
    return p ? p->OverlapSphereNonAlloc(center, radius, results, capacity, layerMask, triggers) : 0;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* p = world()) p->SyncTransforms();
}

glm::vec3 Physics::gravity() {
    PhysicsWorld* p = world();
    // A default-constructed PhysicsSettings supplies the value. Gravity set while there is no
    // physics world is not remembered, so this still gives the default afterwards.
    return p ? p->gravity() : PhysicsSettings{}.gravity;
}
void Physics::SetGravity(const glm::vec3& gravity) {
    if (PhysicsWorld* p = world()) p->SetGravity(gravity);
}
bool Physics::queriesHitTriggers() {
    PhysicsWorld* p = world();
    return p ? p->queriesHitTriggers() : true;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* p = world()) p->SetQueriesHitTriggers(hit);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* p = world()) p->IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* p = world();
    // Without a physics world no pair counts as ignored.
    return p && p->GetIgnoreLayerCollision(a, b);
}

int LayerMask::NameToLayer(std::string_view name) { return Layers().NameToLayer(name); }
// Returns a copy, so the name stays valid after the world is gone or the layer is renamed.
std::string LayerMask::LayerToName(int layer) { return Layers().LayerToName(layer); }
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) { return Layers().GetMask(names); }

} // namespace engine
