#pragma once
// The interface's input side: hit-testing and pointer dispatch, from the frame's touches and mouse
// (read in FrameBegin, so button callbacks run before the frame's physics steps and updates) or from
// direct calls (tests, scripted runs).
//
// Hit-testing: graphics in draw order (canvases by sortingOrder, then creation order; inside a
// canvas depth first, later siblings on top); the topmost graphic under the pointer that is a
// raycast target, active, under an enabled canvas and not let through by a canvas group
// (blocksRaycasts) takes the hit. Events go to the nearest object at or above it with a handler:
// presses (down, up, click) to widgets and PointerEvents, drags to scroll views and sliders. A click
// is a press and a release over the same handler object; a drag that starts on another handler
// than the press (a scroll view under a button) releases the press without a click. Widgets that are
// not interactable take the hit but do nothing.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/component_list.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace engine {

class Canvas;
class Graphic;
class GameObject;
class LayoutGroup;

// "Canvas/Window/OkButton": a root object of the active or persistent scene by name, then children by
// name. Hidden objects count. nullptr when nothing matches.
GameObject* FindObjectByPath(World& world, std::string_view path);

class UISystem : public WorldSystem {
public:
    // Runs the layout groups, then (with readInput) feeds the frame's touches and mouse.
    void FrameBegin(World& world) override;
    bool readInput = true;
    float dragThreshold = 10.0f;   // pixels a pointer moves before a drag starts

    // Graphics back to front: the order the interface is drawn in.
    std::vector<Graphic*> DrawList() const;
    Graphic* Raycast(glm::vec2 pixel) const;
    bool IsPointerOverUI(glm::vec2 pixel) const { return Raycast(pixel) != nullptr; }

    // Immediate pointer events. Up returns the object that got a click (nullptr: no click).
    void PointerDown(int pointerId, glm::vec2 pixel);
    void PointerMove(int pointerId, glm::vec2 pixel);
    GameObject* PointerUp(int pointerId, glm::vec2 pixel, bool canceled = false);

    // Presses and releases at the centre of the object's rectangle, through hit-testing (so whatever
    // covers it, or a canvas group that blocks, gets the press instead). Returns the object that got
    // the click, or nullptr.
    GameObject* Click(GameObject* target);
    GameObject* ClickPath(std::string_view path);   // logs when the path names nothing
    // Press and hold at the centre of the object (release with Release).
    void Press(GameObject* target, int pointerId = kTestPointer);
    GameObject* Release(int pointerId = kTestPointer);
    static constexpr int kTestPointer = -100;

    static UISystem* Find();   // the current world's, or nullptr
    // Enabled canvases and layout groups (they add themselves when enabled).
    void Track(Canvas* canvas);
    void Track(LayoutGroup* group);
    // Every enabled layout group, innermost first.
    void ApplyLayout();

private:
    void SweepScene() const;
    mutable ComponentList<Canvas> m_canvases;
    mutable ComponentList<LayoutGroup> m_layouts;
    mutable bool m_swept = false;
    struct Pointer {
        int id = 0;
        glm::vec2 pressPosition{0.0f}, last{0.0f};
        Ref<GameObject> press, drag;
        bool dragging = false;
        bool eligibleForClick = true;
    };
    Pointer* Find(int id);
    std::vector<Pointer> m_pointers;
};

} // namespace engine
