#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, and the ordered
// list of its children. Axes: +x right, +y up, +z forward; rotations are quaternions, Euler angles in
// degrees applied z, then x, then y (roll, pitch, yaw).
//
// Change tracking: every transform carries a version that moves on whenever its world pose may have
// changed (its own local position, rotation or scale was set, it was re-parented, or any ancestor
// changed), so "same version" means "same world pose" without walking the chain. A watched transform
// also lands, once, in its world's TransformMoves list for that channel when that happens: a consumer
// (the physics layer, the camera pass) visits only what moved instead of polling everything.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;
class World;

enum class Space { Self, World };

// The consumers of moved-transform lists, each with its own watch counts and list.
enum class MoveChannel : uint8_t { Physics = 0, Render = 1 };
inline constexpr int kMoveChannels = 2;

class Transform {
public:
    explicit Transform(GameObject* owner) : m_owner(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return m_owner; }

    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p) {
        m_localPosition = p;
        MarkChanged();
    }
    void SetLocalRotation(const glm::quat& q) {
        m_localRotation = glm::normalize(q);
        MarkChanged();
    }
    void SetLocalScale(const glm::vec3& s) {
        m_localScale = s;
        MarkChanged();
    }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Turns so forward points at the target (up hint: world up).
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const glm::vec3& offset, Space relativeTo = Space::Self);

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // Hierarchy. Reparenting keeps the world pose by default and updates activation in the hierarchy.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // A direct child by name, or a path "a/b/c" below this transform.
    Transform* Find(std::string_view nameOrPath) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform* ancestor) const;
    const std::vector<GameObject*>& children() const { return m_children; }

    // --- Change tracking ---
    // Moves on (wrapping) whenever this transform's world pose may have changed since it was last
    // read; setting a value equal to the old one counts as a change.
    uint32_t version() const {
        Observe();
        return m_version;
    }
    // Counts as a change of this transform and everything below it, for state derived from the object
    // besides its pose (its layer, say). The setters call it. A transform changed again before anything
    // read it (its version, its world matrix or rotation, its place in a moved list) is already marked,
    // with everything below it: the change stops there, so a moved object's change reaches its subtree
    // once however often it is set.
    void MarkChanged() {
        if (m_fresh) return;
        ++m_version;
        m_cached = 0;
        if (m_watched != 0 || !m_children.empty()) Propagate();
        m_fresh = true;
    }
    // While watched on a channel (calls nest), a change puts the object into its world's list for it.
    void Watch(MoveChannel channel = MoveChannel::Physics) {
        Observe();
        if (m_watchers[Index(channel)]++ == 0) m_watched |= Bit(channel);
    }
    void Unwatch(MoveChannel channel = MoveChannel::Physics) {
        uint16_t& n = m_watchers[Index(channel)];
        if (n > 0 && --n == 0) m_watched &= static_cast<uint8_t>(~Bit(channel));
    }
    bool watched(MoveChannel channel = MoveChannel::Physics) const { return m_watchers[Index(channel)] > 0; }
    // Hands over the objects watched on `channel` whose pose changed since the last call (each once,
    // in order of their first change) and starts a new list. One consumer per channel and world;
    // objects destroyed meanwhile are left out.
    static void TakeMoved(World& world, std::vector<GameObject*>& out, MoveChannel channel = MoveChannel::Physics);

private:
    friend class GameObject;
    friend class World;

    GameObject* m_owner;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    uint32_t m_version = 0;
    uint16_t m_watchers[kMoveChannels] = {0, 0};
    uint8_t m_watched = 0;  // bit per channel with watchers
    uint8_t m_reported = 0; // bit per channel: in that channel's TransformMoves list
    static constexpr int Index(MoveChannel c) { return static_cast<int>(c); }
    static constexpr uint8_t Bit(MoveChannel c) { return static_cast<uint8_t>(1u << static_cast<int>(c)); }
    // The world matrix and rotation, worked out on first use after a change (MarkChanged reaches this
    // transform whenever it or an ancestor changes, so a set bit is always current). They are computed
    // by the same expressions as without the cache, so results are bit for bit the same.
    enum : uint8_t { kMatrixCached = 1, kRotationCached = 2, kInverseCached = 4 };
    mutable uint8_t m_cached = 0;
    // Changed, with everything below it, and nothing read since (see MarkChanged). A fresh transform's
    // descendants are all fresh: reading anything clears the flag up the parent chain.
    mutable bool m_fresh = false;
    mutable glm::mat4 m_worldMatrix{1.0f};
    mutable glm::mat4 m_inverseMatrix{1.0f};
    mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // The watched part of MarkChanged, and the version and report of every descendant.
    void Propagate();
    // Something was read: the next change must reach this transform and its subtree again.
    void Observe() const {
        if (m_fresh) ObserveChain();
    }
    void ObserveChain() const;
};

// Per world: the watched objects whose pose changed since their consumer last looked, per channel.
struct TransformMoves {
    std::vector<GameObject*> objects[kMoveChannels];
};

// Euler helpers in the engine's convention (degrees; z, then x, then y).
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

} // namespace engine
