#pragma once
// Physics: the queries and settings of the current world's PhysicsWorld, for game code. Without a
// current world or without physics in it, queries find nothing.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"

namespace engine {

class Transform;

class PhysicsWorld;

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The current world's physics world, or nullptr.
    static PhysicsWorld* world();

    // The nearest collider along the ray. An unlimited ray reaches 100000 units.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMasks::DefaultRaycast,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMasks::DefaultRaycast,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest collider along the ray that is not on `ignoreBelow`'s object or below it: the
    // first such entry of RaycastAll, without listing the others.
    static bool RaycastIgnoring(const Transform* ignoreBelow, const glm::vec3& origin, const glm::vec3& direction,
                                RaycastHit& hit, float maxDistance = kInfinity, uint32_t layerMask = LayerMasks::DefaultRaycast,
                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray enters, nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kInfinity, uint32_t layerMask = LayerMasks::DefaultRaycast,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Fills `results` with up to `capacity` colliders touching the sphere, in creation order; returns
    // how many it wrote.
    static int OverlapSphereNonAlloc(const glm::vec3& center, float radius, Collider** results, int capacity,
                                     uint32_t layerMask = LayerMasks::All,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Takes transforms moved since the last step into the physics world now.
    static void SyncTransforms();

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
};

// Layer names of the current world's physics (the defaults without one).
class LayerMask {
public:
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

} // namespace engine
