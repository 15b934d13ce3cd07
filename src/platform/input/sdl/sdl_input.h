#pragma once
// Turns the window's SDL events into the engine's input events (fed to an EventInput):
//   - the left mouse button is finger 0: a press, drag and release read as a touch (a sideways drag
//     steers as a swipe does) and, through the interface, as a click on a widget; the mouse's
//     position is fed as well (Input::mousePosition), its other buttons as mouse buttons 1 and 2;
//   - touch-screen fingers are fingers 1, 2, ... (the mouse events SDL makes up from touches are
//     dropped, so a finger is never also the mouse);
//   - keys by meaning (arrows, letters, digits, Escape, ...); held keys auto-repeat only once;
//   - losing the window's focus lifts every key and finger, so nothing stays held;
//   - a size change of the window's drawing surface as a Resize.
// Window coordinates are scaled to drawing-surface pixels (high-DPI windows).
#include <cstdint>
#include <vector>

#include "platform/input/event_input.h"
#include "platform/input/key_code.h"

union SDL_Event;

namespace engine {

// The key a keyboard symbol means; None for keys the game has no name for.
KeyCode KeyCodeFromSdl(int32_t sdlKeycode);

class SdlInputTranslator {
public:
    // Window points to drawing pixels (drawable size / window size).
    void SetPixelScale(float x, float y) { m_scaleX = x; m_scaleY = y; }
    void SetSurfaceSize(int width, int height) { m_width = width; m_height = height; }
    // Feeds what `event` means to `out` (nothing for events that mean nothing to the game).
    void Translate(const SDL_Event& event, EventInput& out);
    // Lifts every held key and finger (focus lost, or input taken over by an advert).
    void ReleaseAll(EventInput& out);
    bool leftButtonHeld() const { return m_leftHeld; }

private:
    int FingerSlot(int64_t sdlFinger, bool create);
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int m_width = 1280, m_height = 720;
    bool m_leftHeld = false;
    std::vector<KeyCode> m_heldKeys;
    std::vector<int64_t> m_fingers;   // slot i is finger i + 1; -1 free
};

} // namespace engine
