/*
 * Turns local poses into world poses and back, and tells whether an object's chain of ancestors
 * has moved. Reading composes local poses from the root down; writing takes the parent's world
 * pose and solves for the local pose that reaches the target. ParentPoseCache does both with the
 * last parent's pose kept between calls. PoseWatch keeps raw local poses instead: Capture or
 * Recapture takes them and Changed compares them with the present ones.
 */
#include "platform/physics/pose.h"

#include <array>
#include <cmath>

#include "platform/scene/game_object.h"

namespace engine {
namespace {
const GameObject* ParentOf(const GameObject* o) {
    const Transform* p = o->transform().parent();
    return p ? p->gameObject() : nullptr;
}

// One link down the chain: the pose of a child at local (position, rotation, scale) under `pose`.
void Apply(WorldPose& pose, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // Position goes first because it needs the parent's rotation and scale, which the next two
    // lines overwrite. Under an unrotated parent at x = 10 with scale 2, local x = 1 lands at 10 +
    // 2 * 1 = 12.
    pose.position = pose.position + pose.rotation * (pose.scale * position);
    pose.rotation = pose.rotation * rotation;
    pose.scale = pose.scale * scale;
}

// An axis whose divisor is within 1e-12 of zero gives 0, so a parent flattened on that axis causes
// no division by zero.
glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& s) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = std::abs(s[i]) > 1e-12f ? v[i] / s[i] : 0.0f;
    return out;
}
} // namespace

WorldPose ComputeWorldPose(const GameObject* object) {
    // Gather the chain root-first on the stack; deep chains fall back to a heap copy.
    std::array<const GameObject*, 16> stackChain;
    std::vector<const GameObject*> heapChain;
    int depth = 0;
    for (const GameObject* o = object; o; o = ParentOf(o)) {
        // Index 0 is the object and depth - 1 the root. The 17th link copies the sixteen stack
        // entries to the heap before adding itself, so indices mean the same in both arrays.
        if (depth < static_cast<int>(stackChain.size())) stackChain[depth] = o;
        else {
            if (heapChain.empty()) heapChain.assign(stackChain.begin(), stackChain.end());
            heapChain.push_back(o);
        }
        ++depth;
    }
    const GameObject* const* chain = heapChain.empty() ? stackChain.data() : heapChain.data();
    WorldPose pose;
    // Counts down to start at the root, since Apply needs the finished pose above each link. A
    // null object yields the identity pose.
    for (int i = depth - 1; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        Apply(pose, t.localPosition(), t.localRotation(), t.localScale());
    }
    return pose;
}

namespace {
// The local pose under a parent at `parent` (its inverse rotation given) that puts the object there.
void SetUnder(Transform& t, const WorldPose& parent, const glm::quat& inverse, const glm::vec3& position, const glm::quat* rotation) {
    // Undoes Apply in reverse: position, rotation, then scale. World x = 12 under an unrotated
    // parent at 10 with scale 2 gives (12 - 10) / 2 = 1.
    t.SetLocalPosition(SafeDivide(inverse * (position - parent.position), parent.scale));
    if (rotation) t.SetLocalRotation(inverse * *rotation);
}

void SetWorld(GameObject* object, const glm::vec3& position, const glm::quat* rotation) {
    Transform& t = object->transform();
    const GameObject* parent = ParentOf(object);
    if (!parent) {
        t.SetLocalPosition(position);
        if (rotation) t.SetLocalRotation(*rotation);
        return;
    }
    const WorldPose p = ComputeWorldPose(parent);
    SetUnder(t, p, glm::inverse(p.rotation), position, rotation);
}
} // namespace

void SetWorldPositionRotation(GameObject* object, const glm::vec3& position, const glm::quat& rotation) {
    SetWorld(object, position, &rotation);
}

void SetWorldPosition(GameObject* object, const glm::vec3& position) { SetWorld(object, position, nullptr); }

void ParentPoseCache::SetWorldPose(GameObject* object, const glm::vec3& position, const glm::quat* rotation) {
    const GameObject* parent = ParentOf(object);
    if (!parent) {
        // Forgetting the parent makes the next Refresh compute its pose anew.
        m_parent = nullptr;
        SetWorld(object, position, rotation);
        return;
    }
    Refresh(parent);
    SetUnder(object->transform(), m_pose, m_inverse, position, rotation);
}

WorldPose ParentPoseCache::PoseOf(const GameObject* object) {
    WorldPose pose;
    if (const GameObject* parent = ParentOf(object)) {
        Refresh(parent);
        pose = m_pose;
    } else {
        m_parent = nullptr;
    }
    const Transform& t = object->transform();
    Apply(pose, t.localPosition(), t.localRotation(), t.localScale());
    return pose;
}

void ParentPoseCache::Refresh(const GameObject* parent) {
    // Same version, same world pose (the version moves on whenever the parent or one above it changes).
    const uint32_t version = parent->transform().version();
    if (parent == m_parent && version == m_version && parent->GetInstanceID() == m_parentId) return;
    m_parent = parent;
    m_parentId = parent->GetInstanceID();
    m_version = version;
    m_pose = ComputeWorldPose(parent);
    m_inverse = glm::inverse(m_pose.rotation);
}

void PoseWatch::Capture(const GameObject* object, const GameObject* stop) {
    m_extra.clear();
    m_count = 0;
    m_layer = object->layer();
    m_version = object->transform().version();
    const GameObject* parent = ParentOf(object);
    m_parentVersion = parent ? parent->transform().version() : 0;
    m_parentId = parent ? parent->GetInstanceID() : 0;
    // A chain cut at `stop` may lack ancestors, so Recapture reuses only chains taken without one.
    m_whole = stop == nullptr;
    for (const GameObject* o = object; o && o != stop; o = ParentOf(o)) {
        const Transform& t = o->transform();
        const Link link{o, t.localPosition(), t.localRotation(), t.localScale()};
        if (m_count < kInline) m_inline[m_count] = link;
        else m_extra.push_back(link);
        ++m_count;
    }
}

void PoseWatch::Recapture(const GameObject* object) {
    const GameObject* parent = ParentOf(object);
    // An unmoved parent version means links 1 and up still hold. The count is tested before At(1)
    // is read, and an object without a parent must have been recorded as a chain of one.
    const bool sameChain = m_whole && m_count > 0 && m_inline[0].node == object &&
                           (parent ? m_count > 1 && At(1).node == parent && parent->GetInstanceID() == m_parentId &&
                                         parent->transform().version() == m_parentVersion
                                   : m_count == 1);
    if (!sameChain) {
        Capture(object);
        return;
    }
    const Transform& t = object->transform();
    m_inline[0] = Link{object, t.localPosition(), t.localRotation(), t.localScale()};
    m_layer = object->layer();
    m_version = t.version();
}

bool PoseWatch::Changed(const GameObject* object, const GameObject* stop) const {
    const uint32_t version = object->transform().version();
    // The count test keeps a watch that has captured nothing from passing as unchanged because
    // both versions happen to be 0.
    if (version == m_version && m_count > 0) return false;
    if (object->layer() != m_layer) return true;
    int i = 0;
    for (const GameObject* o = object; o && o != stop; o = ParentOf(o), ++i) {
        if (i >= m_count) return true;
        const Link& l = At(i);
        const Transform& t = o->transform();
        if (l.node != o || l.position != t.localPosition() || l.rotation != t.localRotation() || l.scale != t.localScale())
            return true;
    }
    // The chain got shorter: with three links recorded and two walked, i stops at 2.
    if (i != m_count) return true;
    m_version = version; // set again to the same values, or an ancestor moved and came back
    return false;
}

} // namespace engine
