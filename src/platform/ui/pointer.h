#pragma once
// A pointer (a finger, or the mouse) as interface components see it.
#include <glm/glm.hpp>

namespace engine {

struct PointerEventData {
    int pointerId = 0;          // finger id; -1 for the mouse
    glm::vec2 position{0.0f};   // pixels, lower-left origin
    glm::vec2 delta{0.0f};      // movement since the last event
    glm::vec2 pressPosition{0.0f};
    bool dragging = false;
};

// Interface components that take pointer events implement the calls they need. The UI system sends
// them to the nearest object at or above the hit graphic that has a handler for that kind of event.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool HandlesPress() const { return false; }   // down, up, click
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace engine
