/*
 * Turns the walk cycle into footfalls by comparing the sign of the cosine of the walk phase
 * between late updates, then emits a burst at the foot that landed if it is over water. Start
 * gathers the look, the leg joints and the bounds of the matching renderers, and LateUpdate works
 * from those.
 */
#include "look/water_splash.h"

#include <cmath>

#include "look/monster_look.h"
#include "platform/fx/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace {
constexpr float kAboveWater = 1.5f; // a foot higher than this over the surface is not in it
}

void WaterSplash::Start() {
    m_look = engine::Ref<MonsterLook>(gameObject()->GetComponent<MonsterLook>());
    m_legL = engine::Ref<engine::GameObject>(FindLookJoint(gameObject(), "LegL"));
    m_legR = engine::Ref<engine::GameObject>(FindLookJoint(gameObject(), "LegR"));
    m_water.clear();
    for (engine::Renderer* renderer : engine::FindObjectsOfType<engine::Renderer>())
        if (const engine::Material* material = renderer->sharedMaterial(); material && material->name() == waterMaterial)
            m_water.push_back(renderer->bounds());
}

bool WaterSplash::OverWater(const glm::vec3& point) const {
    for (const engine::Bounds& water : m_water) {
        const glm::vec3 lo = water.center - water.extents, hi = water.center + water.extents;
        // Height has only an upper limit, so points under the surface count too: with hi.y at 0, a
        // y of 1.5 passes and 1.6 does not.
        if (point.x >= lo.x && point.x <= hi.x && point.z >= lo.z && point.z <= hi.z && point.y <= hi.y + kAboveWater)
            return true;
    }
    return false;
}

void WaterSplash::LateUpdate() {
    const MonsterLook* look = m_look.get();
    if (!look || m_water.empty()) return;
    const MonsterLookInput& in = look->input();
    // A foot lands at each end of the stride, where the swing turns: cos(phase) changes sign.
    const float stride = std::cos(in.walkPhase);
    const bool landed = (stride >= 0.0f) != (m_lastStride >= 0.0f);
    // Stored before the filters below, so a landing during a slow gait or a death is used up and
    // cannot splash late.
    m_lastStride = stride;
    if (!landed || in.gait < minGait || in.death > 0.0f) return;
    // Near phase pi/2 the sine is about 1 and the right leg is taken; near 3pi/2 it is about -1
    // and the left is.
    engine::GameObject* foot = (std::sin(in.walkPhase) > 0.0f ? m_legR : m_legL).get();
    engine::ParticleSystem* spray = splash.get();
    if (!foot || !spray) return;
    glm::vec3 at = foot->transform().position();
    at.y = transform().position().y;
    if (!OverWater(at)) return;
    spray->transform().SetPosition(at);
    spray->Emit(burst);
    ++m_splashes;
}
