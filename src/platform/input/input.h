#pragma once
// Input as game code reads it: touches, keys, the mouse and the virtual axes "Horizontal" and
// "Vertical", sampled once at the start of each frame (so every read inside a frame, including every
// physics step of that frame, sees the same state). Reads go to the current world's InputSystem;
// without one everything reads as untouched.
//
// Positions are pixels, origin at the lower-left corner of the screen, y up.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/input_backend.h"
#include "platform/input/key_code.h"
#include "platform/scene/world.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};   // movement since the previous frame, pixels
    float deltaTime = 0.0f;          // real seconds since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

// A keyboard-driven axis. Held keys move the value towards -1/+1 at `sensitivity` units per second;
// released, it returns to 0 at `gravity` units per second; with `snap` a key of the opposite sign
// jumps it to 0 first. Values below `dead` read as 0. Raw reads give -1, 0 or +1.
struct VirtualAxis {
    std::string name;
    KeyCode negativeKey = KeyCode::None, positiveKey = KeyCode::None;
    KeyCode altNegativeKey = KeyCode::None, altPositiveKey = KeyCode::None;
    float gravity = 3.0f;
    float sensitivity = 3.0f;
    float dead = 0.001f;
    bool snap = true;
};

class InputSystem : public WorldSystem {
public:
    // Without a backend nothing is ever pressed. Defines "Horizontal" (arrows left/right, A/D) and
    // "Vertical" (arrows up/down, W/S).
    explicit InputSystem(std::unique_ptr<InputBackend> backend = nullptr);
    void SetBackend(std::unique_ptr<InputBackend> backend) { m_backend = std::move(backend); }
    InputBackend* backend() const { return m_backend.get(); }
    template <class T> T* backendAs() const { return dynamic_cast<T*>(m_backend.get()); }

    // Samples the frame (once per frame; later calls in the same frame do nothing). Other systems
    // that read input in their FrameBegin call it first, so the order systems were added in does not matter.
    void FrameBegin(World& world) override;
    void SampleFrame(int64_t frame, float unscaledDelta);

    void DefineAxis(VirtualAxis axis);

    // --- Reads ---
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    // The touch at index (0 = the oldest finger still down); an empty Canceled touch when out of range.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return m_touches; }

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;   // went down this frame
    bool GetKeyUp(KeyCode key) const;     // went up this frame
    bool anyKey() const;
    bool anyKeyDown() const;

    float GetAxis(std::string_view name) const;      // smoothed (or the held value of an axis event)
    float GetAxisRaw(std::string_view name) const;   // -1, 0, +1 from keys (or the held value)

    glm::vec2 mousePosition() const { return m_mousePosition; }
    glm::vec2 mouseScrollDelta() const { return m_scroll; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

private:
    struct AxisState {
        VirtualAxis def;
        float value = 0.0f;
        float raw = 0.0f;
        bool held = false;        // an Axis event holds it
        float heldValue = 0.0f;
    };
    struct Finger {
        Touch touch;
        glm::vec2 previous{0.0f};
        bool beganThisFrame = false;
        bool upPending = false, cancelPending = false;
    };
    struct Buttons {
        std::vector<bool> held, down, up, releasePending;
        void Resize(size_t n) { held.resize(n); down.resize(n); up.resize(n); releasePending.resize(n); }
        void BeginFrame();
        void Press(size_t i);
        void Release(size_t i);
    };

    void Apply(const InputEvent& e);
    AxisState* FindAxis(std::string_view name);
    const AxisState* FindAxis(std::string_view name) const;

    std::unique_ptr<InputBackend> m_backend;
    int64_t m_sampledFrame = -1;
    std::vector<InputEvent> m_events;
    std::vector<Finger> m_fingers;
    std::vector<Touch> m_touches;
    Buttons m_keys, m_mouse;
    glm::vec2 m_mousePosition{0.0f}, m_scroll{0.0f};
    std::vector<AxisState> m_axes;
};

// The current world's input.
namespace Input {
InputSystem* System();
int touchCount();
Touch GetTouch(int index);
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKey();
bool anyKeyDown();
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
glm::vec2 mousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
} // namespace Input

} // namespace engine

STOMP_ENUM_NAMES(engine::TouchPhase, "Began", "Moved", "Stationary", "Ended", "Canceled");
