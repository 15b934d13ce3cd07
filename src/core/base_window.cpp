#include "core/base_window.h"

#include <fmt/format.h>

#include "core/core_events.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"

namespace {
struct WindowClock {
    int timeStoppedCount = 0;  // open windows
    int clockRunningCount = 0; // ... of them, the ones that leave the clock running
    uint64_t epoch = 0;        // repairs so far; opens counted before the last one are forgotten
};
WindowClock& Clock() { return engine::CurrentContext<WindowClock>(); }

// The one rule for the clock: stopped while an open window holds it.
void ApplyClock(const WindowClock& clock) {
    engine::Time::SetTimeScale(clock.timeStoppedCount > clock.clockRunningCount ? 0.0f : 1.0f);
}
} // namespace

void BringToFront(engine::GameObject* object) {
    for (engine::GameObject* o = object; o;) {
        if (const engine::Canvas* canvas = o->GetComponent<engine::Canvas>(); canvas && canvas->isRootCanvas()) return;
        engine::Transform* parent = o->transform().parent();
        if (!parent) return;
        if (!parent->gameObject()->GetComponent<engine::LayoutGroup>()) {
            const int last = parent->childCount() - 1;
            if (o->transform().GetSiblingIndex() != last) o->transform().SetSiblingIndex(last);
        }
        o = parent->gameObject();
    }
}

int UIBaseWindow::TimeStoppedCount() { return Clock().timeStoppedCount; }

bool UIBaseWindow::IsActive() const { return gameObject()->activeSelf(); }

void UIBaseWindow::Show() {
    WindowClock& clock = Clock();
    if (m_openEpoch != clock.epoch) {
        m_openCount = 0;
        m_openEpoch = clock.epoch;
    }
    ++clock.timeStoppedCount;
    if (!HoldsClock()) ++clock.clockRunningCount;
    ++m_openCount;
    ApplyClock(clock);
    BringToFront(gameObject());
    gameObject()->SetActive(true);
}

void UIBaseWindow::Hide() {
    WindowClock& clock = Clock();
    if (m_openEpoch != clock.epoch) m_openCount = 0; // opened before the last repair: already uncounted
    // A close without a counted open of this window would leave the count one short and the clock
    // stopped at the next close; it only hides the window.
    if (m_openCount > 0) {
        --m_openCount;
        --clock.timeStoppedCount;
        if (!HoldsClock()) --clock.clockRunningCount;
        ApplyClock(clock);
    }
    gameObject()->SetActive(false);
}

void UIBaseWindow::OnClick() { CoreEvents::Current().onPlaySound.Raise("Click"); }

void UIBaseWindow::ResetTimeStoppedCounter() {
    WindowClock& clock = Clock();
    // Every window's opens are forgotten, also when the count happens to be right.
    ++clock.epoch;
    if (clock.timeStoppedCount == 0) return;
    engine::Log::Warning(fmt::format("Wrong times stopped count during reset: {}", clock.timeStoppedCount));
    engine::Time::SetTimeScale(1.0f);
    clock.timeStoppedCount = 0;
    clock.clockRunningCount = 0;
}

void RegisterWindowBaseType() {
    engine::RegisterComponent<UIBaseWindow>("UIBaseWindow")
        .Operation("Show", static_cast<void (UIBaseWindow::*)()>(&UIBaseWindow::Show))
        .Operation("Hide", &UIBaseWindow::Hide)
        .Operation("OnClick", &UIBaseWindow::OnClick);
}
