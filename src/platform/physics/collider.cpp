/*
 * Keeps a collider's place in the physics world in step with its component life, and works out its
 * bounds, layer and body. OnEnable finds the world and joins it; OnDisable, OnDestroy or the
 * destructor leaves it. In between, most setters store a value and report it through Changed.
 * m_physics is the world to notify and m_state is set while that world holds the collider; without
 * m_physics a setter only stores.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {

// --- Collision helpers ---

Transform* Collision::transform() const {
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return &rb->transform();
    return collider ? &collider->transform() : nullptr;
}

// --- Collider ---

Collider::~Collider() {
    // OnDisable and OnDestroy clear m_physics, so this acts only when neither has run since the
    // last enable.
    if (m_physics && m_state) m_physics->Remove(this);
}

void Collider::OnEnable() {
    m_physics = PhysicsWorld::Of(gameObject()->world());
    if (m_physics) m_physics->Add(this);
}

void Collider::OnDisable() {
    if (m_physics) m_physics->Remove(this);
    // Cleared so that a following OnDestroy or destructor does not remove the collider a second
    // time.
    m_physics = nullptr;
}

void Collider::OnDestroy() {
    if (m_physics) m_physics->Remove(this);
    m_physics = nullptr;
}

void Collider::ShapeChanged() {
    if (m_physics) m_physics->Changed(this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    if (m_physics && m_state) {
        // The pair changes its nature: what touched as a solid starts afresh as a trigger, or back.
        m_physics->impl().dispatch.Forget(m_state->serial);
        m_physics->Changed(this);
    }
}

void Collider::SetCenter(const glm::vec3& center) {
    if (m_center == center) return;
    m_center = center;
    ShapeChanged();
}

int Collider::layer() const { return gameObject() ? gameObject()->layer() : 0; }

// Works from the object's transform, not from the physics world, so it also answers for a disabled
// collider and sees moves before the next step.
Bounds Collider::bounds() const {
    if (!gameObject()) return {};
    const WorldPose pose = ComputeWorldPose(gameObject());
    const ShapeDims dims = MakeDims(*this, pose.scale);
    glm::vec2 terrain{0.0f};
    // The cast is sound because only TerrainCollider passes ColliderShape::Terrain to the base.
    // abs keeps the extent positive under mirroring: size 1000 at scale -2 gives 2000.
    if (m_shape == ColliderShape::Terrain) terrain = static_cast<const TerrainCollider*>(this)->size() * glm::vec2(std::abs(pose.scale.x), std::abs(pose.scale.z));
    return ShapeBounds(dims, ShapePose(dims, pose.position, pose.rotation), terrain);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The physics world's own answer is used while it is up to date; a null body means static.
    // Otherwise the hierarchy is searched below.
    if (m_state && !m_state->needsResolve) return m_state->body ? m_state->body->rigidbody : nullptr;
    if (m_shape == ColliderShape::Terrain || !gameObject()) return nullptr;
    // Starts at the collider's own object and goes up, so the nearest body wins. An inactive or
    // disabled one is passed over and the search goes on to the parents.
    for (const Transform* t = &gameObject()->transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// --- Shapes ---

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
glm::vec3 Finite(const glm::vec3& v, const glm::vec3& fallback) {
    // One bad component rejects the whole vector: (1, NaN, 2) gives the fallback, not a mix.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}
} // namespace

void BoxCollider::SetSize(const glm::vec3& size) {
    // With the current size as fallback, a NaN or infinite size becomes "no change", and the next
    // line returns without a rebuild. The radius and height setters work the same way.
    const glm::vec3 s = Finite(size, m_size);
    if (s == m_size) return;
    m_size = s;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    const float r = Finite(radius, m_radius);
    if (r == m_radius) return;
    m_radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    const float r = Finite(radius, m_radius);
    if (r == m_radius) return;
    m_radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    const float h = Finite(height, m_height);
    if (h == m_height) return;
    m_height = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    if (direction == m_direction) return;
    m_direction = direction;
    ShapeChanged();
}

void TerrainCollider::SetSize(const glm::vec2& size) {
    // No ShapeChanged here: the size feeds only bounds(), which is computed afresh at each call.
    if (std::isfinite(size.x) && std::isfinite(size.y)) m_size = size;
}

} // namespace engine
