#pragma once
// Canvas: the root of a screen-space interface. A root canvas (one with no canvas above it) spans the
// whole screen; its units are pixels divided by its scale, so with ScaleWithScreenSize a layout
// authored for the reference resolution fits other screens. Canvases are drawn (and hit) in
// ascending sortingOrder, then in creation order; inside a canvas later siblings are on top.
// Canvas groups fade, disable or let clicks through a whole subtree.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// How ScaleWithScreenSize fits the reference resolution to the screen: MatchWidthOrHeight blends the
// two ratios by matchWidthOrHeight; Expand takes the smaller (the whole reference rectangle is on
// screen at any aspect, so a layout anchored to the edges within it never leaves the screen); Shrink
// takes the larger (the reference rectangle covers the screen).
enum class CanvasScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                          // ConstantPixelSize
    glm::vec2 referenceResolution{800.0f, 600.0f};     // ScaleWithScreenSize
    // ScaleWithScreenSize on a screen taller than wide, instead of referenceResolution; {0, 0}: none.
    glm::vec2 portraitReferenceResolution{0.0f, 0.0f};
    float matchWidthOrHeight = 0.0f;                   // 0 = match the width, 1 = the height (log blend)
    CanvasScreenMatchMode screenMatchMode = CanvasScreenMatchMode::MatchWidthOrHeight;

    // Pixels per canvas unit on the current screen.
    float EffectiveScale() const;
    bool isRootCanvas() const;

    // Layout is computed when read, so there is nothing to flush; kept for game code that asks for
    // an up-to-date layout before reading positions. Runs the layout groups of every canvas.
    static void ForceUpdateCanvases();

protected:
    void OnEnable() override;
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the canvas groups above an object (and on it) say.
struct CanvasGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
CanvasGroupState EvaluateCanvasGroups(const GameObject* object);

} // namespace engine

STOMP_ENUM_NAMES(engine::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");
STOMP_ENUM_NAMES(engine::CanvasScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink");
