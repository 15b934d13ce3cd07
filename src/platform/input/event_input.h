#pragma once
// The input backend of a device event pump (the desktop window's): the pump converts each device
// event into an InputEvent and calls FeedEvent; the input system collects them at the start of the
// next frame. Main thread only.
//
// Positions fed here are window pixels with the origin at the top-left corner, y down, as window
// systems report them (finger positions already scaled from 0..1 to pixels); they are turned into
// the engine's lower-left origin using the screen height (the last Resize fed, else the Screen's).
//
// Each physical pointer should arrive once: the interface treats every finger and the mouse as its
// own pointer, so mouse events a window system makes up from touches are not fed. A desktop build
// that wants mouse drags to steer like swipes feeds them as finger 0 instead of as mouse buttons.
#include <vector>

#include "platform/input/input_backend.h"

namespace engine {

class EventInput : public InputBackend {
public:
    void FeedEvent(const InputEvent& windowEvent);
    void Poll(std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> m_pending;
    int m_height = 0; // 0: use the Screen's height
};

} // namespace engine
