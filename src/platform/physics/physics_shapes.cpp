// Shapes: collider parameters at a world scale, the Bullet shapes made from them, and the exact
// sphere tests and world boxes the queries and bounds() use.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"

namespace engine {
namespace {
// Floor for half extents and radii, so a collider with zero size or zero scale still gets a shape
// with some volume.
constexpr float kMinSize = 1e-4f;
constexpr float kBoxMargin = 0.04f;

float MaxOf(const glm::vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
} // namespace

WorldPose SafePose(const GameObject* object, bool& warned) { return SafePose(object, ComputeWorldPose(object), warned); }

// One bad component discards the whole pose, not just that part. The caller keeps the warned flag
// between calls: the message is logged once per bad spell and can appear again after a finite pose
// has cleared it.
WorldPose SafePose(const GameObject* object, const WorldPose& p, bool& warned) {
    bool finite = std::isfinite(p.rotation.w);
    for (int i = 0; i < 3; ++i)
        finite = finite && std::isfinite(p.position[i]) && std::isfinite(p.scale[i]) && std::isfinite(p.rotation[i]);
    if (finite) {
        warned = false;
        return p;
    }
    if (!warned)
        Log::Warning(fmt::format("Physics: '{}' has a position, rotation or scale that is not a number; its colliders "
                                 "stand at the origin until it is fixed", object->name()));
    warned = true;
    return WorldPose{};
}

// The tolerance grows with the size of a but never drops below 1e-6: a largest component of 50
// allows 5e-5. Round-off in a parent chain thus need not trigger a rebuild.
bool ScaleDiffers(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = glm::abs(a - b);
    return MaxOf(d) > 1e-6f * std::max(1.0f, MaxOf(glm::abs(a)));
}

ShapeDims MakeDims(const Collider& c, const glm::vec3& worldScale) {
    ShapeDims d;
    d.type = c.shapeType();
    const glm::vec3 s = glm::abs(worldScale);
    // The offset keeps the sign of the scale while sizes use its absolute value. Scale (-2, 1, 1)
    // moves a centre at (1, 0, 0) to (-2, 0, 0), yet the extents stay positive. Rotation is added
    // later by ShapePose.
    d.offset = worldScale * c.center();
    switch (c.shapeType()) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(c);
        d.halfExtents = glm::max(glm::abs(box.size()) * s * 0.5f, glm::vec3(kMinSize));
        break;
    }
    case ColliderShape::Sphere:
        // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        d.radius = std::max(std::abs(static_cast<const SphereCollider&>(c).radius()) * MaxOf(s), kMinSize);
        break;
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(c);
        d.axis = static_cast<int>(capsule.direction());
        const float across = std::max(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
        d.radius = std::max(std::abs(capsule.radius()) * across, kMinSize);
        // The height includes both round caps, so height 2 with radius 0.5 leaves a half length of
        // 0.5. A height below twice the radius clamps to zero, which makes a sphere.
        d.halfLength = std::max(0.0f, std::abs(capsule.height()) * s[d.axis] * 0.5f - d.radius);
        break;
    }
    case ColliderShape::Terrain: break;
    }
    return d;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDims& d) {
    switch (d.type) {
    case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
        // Bullet keeps the margin inside the box: it must stay well below the smallest half extent.
        const float smallest = std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z));
        // A smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upwards the full 0.04
        // applies.
        box->setMargin(std::min(kBoxMargin, smallest * 0.2f));
        return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Capsule:
        // Bullet's capsule height excludes the caps, which is why the straight part alone is
        // passed.
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, d.halfLength * 2.0f);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, d.halfLength * 2.0f);
        return std::make_unique<btCapsuleShape>(d.radius, d.halfLength * 2.0f);
    case ColliderShape::Terrain: return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    return nullptr;
}

btTransform ShapePose(const ShapeDims& d, const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * d.offset));
}

// Moving the centre into the shape's own frame lets each case work along plain axes. The pose must
// hold no scale, because invXform inverts the rotation by transposing it. Touching counts as
// overlapping.
bool SphereOverlaps(const ShapeDims& d, const btTransform& pose, const btVector3& center, float radius) {
    const btVector3 local = pose.invXform(center);
    switch (d.type) {
    case ColliderShape::Box: {
        btVector3 closest = local;
        // Clamping gives the nearest point of the box; a centre inside is its own nearest point,
        // so the distance is zero.
        for (int i = 0; i < 3; ++i) closest[i] = std::clamp(closest[i], -d.halfExtents[i], d.halfExtents[i]);
        return (local - closest).length2() <= radius * radius;
    }
    case ColliderShape::Sphere: {
        const float r = d.radius + radius;
        return local.length2() <= r * r;
    }
    case ColliderShape::Capsule: {
        btVector3 v = local;
        // Takes away the nearest point on the middle segment, leaving the vector from it to the
        // centre.
        v[d.axis] -= std::clamp(local[d.axis], -d.halfLength, d.halfLength);
        const float r = d.radius + radius;
        return v.length2() <= r * r;
    }
    // Everything below the plane counts at any depth, and the terrain's size sets no edge here.
    case ColliderShape::Terrain: return local.y() <= radius;
    }
    return false;
}

// The absolute rotation matrix sums each local extent's reach along a world axis: half extents (2,
// 1, 1) turned 90 degrees about Y become (1, 1, 2).
Bounds ShapeBounds(const ShapeDims& d, const btTransform& pose, const glm::vec2& terrainSize) {
    const btMatrix3x3 r = pose.getBasis().absolute();
    Bounds b;
    b.center = ToGlm(pose.getOrigin());
    switch (d.type) {
    case ColliderShape::Box: b.extents = ToGlm(r * ToBt(d.halfExtents)); break;
    case ColliderShape::Sphere: b.extents = glm::vec3(d.radius); break;
    case ColliderShape::Capsule: b.extents = ToGlm(r.getColumn(d.axis) * d.halfLength) + glm::vec3(d.radius); break;
    case ColliderShape::Terrain:
        // The terrain's Bullet shape is an endless plane, so its box comes from terrainSize
        // instead, with y of the size lying along local Z and no thickness.
        b.extents = ToGlm(r * btVector3(terrainSize.x * 0.5f, 0.0f, terrainSize.y * 0.5f));
        break;
    }
    return b;
}

} // namespace engine
