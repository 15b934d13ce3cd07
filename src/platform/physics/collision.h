#pragma once
// What contact reports and queries hand to game code. Pointers in these records are valid during the
// call that hands them over (a contact handler, or until the next change of the scene after a query);
// keep a Ref<T> for anything you hold longer.
#include <cstddef>
#include <span>

#include <glm/glm.hpp>

#include "platform/scene/bounds.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};   // world space, between the two surfaces
    glm::vec3 normal{0.0f};  // unit, pointing from the other collider towards this one
    float separation = 0.0f; // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// One collision report, seen from the receiving side: everything named here is the *other* party.
struct Collision {
    Collider* collider = nullptr;       // the collider we touched
    GameObject* gameObject = nullptr;   // the object that collider sits on
    Rigidbody* rigidbody = nullptr;     // the body it belongs to, if any
    Collider* thisCollider = nullptr;   // our own collider in this pair
    std::span<const ContactPoint> contacts; // empty in exit reports
    glm::vec3 relativeVelocity{0.0f};   // velocity of the other body minus ours, at the first contact
    // The other body's object when it has one, else the collider's object.
    Transform* transform() const;
    std::size_t contactCount() const { return contacts.size(); }
};

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers (default yes).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    // The body's transform when the collider belongs to one, else the collider's.
    Transform* transform() const;
};

} // namespace engine
