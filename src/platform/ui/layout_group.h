#pragma once
// A row or column layout: places the active children that have a RectTransform one after another
// from the top-left corner (anchors at the top-left, keeping each child's size and pivot), and with
// fitContent grows or shrinks its own length to hold them (a scroll view's content). Applied by the
// UI system before input and before drawing, and by Canvas::ForceUpdateCanvases().
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"

namespace engine {

class World;

enum class LayoutAxis { Horizontal, Vertical };

class LayoutGroup : public Behaviour {
public:
    LayoutAxis axis = LayoutAxis::Horizontal;
    float spacing = 0.0f;
    float paddingLeft = 0.0f, paddingRight = 0.0f, paddingTop = 0.0f, paddingBottom = 0.0f;
    bool fitContent = false;

    void Apply();

protected:
    void OnEnable() override;
};

// Every active layout group of the world (or of the list), innermost first.
void ApplyLayoutGroups(World& world);
void ApplyLayoutGroups(std::vector<LayoutGroup*> groups);

} // namespace engine

STOMP_ENUM_NAMES(engine::LayoutAxis, "Horizontal", "Vertical");
