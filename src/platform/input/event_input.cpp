/*
 * Queues device events between frames, flips pointer positions to a lower-left origin and hands
 * the queue over in arrival order on Poll.
 */
#include "platform/input/event_input.h"

#include "platform/ui/screen.h"

namespace engine {

void EventInput::FeedEvent(const InputEvent& windowEvent) {
    using T = InputEvent::Type;
    InputEvent e = windowEvent;
    switch (e.type) {
    case T::Resize:
        if (e.height > 0) m_height = e.height;
        break;
    case T::FingerDown:
    case T::FingerMove:
    case T::FingerUp:
    case T::FingerCancel:
    case T::MouseMove:
    case T::MouseDown:
    case T::MouseUp:
        // At height 1080, y 100 becomes 980. Events already queued are not converted again by a
        // later Resize.
        e.position.y = static_cast<float>(m_height > 0 ? m_height : Screen::height()) - e.position.y;
        break;
    default: break;
    }
    m_pending.push_back(std::move(e));
}

void EventInput::Poll(std::vector<InputEvent>& out) {
    for (InputEvent& e : m_pending) out.push_back(std::move(e));
    m_pending.clear();
}

} // namespace engine
