#pragma once
// What an input device reports: plain event structs, gathered between frames and handed to the
// input system once per frame. No device library types appear here; the desktop event pump converts
// its events into these (see EventInput).
//
// Positions are pixels with the origin at the lower-left corner of the screen, y up (the convention
// of every position the input system gives out). EventInput converts from window coordinates.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/key_code.h"

namespace engine {

struct InputEvent {
    enum class Type {
        KeyDown, KeyUp,
        FingerDown, FingerMove, FingerUp, FingerCancel,   // id = finger id
        MouseMove, MouseDown, MouseUp,                    // id = button (0 left, 1 right, 2 middle)
        MouseWheel,                                       // position = scroll (x, y)
        Axis, AxisRelease,                                // a virtual axis held at value (a stick, a scripted run)
        Resize,                                           // width, height of the screen in pixels
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    int id = 0;
    glm::vec2 position{0.0f};
    std::string axis;
    float value = 0.0f;
    int width = 0, height = 0;

    static InputEvent Key(KeyCode k, bool down) { InputEvent e; e.type = down ? Type::KeyDown : Type::KeyUp; e.key = k; return e; }
    static InputEvent Finger(Type t, int fingerId, glm::vec2 p) { InputEvent e; e.type = t; e.id = fingerId; e.position = p; return e; }
    static InputEvent Mouse(Type t, int button, glm::vec2 p) { InputEvent e; e.type = t; e.id = button; e.position = p; return e; }
    static InputEvent AxisValue(std::string name, float v) { InputEvent e; e.type = Type::Axis; e.axis = std::move(name); e.value = v; return e; }
    static InputEvent AxisReleased(std::string name) { InputEvent e; e.type = Type::AxisRelease; e.axis = std::move(name); return e; }
    static InputEvent ScreenSize(int w, int h) { InputEvent e; e.type = Type::Resize; e.width = w; e.height = h; return e; }
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events that arrived since the last call, in arrival order. Called once per frame.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

} // namespace engine
