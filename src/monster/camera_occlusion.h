#pragma once
// What stands between the game camera and the monster fades, so a building, a prop or a pile of
// rubble never hides the monster: the camera's controller asks every frame, after placing the camera.
// A faded renderer draws its own colour at kFadedAlpha through a per-renderer override; the override
// it had before comes back once it no longer stands in the way (or the fader is cleared).
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/scene/handle.h"

namespace engine {
class GameObject;
class Renderer;
} // namespace engine

class OcclusionFader {
public:
    static constexpr float kFadedAlpha = 0.3f;

    // Fades what the segment from `eye` to `target` passes through (buildings, props, loose pieces);
    // the monster's own bodies and the ground never fade. A world that draws nothing (its camera pass
    // is not the full one) fades nothing.
    void Update(const glm::vec3& eye, const glm::vec3& target);
    // Every faded renderer back to how it was.
    void Clear();

    bool IsFaded(const engine::Renderer* renderer) const;
    size_t fadedCount() const { return m_faded.size(); }

private:
    struct Faded {
        engine::Ref<engine::Renderer> renderer;
        engine::MaterialPropertyBlock before;
        bool seen = false; // still in the way this frame
    };
    void Fade(engine::GameObject& object);

    std::vector<Faded> m_faded;
};
