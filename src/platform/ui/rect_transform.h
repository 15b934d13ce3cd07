#pragma once
// RectTransform: the rectangle of an interface object inside its parent's rectangle.
//
// Layout: the anchors pick a sub-rectangle of the parent (fractions of its size; equal anchors are a
// point). The object's size is that sub-rectangle's size plus sizeDelta. Its pivot (a fraction of
// its own size) sits at the anchor reference point (the anchors' sub-rectangle, interpolated by the
// pivot) plus the anchored position. A root canvas spans the screen; see Canvas.
//
// The anchored position IS the object's Transform local position (x, y): there is one stored offset,
// and game code may set either one. The local position of an interface object is therefore measured
// from its anchor reference point rather than from the parent's pivot (the two agree whenever the
// anchors sit at the parent's pivot, as with centred anchors in a centre-pivoted parent). Local scale
// (x, y) scales an object and its children around its pivot; rotation is not applied to layout.
//
// Objects under a canvas without a RectTransform stretch over their parent (anchors 0..1, no size
// delta), offset by their local position.
//
// SafeArea: an object carrying it (below a root canvas) is laid out over the screen's safe area
// (Screen::safeArea(): the part no notch or rounded corner covers) whatever its anchors, position
// and scale say; its children anchor to the safe area's edges. Put an interface's edge-anchored
// elements under one such object, and its full-screen backdrops beside it.
#include <optional>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/rect.h"

namespace engine {

class Canvas;

// Where an object lies on screen: its pivot in pixels, its size in its own (unscaled) units and the
// scale from those units to pixels.
struct UiLayout {
    glm::vec2 pivotPixels{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.5f};
    glm::vec2 scale{1.0f};     // own units -> pixels (canvas scale x local scales)
    Rect screenRect() const {
        const glm::vec2 min = pivotPixels - pivot * size * scale;
        return Rect::MinMax(glm::min(min, min + size * scale), glm::max(min, min + size * scale));
    }
};

// The layout of an object under a canvas; nullopt for objects under no canvas.
std::optional<UiLayout> ComputeUiLayout(const GameObject* object);
// The root canvas above (or on) an object, or nullptr.
Canvas* FindRootCanvas(const GameObject* object);

class SafeArea : public Behaviour {};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);   // keeps the local z

    // Own rectangle relative to the pivot, in own units: (-pivot * size, size).
    Rect rect() const;
    glm::vec2 size() const { return rect().size(); }
    // Pixels (lower-left origin); all zero for objects under no canvas.
    Rect screenRect() const;
    glm::vec2 screenPosition() const;   // the pivot, in pixels
    // A screen point in this rectangle's own units, relative to its pivot.
    glm::vec2 ScreenToLocalPoint(glm::vec2 pixel) const;

    // Distances of the lower-left / upper-right corners from their anchors (own parent units).
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // Makes the size along one axis (0 = x, 1 = y) come out as `size` with the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
};

} // namespace engine
