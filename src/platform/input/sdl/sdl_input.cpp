/*
 * Translates SDL events one at a time into engine events and feeds them to an EventInput. The
 * translator remembers which keys, left button and touch fingers are down, and uses that to drop
 * repeats, to number fingers and to lift everything when focus goes. Translate and ReleaseAll both
 * change this state, so a late release that follows a ReleaseAll finds nothing held.
 */
#include "platform/input/sdl/sdl_input.h"

#include <algorithm>

#include <SDL.h>

namespace engine {

KeyCode KeyCodeFromSdl(int32_t k) {
    // Works by distance from the first entry, so the letters, digits and function keys must stay
    // consecutive and in order in KeyCode: SDLK_c is 2 past SDLK_a and becomes A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

int SdlInputTranslator::FingerSlot(int64_t sdlFinger, bool create) {
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == sdlFinger) return static_cast<int>(i);
    // Only a touch-down may claim a slot. Motion or a lift from an unknown finger, such as one
    // already cancelled by ReleaseAll, gets -1 and is dropped.
    if (!create) return -1;
    // Freed slots are reused lowest first, which keeps finger numbers small. With slots {7, -1,
    // 9}, a new SDL finger 12 takes slot 1 and is reported as finger 2.
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == -1) {
            m_fingers[i] = sdlFinger;
            return static_cast<int>(i);
        }
    m_fingers.push_back(sdlFinger);
    return static_cast<int>(m_fingers.size() - 1);
}

void SdlInputTranslator::Translate(const SDL_Event& e, EventInput& out) {
    using T = InputEvent::Type;
    // Mouse positions arrive in window points: at a scale of 2, x = 100 becomes 200.
    auto pixel = [&](float x, float y) { return glm::vec2(x * m_scaleX, y * m_scaleY); };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode key = KeyCodeFromSdl(e.key.keysym.sym);
        if (key == KeyCode::None) break;
        const bool down = e.type == SDL_KEYDOWN;
        const auto held = std::find(m_heldKeys.begin(), m_heldKeys.end(), key);
        if (down && held != m_heldKeys.end()) break;   // auto-repeat
        if (down) m_heldKeys.push_back(key);
        else if (held != m_heldKeys.end()) m_heldKeys.erase(held);
        out.FeedEvent(InputEvent::Key(key, down));
        break;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 p = pixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        out.FeedEvent(InputEvent::Mouse(T::MouseMove, 0, p));
        if (m_leftHeld) out.FeedEvent(InputEvent::Finger(T::FingerMove, 0, p));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 p = pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        out.FeedEvent(InputEvent::Mouse(T::MouseMove, 0, p));
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Skips a change that is already known, such as the real release after ReleaseAll has
            // cancelled the press.
            if (down == m_leftHeld) break;
            m_leftHeld = down;
            out.FeedEvent(InputEvent::Finger(down ? T::FingerDown : T::FingerUp, 0, p));
        } else {
            // Buttons other than right and middle map to -1 and feed no press, though the move
            // above still goes out.
            const int button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (button > 0) out.FeedEvent(InputEvent::Mouse(down ? T::MouseDown : T::MouseUp, button, p));
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        InputEvent w;
        w.type = T::MouseWheel;
        w.position = glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
        out.FeedEvent(w);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        // SDL gives touch positions as fractions of the window, so they are multiplied by the
        // surface size instead of going through pixel: 0.5 of 1280 is 640.
        const glm::vec2 p(e.tfinger.x * static_cast<float>(m_width), e.tfinger.y * static_cast<float>(m_height));
        const T type = e.type == SDL_FINGERDOWN ? T::FingerDown : e.type == SDL_FINGERMOTION ? T::FingerMove : T::FingerUp;
        out.FeedEvent(InputEvent::Finger(type, slot + 1, p));
        // Freed only after the lift is fed. Fingers still down keep their slots, so their numbers
        // don't change mid-touch.
        if (e.type == SDL_FINGERUP) m_fingers[static_cast<size_t>(slot)] = -1;
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(out);
        break;
    default: break;
    }
}

void SdlInputTranslator::ReleaseAll(EventInput& out) {
    for (KeyCode k : m_heldKeys) out.FeedEvent(InputEvent::Key(k, false));
    m_heldKeys.clear();
    // Touches are cancelled, not lifted, so losing focus is not reported as a normal end of the
    // touch.
    if (m_leftHeld) out.FeedEvent(InputEvent::Finger(InputEvent::Type::FingerCancel, 0, {}));
    m_leftHeld = false;
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] != -1) out.FeedEvent(InputEvent::Finger(InputEvent::Type::FingerCancel, static_cast<int>(i) + 1, {}));
    std::fill(m_fingers.begin(), m_fingers.end(), -1);
}

} // namespace engine
