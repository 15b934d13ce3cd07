#pragma once
// Scripted input for tests and scripted runs: events scheduled for future frames, fed through the
// same path as a real device. Frames are counted from the cursor; cursor 0 is the next frame the
// input system samples, and each sample moves the schedule (and the cursor) one frame on.
// Helpers schedule from the cursor and never move it; call Next() to move on.
//
//   auto& script = *world.AddSystem<InputSystem>(std::make_unique<ScriptedInput>()).backendAs<ScriptedInput>();
//   script.PressKey(KeyCode::R);                   // down in the next frame, up in the one after
//   script.Next(5).Swipe(0, {640, 360}, {{12, 0}, {12, 0}});   // Began, Moved, Moved, Ended
#include <deque>
#include <vector>

#include "platform/input/input_backend.h"

namespace engine {

class ScriptedInput : public InputBackend {
public:
    void Poll(std::vector<InputEvent>& out) override;

    ScriptedInput& Next(int frames = 1);
    ScriptedInput& At(int frame);          // absolute offset from the next frame sampled
    int cursor() const { return m_cursor; }
    // Frames still scheduled (0 when everything has been played).
    int pendingFrames() const { return static_cast<int>(m_frames.size()); }

    ScriptedInput& Push(const InputEvent& e, int frameOffset = 0);   // at cursor + offset

    ScriptedInput& KeyDown(KeyCode key);
    ScriptedInput& KeyUp(KeyCode key);
    ScriptedInput& PressKey(KeyCode key);   // down at the cursor, up one frame later

    ScriptedInput& TouchDown(int finger, glm::vec2 position);
    ScriptedInput& TouchMove(int finger, glm::vec2 position);
    ScriptedInput& TouchUp(int finger);
    ScriptedInput& TouchCancel(int finger);
    ScriptedInput& Tap(int finger, glm::vec2 position);   // down at the cursor, up one frame later
    // Down at `start` at the cursor, one move per frame by each delta, up the frame after the last
    // move: the touch reads Began, Moved (with those deltas; Stationary for a zero delta) ..., Ended.
    ScriptedInput& Swipe(int finger, glm::vec2 start, const std::vector<glm::vec2>& perFrameDeltas);

    ScriptedInput& SetAxis(const std::string& name, float value);   // held from the cursor frame on
    ScriptedInput& ReleaseAxis(const std::string& name);

    ScriptedInput& MouseMove(glm::vec2 position);
    ScriptedInput& MouseDown(int button, glm::vec2 position);
    ScriptedInput& MouseUp(int button, glm::vec2 position);
    ScriptedInput& Click(glm::vec2 position, int button = 0);   // down at the cursor, up one frame later

private:
    std::vector<InputEvent>& FrameAt(int offset);
    std::deque<std::vector<InputEvent>> m_frames;
    int m_cursor = 0;
};

} // namespace engine
