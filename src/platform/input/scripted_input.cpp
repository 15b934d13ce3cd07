/*
 * Keeps a queue of future frames, each a list of events, and hands out the front one at each Poll.
 * The scheduling helpers all end in Push, which adds to the frame at the cursor plus an offset, so
 * events placed in the same frame play in the order they were scheduled. Each helper returns the
 * object so calls can be chained.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>

namespace engine {

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
    if (!m_frames.empty()) {
        for (InputEvent& e : m_frames.front()) out.push_back(std::move(e));
        m_frames.pop_front();
    }
    // The cursor counts from the front of the queue, so it must drop with each frame played to
    // keep pointing at the same moment: a cursor of 5 is 3 after two polls. It stops at 0 and
    // moves even when the queue is empty.
    m_cursor = std::max(0, m_cursor - 1);
}

std::vector<InputEvent>& ScriptedInput::FrameAt(int offset) {
    // Offsets before the next frame land in the next frame. Growing the queue fills the gap with
    // empty frames, which play as frames without events.
    const size_t index = static_cast<size_t>(std::max(0, offset));
    if (m_frames.size() <= index) m_frames.resize(index + 1);
    return m_frames[index];
}

ScriptedInput& ScriptedInput::Next(int frames) {
    m_cursor = std::max(0, m_cursor + frames);
    return *this;
}
ScriptedInput& ScriptedInput::At(int frame) {
    m_cursor = std::max(0, frame);
    return *this;
}
ScriptedInput& ScriptedInput::Push(const InputEvent& e, int frameOffset) {
    FrameAt(m_cursor + frameOffset).push_back(e);
    return *this;
}

ScriptedInput& ScriptedInput::KeyDown(KeyCode key) { return Push(InputEvent::Key(key, true)); }
ScriptedInput& ScriptedInput::KeyUp(KeyCode key) { return Push(InputEvent::Key(key, false)); }
ScriptedInput& ScriptedInput::PressKey(KeyCode key) {
    Push(InputEvent::Key(key, true));
    return Push(InputEvent::Key(key, false), 1);
}

ScriptedInput& ScriptedInput::TouchDown(int finger, glm::vec2 p) {
    return Push(InputEvent::Finger(InputEvent::Type::FingerDown, finger, p));
}
ScriptedInput& ScriptedInput::TouchMove(int finger, glm::vec2 p) {
    return Push(InputEvent::Finger(InputEvent::Type::FingerMove, finger, p));
}
// The position is left empty because InputSystem ignores it on a lift: the touch ends where it
// last was.
ScriptedInput& ScriptedInput::TouchUp(int finger) { return Push(InputEvent::Finger(InputEvent::Type::FingerUp, finger, {})); }
ScriptedInput& ScriptedInput::TouchCancel(int finger) {
    return Push(InputEvent::Finger(InputEvent::Type::FingerCancel, finger, {}));
}
ScriptedInput& ScriptedInput::Tap(int finger, glm::vec2 p) {
    TouchDown(finger, p);
    return Push(InputEvent::Finger(InputEvent::Type::FingerUp, finger, p), 1);
}
ScriptedInput& ScriptedInput::Swipe(int finger, glm::vec2 start, const std::vector<glm::vec2>& deltas) {
    TouchDown(finger, start);
    glm::vec2 p = start;
    // Events carry absolute positions, so p sums the deltas. Two deltas give moves at offsets 1
    // and 2 and the lift at 3; with none, the lift comes at 1, as in Tap.
    int offset = 1;
    for (const glm::vec2& d : deltas) {
        p += d;
        Push(InputEvent::Finger(InputEvent::Type::FingerMove, finger, p), offset++);
    }
    return Push(InputEvent::Finger(InputEvent::Type::FingerUp, finger, p), offset);
}

ScriptedInput& ScriptedInput::SetAxis(const std::string& name, float value) { return Push(InputEvent::AxisValue(name, value)); }
ScriptedInput& ScriptedInput::ReleaseAxis(const std::string& name) { return Push(InputEvent::AxisReleased(name)); }

ScriptedInput& ScriptedInput::MouseMove(glm::vec2 p) { return Push(InputEvent::Mouse(InputEvent::Type::MouseMove, 0, p)); }
ScriptedInput& ScriptedInput::MouseDown(int button, glm::vec2 p) {
    return Push(InputEvent::Mouse(InputEvent::Type::MouseDown, button, p));
}
ScriptedInput& ScriptedInput::MouseUp(int button, glm::vec2 p) {
    return Push(InputEvent::Mouse(InputEvent::Type::MouseUp, button, p));
}
ScriptedInput& ScriptedInput::Click(glm::vec2 p, int button) {
    MouseDown(button, p);
    return Push(InputEvent::Mouse(InputEvent::Type::MouseUp, button, p), 1);
}

} // namespace engine
