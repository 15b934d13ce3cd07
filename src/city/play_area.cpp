/*
 * Each late update holds the monster bodies inside a rectangle and, if the area found water at its
 * start, eases their height towards the ground or the water bed. Start gathers the water and
 * FindMonsters refreshes the list of bodies; LateUpdate then passes each active body through Keep
 * and GroundHeight and writes the result straight to its transform.
 */
#include "city/play_area.h"

#include <algorithm>
#include <cmath>

#include "city/city_seams.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace {
constexpr float kMonsterSearchInterval = 1.0f; // seconds: a level switches its monsters seldom
} // namespace

// --- WaterArea ---

bool WaterArea::Covers(float x, float z) const {
    const glm::vec3 c = transform().position();
    return std::abs(x - c.x) <= size.x * 0.5f && std::abs(z - c.z) <= size.y * 0.5f;
}

float WaterArea::BedHeight(float x, float z) const {
    const glm::vec3 c = transform().position();
    // Distance to the nearest edge, negative outside the rectangle, where the clamp yields the
    // surface height. With size 10 by 10, shore 3, depth -0.8 and the object at height 0, a spot
    // 1.5 units in gets t = 0.5 and height -0.4.
    const float in = std::min(size.x * 0.5f - std::abs(x - c.x), size.y * 0.5f - std::abs(z - c.z));
    const float t = shore > 0.0f ? std::clamp(in / shore, 0.0f, 1.0f) : 1.0f;
    return c.y + (depth - c.y) * t;
}

// --- PlayArea ---

void PlayArea::Awake() {
    if (groundLayer >= 0 && walkerLayer >= 0) engine::Physics::IgnoreLayerCollision(walkerLayer, groundLayer);
}

void PlayArea::Start() {
    m_water.clear();
    for (WaterArea* water : gameObject()->world().FindObjectsOfType<WaterArea>(true)) m_water.emplace_back(water);
}

glm::vec3 PlayArea::Keep(const glm::vec3& position) const {
    const glm::vec3 c = transform().position();
    // Limiting the half sizes to zero keeps the clamp bounds in order: an area narrower than twice
    // the margin holds monsters on its centre line.
    const float hx = std::max(0.0f, size.x * 0.5f - margin), hz = std::max(0.0f, size.y * 0.5f - margin);
    return {std::clamp(position.x, c.x - hx, c.x + hx), position.y, std::clamp(position.z, c.z - hz, c.z + hz)};
}

bool PlayArea::Contains(const glm::vec3& position) const {
    const glm::vec3 c = transform().position();
    return std::abs(position.x - c.x) <= size.x * 0.5f && std::abs(position.z - c.z) <= size.y * 0.5f;
}

float PlayArea::GroundHeight(float x, float z) const {
    float height = transform().position().y;
    for (const auto& ref : m_water)
        if (const WaterArea* water = ref.get(); water && water->isActiveAndEnabled() && water->Covers(x, z))
            height = std::min(height, water->BedHeight(x, z));
    return height;
}

void PlayArea::FindMonsters() {
    m_monsters.clear();
    for (engine::GameObject* body : gameObject()->world().FindGameObjectsWithTag("Gorlax"))
        if (body->GetComponent<ICityMonster>()) m_monsters.emplace_back(body);
}

void PlayArea::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    m_sinceSearch += dt;
    // m_searched makes the first update search at once instead of after a full interval.
    if (!m_searched || m_sinceSearch >= kMonsterSearchInterval) {
        m_searched = true;
        m_sinceSearch = 0.0f;
        FindMonsters();
    }
    for (const auto& ref : m_monsters) {
        engine::GameObject* monster = ref.get();
        if (!monster || !monster->activeInHierarchy()) continue;
        const glm::vec3 at = monster->transform().position();
        glm::vec3 kept = Keep(at);
        if (!m_water.empty()) {
            const float ground = GroundHeight(kept.x, kept.z);
            const float step = wadeSpeed * dt;
            // Moves at most wadeSpeed * dt per frame, so 0.03 units at 1.5 units per second and a
            // 0.02 second frame, and stops exactly at the ground height.
            kept.y = at.y + std::clamp(ground - at.y, -step, step);
        }
        if (kept != at) monster->transform().SetPosition(kept);
    }
}
