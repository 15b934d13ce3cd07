#pragma once
// TrailRenderer: the path its object left over the last `time` seconds of game time, as points a
// renderer draws as a ribbon (from the oldest point to the object's current position). Points are
// recorded by the ParticleSystemRunner in the animate step, whenever the object has moved at least
// minVertexDistance from the newest point. A hidden or disabled trail records nothing but keeps its
// points: Clear() before showing an object somewhere else, or the ribbon spans the jump.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace engine {

struct TrailPoint {
    glm::vec3 position{0.0f};
    double time = 0.0; // game time when recorded
};

class TrailRenderer : public Behaviour {
public:
    float time = 5.0f;              // seconds a point lives
    float startWidth = 1.0f;        // width at the object
    float endWidth = 0.0f;          // width at a point `time` old
    float minVertexDistance = 0.1f;
    bool emitting = true;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};

    void Clear() { m_points.clear(); }
    int positionCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<TrailPoint>& points() const { return m_points; }
    // Width of the ribbon at a point of the given age (seconds).
    float WidthAt(double age) const;

    // Drops points older than `time`, then records the object's position if it moved far enough.
    void Sample(double gameTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ParticleSystemRunner;
    std::vector<TrailPoint> m_points;
    bool m_registered = false;
};

} // namespace engine
