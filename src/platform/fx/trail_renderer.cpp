/*
 * Keeps a time-limited list of positions for one trail. OnEnable and OnDisable enter it in and
 * take it out of the runner, whose step calls Sample; new points go to the back, so the list runs
 * from oldest to newest.
 */
#include "platform/fx/trail_renderer.h"

#include <algorithm>

#include "platform/fx/particle_runner.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {

void TrailRenderer::OnEnable() {
    if (auto* runner = gameObject()->world().GetSystem<ParticleSystemRunner>()) runner->Add(this);
}

void TrailRenderer::OnDisable() {
    if (auto* runner = gameObject()->world().GetSystem<ParticleSystemRunner>()) runner->Remove(this);
}

float TrailRenderer::WidthAt(double age) const {
    // A time of 0 or less skips the division and gives endWidth. Widths 1 to 0 with time 5 give
    // 0.6 at age 2.
    const double t = time > 0.0f ? std::clamp(age / static_cast<double>(time), 0.0, 1.0) : 1.0;
    return static_cast<float>(startWidth + (endWidth - startWidth) * t);
}

void TrailRenderer::Sample(double gameTime) {
    // Expiry comes before the emitting test, so a trail that stopped emitting still shrinks away.
    std::erase_if(m_points, [&](const TrailPoint& p) { return gameTime - p.time > static_cast<double>(time); });
    if (!emitting) return;
    const glm::vec3 position = transform().position();
    if (m_points.empty() || glm::distance(m_points.back().position, position) >= minVertexDistance)
        m_points.push_back({position, gameTime});
}

} // namespace engine
