#pragma once
// ScrollRect: a viewport showing part of a larger content rectangle, moved by dragging or by code.
// The normalised positions say which part shows: 0 = the content's left (bottom) edge at the
// viewport's, 1 = its right (top) edge at the viewport's. With clamped movement the content never
// leaves the viewport's range.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class ScrollRect : public Behaviour, public PointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;     // empty: this object's own rectangle
    bool horizontal = true;
    bool vertical = true;
    bool clamped = true;

    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(0, value); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(1, value); }

    bool HandlesDrag() const override { return true; }
    void OnDrag(const PointerEventData& e) override;

private:
    struct Extents {
        glm::vec2 viewMin, viewSize, contentMin, contentSize;
        glm::vec2 pixelsPerUnit;   // of the content's parent
    };
    bool Measure(Extents& out) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
};

} // namespace engine
