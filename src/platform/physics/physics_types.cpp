/*
 * Describes the physics components to the reflection layer: two enums get their text names, and
 * one function registers each component under a string key with its saved fields as member
 * pointers. Fields that live in the Collider base are listed again for each shape, because every
 * registration names its own set. A member left out of these lists is not registered as a field.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/reflect.h"

STOMP_ENUM_NAMES(engine::RigidbodyType, "Dynamic", "Kinematic", "TransformDriven");
STOMP_ENUM_NAMES(engine::CapsuleDirection, "X", "Y", "Z");

namespace engine {

void RegisterPhysicsTypes() {
    // Constraints are saved as their bit value (see RigidbodyConstraints).
    RegisterComponent<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::m_mass)
        .Field("drag", &Rigidbody::m_drag)
        .Field("angularDrag", &Rigidbody::m_angularDrag)
        .Field("useGravity", &Rigidbody::m_useGravity)
        .Field("type", &Rigidbody::m_type)
        .Field("constraints", &Rigidbody::m_constraints)
        .Field("loosePiece", &Rigidbody::m_loosePiece);
    RegisterComponent<BoxCollider>("BoxCollider")
        .Field("isTrigger", &Collider::m_isTrigger)
        .Field("center", &Collider::m_center)
        .Field("size", &BoxCollider::m_size);
    RegisterComponent<SphereCollider>("SphereCollider")
        .Field("isTrigger", &Collider::m_isTrigger)
        .Field("center", &Collider::m_center)
        .Field("radius", &SphereCollider::m_radius);
    RegisterComponent<CapsuleCollider>("CapsuleCollider")
        .Field("isTrigger", &Collider::m_isTrigger)
        .Field("center", &Collider::m_center)
        .Field("radius", &CapsuleCollider::m_radius)
        .Field("height", &CapsuleCollider::m_height)
        .Field("direction", &CapsuleCollider::m_direction);
    // Unlike the other three colliders, terrain lists no isTrigger, so that flag is not among its
    // registered fields.
    RegisterComponent<TerrainCollider>("TerrainCollider")
        .Field("center", &Collider::m_center)
        .Field("size", &TerrainCollider::m_size);
}

} // namespace engine
