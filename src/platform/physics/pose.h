#pragma once
// World poses of scene objects computed in one walk up the hierarchy, and a cheap "has this object or
// any of its ancestors moved since I last looked" check: an unchanged transform version answers at
// once; otherwise the local poses of the chain are compared (a body's child collider asks only up to
// the body, which moves every step), never composed into world matrices.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

struct WorldPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// Position, rotation and lossy scale as Transform computes them, in one pass.
WorldPose ComputeWorldPose(const GameObject* object);
// Sets the object's local pose so that its world position and rotation become these (scale untouched).
void SetWorldPositionRotation(GameObject* object, const glm::vec3& position, const glm::quat& rotation);
// Sets the object's local position so that its world position becomes `position`.
void SetWorldPosition(GameObject* object, const glm::vec3& position);

// The world pose of an object's parent, kept while the parent's transform version stays the same:
// a body under a still parent writes its pose back, and a car under its still pool is moved into
// the physics world, every step without walking up the hierarchy.
class ParentPoseCache {
public:
    // The same as SetWorldPositionRotation / SetWorldPosition (rotation nullptr), bit for bit.
    void SetWorldPose(GameObject* object, const glm::vec3& position, const glm::quat* rotation);
    // ComputeWorldPose(object), bit for bit, with the parent's part taken from the cache.
    WorldPose PoseOf(const GameObject* object);

private:
    void Refresh(const GameObject* parent);
    const GameObject* m_parent = nullptr;
    int m_parentId = 0; // with the address: a new object made where a removed one was is another parent
    uint32_t m_version = 0;
    WorldPose m_pose;
    glm::quat m_inverse{1.0f, 0.0f, 0.0f, 0.0f};
};

// The local poses (and layer) of an object and its ancestors up to, not including, `stop`.
class PoseWatch {
public:
    // Records the chain as it is now.
    void Capture(const GameObject* object, const GameObject* stop = nullptr);
    // True when any link of the chain changed (pose, parent, depth) or the object's layer changed.
    bool Changed(const GameObject* object, const GameObject* stop = nullptr) const;
    // Capture(object) of the whole chain: when the parent is the one recorded and its version has not
    // moved since the last Capture (nothing above the object changed), just the first link is taken again.
    void Recapture(const GameObject* object);
    bool empty() const { return m_count == 0; }

private:
    struct Link {
        const GameObject* node; // identity only; never dereferenced
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    // Most chains are short (an object under a group or two): kept inline, no pointer to chase.
    static constexpr int kInline = 3;
    const Link& At(int i) const { return i < kInline ? m_inline[i] : m_extra[i - kInline]; }
    Link m_inline[kInline];
    std::vector<Link> m_extra;
    int m_count = 0;
    int m_layer = 0;
    // The object's transform version when the chain last compared equal: same version, same chain.
    mutable uint32_t m_version = 0;
    uint32_t m_parentVersion = 0; // the parent's, at the last Capture
    int m_parentId = 0;           // and its instance id (an address can be reused)
    bool m_whole = false;         // the last Capture went up to the root
};

} // namespace engine
