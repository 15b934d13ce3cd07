#pragma once
// The desktop build's devices and frame loop: an SDL2 window with an OpenGL 3.3 core context
// (through libepoxy), the GL render backend with the ImGui interface drawer over it, SDL input and
// SDL_mixer audio. No SDL or GL type appears here, so the game's runner can use it.
//
// With no display (no DISPLAY / WAYLAND_DISPLAY and no SDL_VIDEODRIVER chosen) SDL's offscreen
// driver is used, so screenshots and benchmarks run in CI.
//
// One frame of Run():
//   1. window events: input to the world (or, while an advert is on screen, to the advert panel:
//      its close button or Escape closes it, a click elsewhere is a click on the advert; the game
//      gets none);
//   2. world.Tick(frame time): the game's frame, whose render step draws the 3D pass and then the
//      interface and the advert panel;
//   3. the caller's afterFrame hook;
//   4. a screenshot when asked for (F12 writes stompville-N.png in the working folder), the buffer swap, and frame pacing: vsync when the display
//      gives it, otherwise a sleep up to the frame cap;
//   5. in runs on real time, the frame's time (without the cap's sleep) to the render scale's governor,
//      which sets the scale of the next frames.
// In the browser (WebGL 2 through SDL's emscripten port) the same frame runs from the page's
// animation frame, which also shows the canvas and paces it; Run does not return there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/render_scale.h"

namespace engine {

class World;
class LocalAdNetwork;

struct DesktopWindowDesc {
    std::string title = "Stompville";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    // The 3D picture's share of the window's resolution (the interface is always drawn at full
    // resolution): automatic by default, dropping below 1 only while frames run over budget.
    RenderScaleSetting renderScale = {};
};

struct DesktopRunResult;

struct DesktopRunOptions {
    int64_t frames = -1;           // stop after this many frames (-1: until the window closes)
    double fixedFrameTime = 0.0;   // > 0: every frame advances this much (screenshots); else real time
    std::string screenshot;        // write the last frame here as a PNG
    bool bench = false;            // measure frame times (vsync off)
    double frameCap = 60.0;        // frames per second when vsync is off (<= 0: no cap)
    double maxFrameTime = 0.1;     // longest real frame fed to the world, seconds
    // Called with the result when the run ends, before Run returns. In the browser Run never
    // returns (the frames run from its animation frame), so the run's end is seen only here.
    std::function<void(const DesktopRunResult&)> finished = nullptr;
};

struct DesktopRunResult {
    int64_t frames = 0;
    bool closed = false;           // the player closed the window
    bool screenshotWritten = false;
    // Frame-time figures, milliseconds (bench runs).
    double medianMs = 0.0, p99Ms = 0.0, cpuMedianMs = 0.0, gpuWaitMedianMs = 0.0;
};

class DesktopSession {
public:
    // Opens the window and its devices; nullptr (with one log line saying why) when no window opens.
    static std::unique_ptr<DesktopSession> Open(const DesktopWindowDesc& desc);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Before the engine's systems are installed: the world draws through GL and plays through the
    // sound device (or silently).
    void InstallDevices(World& world);
    // After they are installed: the world's input system reads this window.
    void AttachInput(World& world);
    // The advert network whose shows are drawn full-screen (nullptr: none).
    void SetAdNetwork(LocalAdNetwork* network);

    DesktopRunResult Run(World& world, const DesktopRunOptions& options, const std::function<void(World&)>& afterFrame = {});

    int surfaceWidth() const;
    int surfaceHeight() const;

private:
    struct Impl;
    DesktopRunResult RunFrames(std::function<bool()> frame, std::function<DesktopRunResult()> finish);
    explicit DesktopSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

// "1280x720" -> 1280, 720 (each 1..16384); false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

} // namespace engine
