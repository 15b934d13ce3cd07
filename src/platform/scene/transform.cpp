/*
 * Keeps each object's local pose as the stored truth and derives world values from it through the
 * parent chain. World setters convert their argument into the parent's space and end in the local
 * setters, which mark the change. Marking drops the cached matrices and rotation, reports watched
 * objects and descends to the children. Reading a cached world value clears the fresh mark up the
 * chain, so that the next change travels down again; any new cache has to keep that pairing.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {

glm::quat QuatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // z first, then x, then y (applied right to left).
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    // Brings each angle into 0 up to but not including 360: -90 becomes 270. The second test also
    // catches a tiny negative angle, which rounds to exactly 360 when 360 is added.
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0.0f) d[i] += 360.0f;
        if (d[i] >= 360.0f) d[i] -= 360.0f;
    }
    return d;
}

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

Transform::~Transform() {
    // m_reported has a bit for each list that still holds this object, so an unreported transform
    // skips the search.
    if (!m_reported) return;
    // A moved object destroyed before its consumer looked: the list must not keep a freed pointer.
    if (TransformMoves* moves = m_owner->world().FindContext<TransformMoves>())
        for (int c = 0; c < kMoveChannels; ++c)
            if (m_reported & (1u << c)) std::erase(moves->objects[c], m_owner);
}

void Transform::Propagate() {
    // Only channels that are watched and not yet reported are added, which keeps an object in each
    // list once. With watched 0b11 and reported 0b01, pending is 0b10 and just the Render list
    // grows.
    if (const uint8_t pending = static_cast<uint8_t>(m_watched & ~m_reported); pending != 0) {
        m_reported |= pending;
        TransformMoves& moves = m_owner->world().Context<TransformMoves>();
        for (int c = 0; c < kMoveChannels; ++c)
            if (pending & (1u << c)) moves.objects[c].push_back(m_owner);
    }
    // Each child repeats the marking for its own subtree; one that is still fresh returns at once.
    for (GameObject* child : m_children) child->transform().MarkChanged();
}

// Clears the flag on the ancestors too: if one stayed fresh, its next change would stop there and
// leave the caches below it stale. The walk can end at the first transform that isn't fresh,
// because nothing above that one is fresh either.
void Transform::ObserveChain() const {
    for (const Transform* t = this; t && t->m_fresh; t = t->parent()) t->m_fresh = false;
}

void Transform::TakeMoved(World& world, std::vector<GameObject*>& out, MoveChannel channel) {
    out.clear();
    TransformMoves* moves = world.FindContext<TransformMoves>();
    if (!moves) return;
    // The swap leaves the cleared vector behind as the new list, so a caller that passes the same
    // vector each time lets both buffers be reused.
    out.swap(moves->objects[Index(channel)]);
    for (GameObject* o : out) {
        Transform& t = o->transform();
        // Both steps are needed for the next move to be listed: the cleared bit allows a new
        // report, and Observe lets MarkChanged get as far as Propagate.
        t.m_reported &= static_cast<uint8_t>(~Bit(channel));
        t.Observe();
    }
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (m_cached & kMatrixCached) return m_worldMatrix;
    // Applied right to left: scale, then rotation, then translation.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    m_worldMatrix = m_parent ? m_parent->transform().localToWorldMatrix() * local : local;
    m_cached |= kMatrixCached;
    Observe();
    return m_worldMatrix;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    if (m_cached & kInverseCached) return m_inverseMatrix;
    // No Observe is needed here, because localToWorldMatrix has cleared the fresh flag whenever
    // its matrix is cached.
    m_inverseMatrix = glm::inverse(localToWorldMatrix());
    m_cached |= kInverseCached;
    return m_inverseMatrix;
}

glm::vec3 Transform::position() const {
    return m_parent ? m_parent->transform().TransformPoint(m_localPosition) : m_localPosition;
}

glm::quat Transform::rotation() const {
    if (!m_parent) return m_localRotation;
    if (!(m_cached & kRotationCached)) {
        m_worldRotation = m_parent->transform().rotation() * m_localRotation;
        m_cached |= kRotationCached;
        Observe();
    }
    return m_worldRotation;
}

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate when a
// rotated child sits under a non-uniformly scaled parent.
glm::vec3 Transform::lossyScale() const {
    return m_parent ? m_parent->transform().lossyScale() * m_localScale : m_localScale;
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(m_parent ? m_parent->transform().InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(m_parent ? glm::inverse(m_parent->transform().rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    // SetRotation reads only the parent, so this transform is still fresh from SetPosition and its
    // subtree isn't walked a second time.
    SetRotation(q);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up hint almost parallel to the direction can't fix the roll. Looking straight up with the
    // default hint gives a dot product of 1, so +z is used instead.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat delta = QuatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(m_localRotation * delta);
    else SetRotation(delta * rotation());
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space relativeTo) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    const glm::quat delta = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (relativeTo == Space::Self) SetLocalRotation(m_localRotation * delta);
    else SetRotation(delta * rotation());
}

void Transform::Translate(const glm::vec3& offset, Space relativeTo) {
    // Self follows the rotation but not the scale: with a 90 degree yaw, (0, 0, 1) moves the
    // object one unit along +x at any scale.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

Transform* Transform::parent() const { return m_parent ? &m_parent->transform() : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? parent->gameObject() : nullptr;
    if (newParent == m_parent) return;
    for (const Transform* t = parent; t; t = t->parent()) {
        if (t == this) return; // would make a cycle
    }
    // The world pose must be read before the move, since afterwards the same local values are
    // relative to the new parent.
    const glm::vec3 p = position();
    const glm::quat q = rotation();
    const glm::vec3 s = lossyScale();
    m_owner->world().SetParentInternal(m_owner, newParent, -1);
    if (m_parent != newParent) return; // refused (a removal in progress)
    // Needed even when the world pose isn't kept: the local values are unchanged, but the caches
    // were built from the old parent.
    MarkChanged();
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(q);
        const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
        // parent's scale is 0, the old world scale is used undivided.
        SetLocalScale(glm::vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z));
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent()) t = t->parent();
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &m_children[static_cast<size_t>(index)]->transform();
}

// Walks one name per step, so "a/b" looks for b only under the first child called a; a later
// sibling with the same name isn't tried. An empty path gives nullptr, and a trailing slash is
// ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (GameObject* child : current->m_children) {
            if (child->name() == part) { next = &child->transform(); break; }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

int Transform::GetSiblingIndex() const {
    const std::vector<GameObject*>& list =
        m_parent ? m_parent->transform().m_children : m_owner->scene()->rootObjects();
    auto it = std::find(list.begin(), list.end(), m_owner);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Passing the current parent again makes this a move within the same list.
    m_owner->world().SetParentInternal(m_owner, m_parent, index);
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

} // namespace engine
