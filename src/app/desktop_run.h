#pragma once
// The desktop build: the game in a window, played with mouse and keyboard.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/app/launch_options.h"

namespace engine {
class World;
}

struct DesktopRunHooks {
    // After each frame (tests stage scenery, take their own readings).
    std::function<void(engine::World&, int64_t frame)> afterFrame;
};

struct DesktopRunSummary {
    int exitCode = 0;
    bool windowOpened = false;
    int64_t frames = 0;
    bool screenshotWritten = false;
    double medianMs = 0.0, p99Ms = 0.0, cpuMedianMs = 0.0, gpuWaitMedianMs = 0.0;
    std::string scene;   // the active scene at the end
};

// ConfigureGame, a window with its devices, StartGame, then frames until the window closes (or
// --frames / --bench-frames run out). Escape opens the level's pause window, or closes it when open.
// --screenshot writes the last frame (--frames, default 1) as a PNG; --bench-frames prints the
// frame times on stdout. When no window can be opened the game runs headless instead (logged).
// Progress is saved when the run ends, as on a normal quit. With --autoplay the autopilot plays
// (level after level with --level-end next) and the window's own input is not read.
DesktopRunSummary RunDesktop(const engine::LaunchOptions& options, const DesktopRunHooks& hooks = {});
