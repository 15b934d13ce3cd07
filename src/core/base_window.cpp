#include "core/base_window.h"

#include <fmt/format.h>

#include "core/core_events.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace {
struct WindowClock {
    int timeStoppedCount = 0;
};
WindowClock& Clock() { return engine::CurrentContext<WindowClock>(); }
} // namespace

int UIBaseWindow::TimeStoppedCount() { return Clock().timeStoppedCount; }

bool UIBaseWindow::IsActive() const { return gameObject()->activeSelf(); }

void UIBaseWindow::Show() {
    ++Clock().timeStoppedCount;
    ++m_openCount;
    engine::Time::SetTimeScale(0.0f);
    gameObject()->SetActive(true);
}

void UIBaseWindow::Hide() {
    // A close without an open of this window would leave the count one short and the clock stopped
    // at the next close; it only hides the window.
    if (m_openCount > 0) {
        --m_openCount;
        if (--Clock().timeStoppedCount == 0) engine::Time::SetTimeScale(1.0f);
    }
    gameObject()->SetActive(false);
}

void UIBaseWindow::OnClick() { CoreEvents::Current().onPlaySound.Raise("Click"); }

void UIBaseWindow::ResetTimeStoppedCounter() {
    int& count = Clock().timeStoppedCount;
    if (count == 0) return;
    engine::Log::Warning(fmt::format("Wrong times stopped count during reset: {}", count));
    engine::Time::SetTimeScale(1.0f);
    count = 0;
}

void RegisterWindowBaseType() {
    engine::RegisterComponent<UIBaseWindow>("UIBaseWindow")
        .Operation("Show", static_cast<void (UIBaseWindow::*)()>(&UIBaseWindow::Show))
        .Operation("Hide", &UIBaseWindow::Hide)
        .Operation("OnClick", &UIBaseWindow::OnClick);
}
