/*
 * Opens an SDL window with an OpenGL context, connects a world's drawing, sound and input to it,
 * and ticks that world until a frame limit is reached or the window is closed. Open builds the
 * window, InstallDevices and AttachInput give the world its backends, and Run then drives the
 * frames, so they are called in that order. The shared state sits in Impl, which keeps raw
 * pointers to backends the world owns, so the world has to stay alive while frames run or the
 * surface size is updated. A frame takes the advert state, drains SDL's events, ticks the world,
 * then handles screenshots, timing, the swap and pacing.
 */
#include "platform/app/desktop_session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fmt/format.h>

#include "platform/audio/audio_system.h"
#include "platform/audio/sdl/sdl_audio_backend.h"
#include "platform/input/event_input.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_input.h"
#include "platform/log/log.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/render/render_system.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/imgui/imgui_ui_drawer.h"
#include "platform/ui/screen.h"

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Nearest-rank percentile for p in 0..1, without interpolation; it takes a copy because it sorts.
// With 10 values, p = 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest, and p = 0.99 gives 9.41,
// cut to index 9, the largest. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[index];
}
} // namespace

// Reads "<width>x<height>", for example "1280x720". The outputs are written only on success, so a
// caller's defaults survive a bad text.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* mid = begin + x;
    const char* end = begin + text.size();
    auto a = std::from_chars(begin, mid, w);
    auto b = std::from_chars(mid + 1, end, h);
    // Both numbers must use up their whole part: "1280x720x2" fails because the second number
    // stops at the next 'x', and "x720" fails because the first part is empty. A number too large
    // for int is refused here too, through the error code.
    if (a.ec != std::errc() || a.ptr != mid || b.ec != std::errc() || b.ptr != end) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

struct DesktopSession::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Whether the driver accepted the swap interval, not just whether it was asked for; Run
    // chooses its pacing and timing by it.
    bool vsync = false;
    int width = 1280, height = 720;   // drawing surface, pixels
    GlRenderBackend* backend = nullptr;    // owned by the world's render system
    SdlAudioBackend* audio = nullptr;      // owned by the world's audio system
    EventInput* input = nullptr;           // owned by the world's input system
    std::unique_ptr<ImGuiUiDrawer> drawer;
    SdlInputTranslator translator;
    // Not owned; null means a run without adverts or banner.
    LocalAdNetwork* ads = nullptr;
    // Copied from the network at the start of a frame, so event handling and the overlay work from
    // the same show.
    std::optional<LocalAdShow> advert;
    LocalBannerState banner;
    float frameSeconds = 1.0f / 60.0f;
    RenderScaleGovernor renderScale;

    // Passes the window's current size on to everything that depends on it. Open calls it before
    // the backend and input exist, hence the null checks.
    void UpdateSurfaceSize() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        SDL_GetWindowSize(window, &ww, &wh);
        // Kept at 1 or more, so a window that reports no area never yields a zero-sized surface.
        width = std::max(1, w);
        height = std::max(1, h);
        translator.SetSurfaceSize(width, height);
        // Mouse events come in window units while the surface is in pixels: a 1280-wide window
        // with a 2560-wide drawable gives a scale of 2.
        translator.SetPixelScale(ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.0f,
                                 wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1.0f);
        if (backend) backend->SetSurfaceSize(width, height);
        if (input) input->FeedEvent(InputEvent::ScreenSize(width, height));
    }
};

DesktopSession::DesktopSession(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

// Returns nullptr, after a log line, when video, the window or a new enough context cannot be had;
// what was started by then is undone first.
std::unique_ptr<DesktopSession> DesktopSession::Open(const DesktopWindowDesc& desc) {
#ifndef __EMSCRIPTEN__
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Without a display the window is opened on SDL's offscreen driver, so headless runs still get
    // a context. A driver named in SDL_VIDEODRIVER takes precedence.
    if (!hasDisplay && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Warning(fmt::format("Window: SDL video did not start ({})", SDL_GetError()));
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Lets the check below be shared with the desktop branch, which measures the version.
    constexpr bool versionTooOld = false;
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // The GL attributes, these and the version above, must be set before the window is created, as
    // SDL picks the pixel format then.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto impl = std::make_unique<Impl>();
    impl->renderScale = RenderScaleGovernor(desc.renderScale);
    impl->window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
    if (!impl->window) {
        Log::Warning(fmt::format("Window: could not be opened ({})", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
#ifndef __EMSCRIPTEN__
    // Epoxy reports 3.3 as 33. It needs a current context, which SDL_GL_CreateContext has just
    // made.
    const bool versionTooOld = impl->context && epoxy_gl_version() < 33;
#endif
    if (!impl->context || versionTooOld) {
        Log::Warning(fmt::format("Window: no OpenGL 3.3 core context ({})", impl->context ? "version too old" : SDL_GetError()));
        if (impl->context) SDL_GL_DeleteContext(impl->context);
        SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // If the driver refuses the interval, vsync stays false and the next line turns waiting off
    // explicitly, leaving Run to pace by its frame cap.
    impl->vsync = desc.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!impl->vsync) SDL_GL_SetSwapInterval(0);
    impl->UpdateSurfaceSize();
    Log::Info(fmt::format("Window: {} x {} pixels, {} ({}), vsync {}", impl->width, impl->height,
                          reinterpret_cast<const char*>(glGetString(GL_VERSION)), SDL_GetCurrentVideoDriver(),
                          impl->vsync ? "on" : "off"));
    return std::unique_ptr<DesktopSession>(new DesktopSession(std::move(impl)));
}

DesktopSession::~DesktopSession() {
    // The drawer has to go while the context still exists; left to Impl's own destruction it would
    // go after the context was deleted.
    m->drawer.reset();
    SDL_GL_DeleteContext(m->context);
    SDL_DestroyWindow(m->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

int DesktopSession::surfaceWidth() const { return m->width; }
int DesktopSession::surfaceHeight() const { return m->height; }

void DesktopSession::InstallDevices(World& world) {
    SDL_GL_MakeCurrent(m->window, m->context);
    auto backend = std::make_unique<GlRenderBackend>();
    // The raw pointer is taken before ownership moves to the render system below.
    m->backend = backend.get();
    m->backend->SetSurfaceSize(m->width, m->height);
    m->backend->SetRenderScale(m->renderScale.scale());
    m->drawer = std::make_unique<ImGuiUiDrawer>(*m->backend);
    // The overlay callback captures the heap-held Impl, so it reads the advert, banner, size and
    // frame time as they are when it draws, not as they were here. The session must therefore
    // outlive the world's drawing.
    Impl* impl = m.get();
    m->backend->drawOverlay = [impl](World& w) {
        impl->drawer->SetAdvert(impl->advert ? &*impl->advert : nullptr);
        impl->drawer->SetBanner(impl->ads ? &impl->banner : nullptr);
        impl->drawer->Draw(w, impl->width, impl->height, impl->frameSeconds);
    };
    if (!world.GetSystem<RenderSystem>()) world.AddSystem<RenderSystem>(std::move(backend));
    std::unique_ptr<AudioBackend> audio = SdlAudioBackend::Open();
    // Null when the opened backend is of another kind or there is none; Run then skips its
    // refresh.
    m->audio = dynamic_cast<SdlAudioBackend*>(audio.get());
    if (!world.GetSystem<AudioSystem>()) world.AddSystem<AudioSystem>(std::move(audio));
    Screen::SetResolution(m->width, m->height);
}

void DesktopSession::AttachInput(World& world) {
    InputSystem* system = world.GetSystem<InputSystem>();
    if (!system) system = &world.AddSystem<InputSystem>();
    auto input = std::make_unique<EventInput>();
    m->input = input.get();
    system->SetBackend(std::move(input));
    // Gives the new input its screen size at once; otherwise it would hear of it only at the next
    // resize.
    m->UpdateSurfaceSize();
}

void DesktopSession::SetAdNetwork(LocalAdNetwork* network) { m->ads = network; }

// Builds the frame and finish steps as closures and hands them to RunFrames. They copy the options
// and the callback and share the loop state, but hold the world by reference, so it must outlive
// the run.
DesktopRunResult DesktopSession::Run(World& world, const DesktopRunOptions& options, const std::function<void(World&)>& afterFrame) {
    // The loop's state lives on the heap: in the browser the frames run from its animation frame
    // after this function has left (see RunFrames).
    struct Loop {
        DesktopRunResult result;
        std::vector<double> frameMs, cpuMs, gpuMs;
        Clock::time_point last = Clock::now();
        // Whether an advert was up in the previous frame, so held input is released once, when the
        // advert appears.
        bool advertHadInput = false;
        bool snapshotRequested = false;
        int snapshots = 0;
    };
    auto loop = std::make_shared<Loop>();
    // Benchmarks and fixed-clock runs go as fast as they can; only real-time play is held to the
    // frame cap.
    const bool paced = !options.bench && options.fixedFrameTime <= 0.0;
    if (options.bench) SDL_GL_SetSwapInterval(0);
    if (options.bench && options.frames > 0) {
        // Reserved up front so growing the lists does not disturb the frames being measured.
        loop->frameMs.reserve(static_cast<size_t>(options.frames));
        loop->cpuMs.reserve(static_cast<size_t>(options.frames));
        loop->gpuMs.reserve(static_cast<size_t>(options.frames));
    }
    constexpr int64_t kWarmUpFrames = 5;   // first uploads and shader compiles
    // A raw pointer that hides the member of the same name, so the closures capture Impl itself
    // and not the session object.
    Impl* m = this->m.get();
    // One frame; false once the run is over (nothing run).
    auto frame = [m, loop, paced, options, afterFrame, &world]() -> bool {
        DesktopRunResult& result = loop->result;
        // A negative count means no limit; 0 ends the run before anything is ticked.
        if (options.frames >= 0 && result.frames >= options.frames) return false;
        const Clock::time_point start = Clock::now();
        m->advert = m->ads ? m->ads->CurrentShow() : std::nullopt;
        if (m->ads) m->banner = m->ads->Banner();
        // Once the advert is up, events stop reaching the game, so a key held at that moment would
        // never see its release. This must happen before the event loop.
        if (m->advert && !loop->advertHadInput && m->input) m->translator.ReleaseAll(*m->input);
        loop->advertHadInput = m->advert.has_value();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) result.closed = true;
            // Handled before the advert branch, so a resize still takes effect while an advert is
            // showing.
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
                m->UpdateSurfaceSize();
                continue;
            }
            if (m->advert) {
                // The advert panel owns the pointer: its close button, or a click on the advert.
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && m->drawer) {
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(m->window, &ww, &wh);
                    const float sx = ww > 0 ? static_cast<float>(m->width) / static_cast<float>(ww) : 1.0f;
                    const float sy = wh > 0 ? static_cast<float>(m->height) / static_cast<float>(wh) : 1.0f;
                    // Scales the click to pixels and flips y, as the button's rectangle is
                    // measured from the bottom. With a 1280 x 720 window on a 2560 x 1440 surface,
                    // a click at (100, 50) becomes (200, 1340).
                    const glm::vec2 p(static_cast<float>(e.button.x) * sx, static_cast<float>(m->height) - static_cast<float>(e.button.y) * sy);
                    if (m->drawer->advertCloseButton().Contains(p)) m->ads->CloseCurrentShow();
                    else m->ads->ClickCurrentShow();
                }
                // Escape is the close button on a keyboard.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) m->ads->CloseCurrentShow();
                // Nothing but the resize and quit handling above sees events during an advert; the
                // game gets none.
                continue;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) loop->snapshotRequested = true;
            if (m->input) m->translator.Translate(e, *m->input);
        }
        // A close ends the run without a tick, so this frame is not counted.
        if (result.closed) return false;

        const double real = Seconds(start - loop->last);
        loop->last = start;
        // A fixed frame time replaces the clock altogether. Otherwise the step is the time since
        // the last frame's start, at least 0.0001 s and at most maxFrameTime: with a limit of 0.1,
        // a two-second stall advances the world by 0.1 s. The limit must not be below 0.0001, or
        // std::clamp has no valid range.
        const double dt = options.fixedFrameTime > 0.0 ? options.fixedFrameTime : std::clamp(real, 1e-4, options.maxFrameTime);
        m->frameSeconds = static_cast<float>(dt);
        world.Tick(dt);
        if (afterFrame) afterFrame(world);
        if (m->audio) m->audio->Refresh();
        ++result.frames;

        const Clock::time_point cpuDone = Clock::now();
        const bool lastFrame = options.frames >= 0 && result.frames >= options.frames;
        // Read before the swap, after which the back buffer's contents are undefined. The count
        // was already raised, so with frames = 3 this is the third frame.
        if (lastFrame && !options.screenshot.empty()) result.screenshotWritten = WriteFramebufferPng(options.screenshot, m->width, m->height);
        if (loop->snapshotRequested) {
            loop->snapshotRequested = false;
            const std::string name = fmt::format("stompville-{}.png", ++loop->snapshots);
            if (WriteFramebufferPng(name, m->width, m->height)) Log::Info(fmt::format("Screenshot written to {}", name));
        }
        // With vsync the swap waits for the display: the governor is given the frame up to the
        // drawing's end instead.
        const bool judged = options.fixedFrameTime <= 0.0 && m->renderScale.automatic();
        // Makes the CPU wait for the queued drawing, so gpuDone marks its real end and not merely
        // the end of submitting it.
        if (options.bench || (judged && m->vsync)) glFinish();
        const Clock::time_point gpuDone = Clock::now();
#ifndef __EMSCRIPTEN__
        // The browser shows the canvas when the animation frame returns, paced to the display.
        SDL_GL_SwapWindow(m->window);
        // Frames on a fixed clock (screenshots) keep the scale they started with.
        const double judgedMs = Seconds((m->vsync ? gpuDone : Clock::now()) - start) * 1000.0;
        if (judged && m->renderScale.Frame(judgedMs) && m->backend) {
            m->backend->SetRenderScale(m->renderScale.scale());
            Log::Info(fmt::format("Render scale {:.2f} of the window's resolution", m->renderScale.scale()));
        }
        // A cap of 60 aims for about 16.7 ms after the frame's start. A frame that has already
        // overrun does not wait. With vsync the swap does the pacing.
        if (paced && !m->vsync && options.frameCap > 0.0) {
            const auto target = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.frameCap));
            std::this_thread::sleep_until(target);
        }
#else
        (void)paced;
#endif
        // The warm-up frames are left out, so a benchmark of five frames or fewer records nothing
        // and reports zeros.
        if (options.bench && result.frames > kWarmUpFrames) {
            loop->frameMs.push_back(Seconds(Clock::now() - start) * 1000.0);
            loop->cpuMs.push_back(Seconds(cpuDone - start) * 1000.0);
            loop->gpuMs.push_back(Seconds(gpuDone - cpuDone) * 1000.0);
        }
        return true;
    };
    auto finish = [m, loop, options]() {
        DesktopRunResult& result = loop->result;
        if (options.bench) {
            result.medianMs = Percentile(loop->frameMs, 0.5);
            result.p99Ms = Percentile(loop->frameMs, 0.99);
            result.cpuMedianMs = Percentile(loop->cpuMs, 0.5);
            result.gpuWaitMedianMs = Percentile(loop->gpuMs, 0.5);
            // Puts back the swap interval the benchmark switched off.
            SDL_GL_SetSwapInterval(m->vsync ? 1 : 0);
        }
        if (options.finished) options.finished(result);
        return result;
    };
    return RunFrames(std::move(frame), std::move(finish));
}

#ifdef __EMSCRIPTEN__
// The browser calls the frame from its animation frame; this function does not return: the
// browser's main loop takes over by unwinding the callers (their locals' destructors run), so what
// the frames use must be owned by the frame itself. The run's end reaches the caller through
// options.finished.
DesktopRunResult DesktopSession::RunFrames(std::function<bool()> frame, std::function<DesktopRunResult()> finish) {
    struct Frames {
        std::function<bool()> frame;
        std::function<DesktopRunResult()> finish;
    };
    // Static because the loop callback is a plain function pointer that cannot capture, and
    // because these closures must survive the unwinding of this function.
    static Frames frames;
    frames = {std::move(frame), std::move(finish)};
    // A rate of 0 follows the browser's animation frame; the final 1 is what makes the call unwind
    // and not return.
    emscripten_set_main_loop(
        [] {
            if (frames.frame()) return;
            // Cancelled before finishing, so no further frame is called once the run has ended.
            emscripten_cancel_main_loop();
            frames.finish();
        },
        0, 1);
    // Not reached; it only satisfies the return type.
    return {};
}
#else
DesktopRunResult DesktopSession::RunFrames(std::function<bool()> frame, std::function<DesktopRunResult()> finish) {
    // The frame does its own work and pacing, so the loop body is empty; finish runs once, after
    // the first false.
    while (frame()) {
    }
    return finish();
}
#endif

} // namespace engine
