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

// --player-hints: what a player reads off the screen about the level's goal, as one log line
// ("Player hint: goal KIND "NAME" bearing B distance D (clock MM:SS, enemies N/M, tasks ...)").
// Before the clock runs out the goal is the nearest standing thing an open task counts; after it,
// the nearest enemy of the assault; with neither the boss, then a waiting chest (FindLevelGoal, as the
// HUD's goal arrow); with none of these, the nearest thing still standing (said so). The
// bearing is from the monster's heading in whole degrees, + to the right. Empty outside a level.
std::string PlayerGoalHint(engine::World& world);
