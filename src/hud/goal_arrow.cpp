/*
 * Places an arrow where the line to an off-screen goal meets the edge of the parent's rectangle.
 * LateUpdate refreshes the stored goal on a timer but projects it each frame, then either hides
 * the glyph or turns, moves and shows it.
 */
#include "hud/goal_arrow.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"

std::string UIGoalArrow::GlyphFor(glm::vec2 d) {
    // From the right, counter-clockwise, in eighths of a turn.
    static const char* const kGlyphs[8] = {"\u2192", "\u2197", "\u2191", "\u2196", "\u2190", "\u2199", "\u2193", "\u2198"};
    const float turns = std::atan2(d.y, d.x) / (2.0f * 3.14159265f);
    // Masking with 7 wraps negative eighths: straight down is -0.25 turns, so -2, which becomes 6,
    // the down arrow.
    const int eighth = static_cast<int>(std::lround(turns * 8.0f)) & 7;
    return kGlyphs[eighth];
}

void UIGoalArrow::LateUpdate() {
    engine::Text* glyph = arrow.get();
    if (!glyph) return;
    engine::GameObject* shown = glyph->gameObject();
    // Unscaled time keeps the search going while game time is slowed or stopped.
    m_searchIn -= engine::Time::unscaledDeltaTime();
    if (m_searchIn <= 0.0f) {
        m_searchIn = searchInterval;
        ILevelGoal* goals = m_goals.Find();
        m_hasGoal = goals && goals->NearestGoal(m_goal);
    }
    const engine::Camera* camera = engine::Camera::main();
    const glm::vec3 goal = m_goal;
    if (!m_hasGoal || !camera) {
        shown->SetActive(false);
        return;
    }
    const glm::vec3 p = camera->WorldToScreenPoint(goal);
    const glm::vec2 size(static_cast<float>(std::max(camera->pixelWidth(), 1)), static_cast<float>(std::max(camera->pixelHeight(), 1)));
    const bool inView = p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= size.x && p.y <= size.y;
    if (inView) {
        shown->SetActive(false);
        return;
    }
    // The direction from the middle of the view; behind the camera the picture is mirrored.
    glm::vec2 d = glm::vec2(p) - size * 0.5f;
    if (p.z <= 0.0f) d = -d;
    // A goal on the view's centre line behind the camera gives no direction to normalize, so the
    // arrow points down.
    if (glm::dot(d, d) < 1e-6f) d = {0.0f, -1.0f};
    d = glm::normalize(d / size); // in shares of the view, so a wide screen does not favour its sides
    const engine::RectTransform* area = gameObject()->GetComponent<engine::RectTransform>();
    const glm::vec2 half = (area ? area->rect().size() : glm::vec2(1920.0f, 1080.0f)) * 0.5f - glm::vec2(margin);
    // The nearer border limits the length. For half (870, 450) and d (0.6, 0.8) the candidates are
    // 1450 and 562.5, which puts the arrow at (337.5, 450).
    const float t = std::min(half.x / std::max(std::abs(d.x), 1e-4f), half.y / std::max(std::abs(d.y), 1e-4f));
    glyph->text = GlyphFor(d);
    engine::Transform& at = shown->transform();
    at.SetLocalPosition({d.x * t, d.y * t, at.localPosition().z});
    shown->SetActive(true);
}

void RegisterGoalArrowTypes() {
    engine::RegisterComponent<UIGoalArrow>("UIGoalArrow")
        .Field("arrow", &UIGoalArrow::arrow)
        .Field("margin", &UIGoalArrow::margin)
        .Field("searchInterval", &UIGoalArrow::searchInterval);
}
