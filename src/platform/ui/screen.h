#pragma once
// The screen the game is shown on: size in pixels and the safe area (the part not covered by notches
// or rounded corners). The desktop window sets it when it opens or resizes; headless runs set it as
// they like. One screen per world (set it once the world exists); a new world starts at the defaults:
// 1280 x 720, safe area = the whole screen.
#include "platform/ui/rect.h"

namespace engine {

namespace Screen {
int width();
int height();
// Pixels; the whole screen unless set. Setting the resolution resets it to the whole screen.
Rect safeArea();
float dpi();
// Sizes below 1 are raised to 1.
void SetResolution(int width, int height);
void SetSafeArea(const Rect& area);
void SetDpi(float dpi);
// Back to the defaults.
void Reset();
} // namespace Screen

} // namespace engine
