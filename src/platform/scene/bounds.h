#pragma once
// An axis-aligned box in world space, shared by physics (collider bounds) and rendering (mesh bounds).
#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half the size
    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    static Bounds MinMax(glm::vec3 min, glm::vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    bool Contains(const glm::vec3& p) const {
        const glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    bool Intersects(const Bounds& other) const {
        const glm::vec3 d = glm::abs(center - other.center), e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
};

} // namespace engine
