/*
 * Moves a content rectangle behind a viewport by changing its anchored position. Measure takes
 * both rectangles in screen pixels; the normalised position is derived from them on demand and not
 * stored. Setting it, or dragging, turns a pixel distance into the content parent's units.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"

namespace engine {

bool ScrollRect::Measure(Extents& out) const {
    RectTransform* c = content.get();
    if (!c) return false;
    const GameObject* viewObject = viewport ? viewport->gameObject() : gameObject();
    const std::optional<UiLayout> view = ComputeUiLayout(viewObject);
    const std::optional<UiLayout> box = ComputeUiLayout(c->gameObject());
    const Transform* parent = c->transform().parent();
    const std::optional<UiLayout> parentLayout = parent ? ComputeUiLayout(parent->gameObject()) : std::nullopt;
    // The content needs a parent with a layout, because anchored positions are expressed in that
    // parent's units.
    if (!view || !box || !parentLayout) return false;
    const Rect v = view->screenRect(), k = box->screenRect();
    out.viewMin = v.min();
    out.viewSize = v.size();
    out.contentMin = k.min();
    out.contentSize = k.size();
    out.pixelsPerUnit = parentLayout->scale;
    return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Extents e;
    if (!Measure(e)) return 0.0f;
    const float hidden = e.contentSize[axis] - e.viewSize[axis];
    // Content no larger than the viewport leaves no range to divide by, so the answer is one of
    // the two ends.
    if (hidden <= 1e-4f) return e.viewMin[axis] > e.contentMin[axis] ? 1.0f : 0.0f;
    return (e.viewMin[axis] - e.contentMin[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    Extents e;
    if (!std::isfinite(value) || !Measure(e)) return;
    if (clamped) value = std::clamp(value, 0.0f, 1.0f);
    const float hidden = e.contentSize[axis] - e.viewSize[axis];
    // With the viewport at 100 and 200 wide, and content 400 wide, 200 pixels are hidden. A value
    // of 0.25 puts the content's edge at 100 - 50 = 50.
    const float targetMin = e.viewMin[axis] - value * hidden;
    const float perUnit = e.pixelsPerUnit[axis] == 0.0f ? 1.0f : e.pixelsPerUnit[axis];
    glm::vec2 p = content->anchoredPosition();
    p[axis] += (targetMin - e.contentMin[axis]) / perUnit;
    content->SetAnchoredPosition(p);
}

void ScrollRect::OnDrag(const PointerEventData& ev) {
    RectTransform* c = content.get();
    Extents e;
    if (!c || !isActiveAndEnabled() || !Measure(e)) return;
    glm::vec2 p = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        const float perUnit = e.pixelsPerUnit[axis] == 0.0f ? 1.0f : e.pixelsPerUnit[axis];
        p[axis] += ev.delta[axis] / perUnit;
    }
    c->SetAnchoredPosition(p);
    if (!clamped) return;
    // NormalizedPosition measures again after the move, so overshoot shows as a value outside
    // 0..1, which the setter clamps back.
    if (horizontal) SetNormalizedPosition(0, NormalizedPosition(0));
    if (vertical) SetNormalizedPosition(1, NormalizedPosition(1));
}

} // namespace engine
