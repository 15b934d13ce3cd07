/*
 * Answers questions about size, safe area and dpi from one ScreenState, looked up through S() on
 * each call. Until SetSafeArea stores an area, the safe area is worked out from the current size.
 * SetResolution drops a stored area, so call it before SetSafeArea.
 */
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/world.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 1280;
    int height = 720;
    bool customSafeArea = false;
    Rect safeArea;
    float dpi = 96.0f;
};
// The current world's screen; with no world, reads give the defaults and settings are dropped.
ScreenState& S() { return CurrentContext<ScreenState>(); }
} // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
Rect Screen::safeArea() {
    const ScreenState& s = S();
    return s.customSafeArea ? s.safeArea : Rect{0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)};
}
float Screen::dpi() { return S().dpi; }

void Screen::SetResolution(int width, int height) {
    ScreenState& s = S();
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.customSafeArea = false;
}
void Screen::SetSafeArea(const Rect& area) {
    ScreenState& s = S();
    // One non-finite number rejects the whole rectangle, and the area in force before the call
    // stays.
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) || !std::isfinite(area.height)) return;
    s.safeArea = area;
    s.customSafeArea = true;
}
void Screen::SetDpi(float dpi) {
    if (std::isfinite(dpi) && dpi > 0.0f) S().dpi = dpi;
}
void Screen::Reset() { S() = ScreenState{}; }

} // namespace engine
