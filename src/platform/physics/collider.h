#pragma once
// Colliders: the shapes the physics world knows. A collider belongs to the nearest active Rigidbody on
// its object or a parent; without one it is static. A static collider whose object (or a parent) is
// moved by game code follows it at the next physics step. Triggers report OnTriggerEnter/Exit instead
// of collisions and push nothing.
//
// A collider takes part while it is active and enabled: it joins the physics world in OnEnable and
// leaves it in OnDisable, silently (the other party gets no exit report), so a disabled collider
// reports nothing. Shape sizes scale with the object's lossy scale.
//
// Which pairs report: a pair with a rigidbody on either side; a trigger that moves (it belongs to a
// body or its object has moved since it was enabled) with anything; never two static colliders, and
// never two colliders of the same body or of the same object.
#include <glm/glm.hpp>

#include "platform/physics/collision.h"
#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

enum class ColliderShape { Box, Sphere, Capsule, Terrain };

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's local space.
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    // The layer of the collider's object.
    int layer() const;
    ColliderShape shapeType() const { return m_shape; }

    // World-space box around the shape at the object's current pose.
    Bounds bounds() const;
    // The body this collider belongs to (an active Rigidbody on its object or a parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // Whether the physics world currently holds this collider.
    bool isRegistered() const { return m_state != nullptr; }

protected:
    explicit Collider(ColliderShape shape) : m_shape(shape) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Size parameters changed: the physics world rebuilds the shape before its next step or query.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    friend void RegisterPhysicsTypes();

    ColliderShape m_shape;
    glm::vec3 m_center{0.0f};
    bool m_isTrigger = false;
    PhysicsWorld* m_physics = nullptr;   // set while enabled in a world that has physics
    ColliderState* m_state = nullptr;    // owned by the physics world while registered
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    const glm::vec3& size() const { return m_size; }
    void SetSize(const glm::vec3& size);

private:
    friend void RegisterPhysicsTypes();
    glm::vec3 m_size{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return m_radius; }
    void SetRadius(float radius);

private:
    friend void RegisterPhysicsTypes();
    float m_radius = 0.5f;
};

enum class CapsuleDirection { X, Y, Z };

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    // End to end, including both caps; a height below 2 x radius gives a sphere.
    float height() const { return m_height; }
    void SetHeight(float height);
    CapsuleDirection direction() const { return m_direction; }
    void SetDirection(CapsuleDirection direction);

private:
    friend void RegisterPhysicsTypes();
    float m_radius = 0.5f;
    float m_height = 2.0f;
    CapsuleDirection m_direction = CapsuleDirection::Y;
};

// The ground: an endless plane through the object's origin plus `center`, facing the object's up
// axis; everything below it counts as inside. It never belongs to a body. `size` (x, z) is only the
// extent bounds() reports.
class TerrainCollider final : public Collider {
public:
    TerrainCollider() : Collider(ColliderShape::Terrain) {}
    const glm::vec2& size() const { return m_size; }
    void SetSize(const glm::vec2& size);

private:
    friend void RegisterPhysicsTypes();
    glm::vec2 m_size{1000.0f, 1000.0f};
};

} // namespace engine
