/*
 * Runs the game in a window from start-up to the closing summary and words the goal hint that can
 * be logged during play. RunDesktop opens the session first, then configures the game, builds the
 * world and picks either the autopilot or the window's input before the frame loop starts. The
 * state shared by those steps sits in one DesktopGame, which the per-frame hook and the end-of-run
 * callback both work on. Results reach the caller through its summary, filled in when the run
 * finishes.
 */
#include "app/desktop_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "app/autopilot.h"
#include "app/autoplay_run.h"
#include "app/game_setup.h"
#include "loot/level_goals.h"
#include "city/destructibles.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "hud/level_timer.h"
#include "hud/small_widgets.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "screens/ingame_end.h"
#include "platform/app/desktop_session.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "services/game_services.h"

namespace {
// Escape: the level's pause window opens, or closes when it is open. Other open windows (the level
// end) keep the key from pausing.
void HandlePauseKey(engine::World& world) {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The lookup has to return a closed window too, because the branch below shows one that is not
    // active.
    UIIngamePause* pause = world.FindObjectOfType<UIIngamePause>(true);
    if (!pause) return;
    // Being open is tested before the stopped-time count, so Escape can close the pause window
    // whatever that count says.
    if (pause->IsActive()) {
        pause->OnClick();
        pause->Hide();
    } else if (UIBaseWindow::TimeStoppedCount() == 0) {
        pause->OnClick();
        pause->Show();
    }
}

} // namespace

std::string PlayerGoalHint(engine::World& world) {
    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    if (!body || !level || !PlayingALevel(world)) return {};
    const engine::Transform& monster = body->transform();
    const glm::vec3 position = monster.position();
    glm::vec3 forward = monster.forward(), right = monster.right();
    // Height is dropped from both axes here, and from the offset to the goal below, so the bearing
    // is measured on the ground plane.
    forward.y = right.y = 0.0f;

    std::string tasks;
    // Each entry brings its own leading space, which is why the state text has none after "tasks".
    // Free mode adds no entries and so reads "tasks none".
    if (LevelDataClass::levelMode() != LevelModeEnum::free)
        for (const LevelTask& task : level->tasks)
            tasks += fmt::format(" {} {}/{}", engine::EnumToString(task.type), session->GetStat(task.type), task.GetCount());
    const UITimerController* timer = UITimerController::instance();
    // Without a timer the time left counts as 0, so the hint looks for the assault's goals and the
    // clock reads "up".
    const float timeLeft = timer ? timer->timerTime : 0.0f;
    const bool assault = timeLeft <= 0.0f;
    const LevelGoal goal = FindLevelGoal(world, position, OpenTaskKinds(), assault);
    // The non-finite case must come first, since converting infinity to int is undefined.
    // Otherwise fractions are cut off: 125.7 s becomes 125, shown as 02:05, and 0.4 s shows 00:00
    // although the assault has not begun.
    const std::string clock = !std::isfinite(timeLeft) ? std::string("none")
                              : assault ? std::string("up")
                                        : fmt::format("{:02}:{:02}", static_cast<int>(timeLeft) / 60, static_cast<int>(timeLeft) % 60);
    const std::string state = fmt::format("clock {}, enemies {}/{}, tasks{}", clock, LevelDataClass::enemiesDestroyed(),
                                          LevelDataClass::enemiesCount(), tasks.empty() ? std::string(" none") : tasks);
    if (!goal.object) return fmt::format("Player hint: no goal ({})", state);
    glm::vec3 to = goal.object->transform().position() - position;
    to.y = 0.0f;
    // The sideways part goes first, so straight ahead gives 0 and right gives plus: a goal 3 to
    // the right and 3 ahead is at 45, one directly to the left at -90.
    const float bearing = glm::degrees(std::atan2(glm::dot(to, right), glm::dot(to, forward)));
    return fmt::format("Player hint: goal {} \"{}\" bearing {} distance {:.1f}{} ({})", goal.kind, goal.object->name(), std::lround(bearing),
                       goal.distance, goal.wanted ? "" : " (nothing the level asks for)", state);
}

// What the frames use, owned by the frames: in the browser they run after RunDesktop has left.
// Members go in reverse order: the world before the window, the autopilot before the world.
struct DesktopGame {
    engine::LaunchOptions options;
    DesktopRunHooks hooks;
    DesktopRunSummary summary;
    std::unique_ptr<engine::DesktopSession> session;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<Autopilot> autopilot;
    engine::DesktopRunOptions run;
    std::string shownScene;
    std::chrono::steady_clock::time_point nextHint;
    engine::Connection levelEnded;
};

DesktopRunSummary RunDesktop(const engine::LaunchOptions& options, const DesktopRunHooks& hooks) {
    auto g = std::make_shared<DesktopGame>();
    g->options = options;
    g->hooks = hooks;
    DesktopRunSummary& summary = g->summary;
    g->session = engine::DesktopSession::Open(
        {.width = options.windowWidth, .height = options.windowHeight, .fullscreen = options.fullscreen, .renderScale = options.renderScale});
    engine::DesktopSession* session = g->session.get();
    // This branch must leave before ConfigureGame below, because RunHeadless configures and builds
    // a game of its own. The headless flag is set on a copy so that StartGame limits the camera
    // pass and keeps adverts on the frames' clock.
    if (!session) {
        engine::Log::Warning("No window could be opened; running headless");
        engine::LaunchOptions headless = options;
        headless.headless = true;
        const HeadlessResult r = RunHeadless(headless);
        std::printf("%s\n", r.summary.c_str());
        summary.exitCode = r.exitCode;
        return summary;
    }
    summary.windowOpened = true;
    engine::LaunchOptions game = options;
    // StartGame starts a level only for a number above 0, so autoplay without one gets level 1.
    // Only this local copy changes; the options kept for the frames stay as given.
    if (game.autoplay && game.level <= 0) game.level = 1;
    ConfigureGame(game);
    g->world = std::make_unique<engine::World>();
    engine::World& world = *g->world;
    session->InstallDevices(world);
    StartGame(world, game, game.autoplay ? AdvertClosing::WhenPlayed : AdvertClosing::ByThePlayer);
    // With --autoplay the autopilot's fingers replace the window's input; the window still closes.
    if (game.autoplay) {
        engine::InputSystem* input = world.GetSystem<engine::InputSystem>();
        if (!input) input = &world.AddSystem<engine::InputSystem>();
        input->SetBackend(std::make_unique<engine::ScriptedInput>());
        // The window's input is not attached in this branch, so the surface size is handed to the
        // scripted backend here, before the autopilot is built on that same backend.
        input->backendAs<engine::ScriptedInput>()->Push(
            engine::InputEvent::ScreenSize(session->surfaceWidth(), session->surfaceHeight()));
        g->autopilot = std::make_unique<Autopilot>(*input->backendAs<engine::ScriptedInput>(), AutopilotSettingsFrom(game));
    } else {
        session->AttachInput(world);
    }
    if (GameServices* services = world.GetSystem<GameServices>())
        session->SetAdNetwork(dynamic_cast<engine::LocalAdNetwork*>(services->adSdk()));

    engine::DesktopRunOptions& run = g->run;
    // Benchmarking wins over a screenshot: with 300 bench frames and a screenshot path, 300 frames
    // are timed and the path stays unset, so the exit status does not depend on a picture.
    // StartGame chooses its advert clock by the same precedence.
    if (options.benchFrames > 0) {
        run.bench = true;
        run.frames = options.benchFrames;
    } else if (!options.screenshot.empty()) {
        run.screenshot = options.screenshot;
        run.frames = options.frames > 0 ? options.frames : 1;
        // Goes with the simulated advert clock StartGame picks for a screenshot run, so that game
        // and adverts both follow frames and not real time.
        run.fixedFrameTime = options.frameTime;
    } else {
        run.frames = options.frames;
    }
    // What the player sees change, in the log: scenes shown and the level's end.
    g->nextHint = std::chrono::steady_clock::now();
    g->levelEnded = UIIngameEnd::onShown().Subscribe([](const UIIngameEnd& window) {
        engine::Log::Info(fmt::format("Level end window shown: {}", window.isWin ? "won" : "lost"));
    });
    // The run's end; in the browser it comes after this function has left.
    DesktopGame* state = g.get();
    run.finished = [state](const engine::DesktopRunResult& r) {
        DesktopRunSummary& summary = state->summary;
        summary.frames = r.frames;
        summary.screenshotWritten = r.screenshotWritten;
        summary.medianMs = r.medianMs;
        summary.p99Ms = r.p99Ms;
        summary.cpuMedianMs = r.cpuMedianMs;
        summary.gpuWaitMedianMs = r.gpuWaitMedianMs;
        summary.scene = state->world->activeScene().name();
        PersistentDataManager::OnApplicationQuit();
        if (!state->run.screenshot.empty() && !r.screenshotWritten) summary.exitCode = 1;
        if (state->run.bench)
            std::printf("%s\n", fmt::format("Frame time over {} frames at {}x{} in scene \"{}\": median {:.2f} ms, p99 {:.2f} ms "
                                            "(cpu median {:.2f} ms, gpu wait median {:.2f} ms)",
                                            r.frames, state->session->surfaceWidth(), state->session->surfaceHeight(), summary.scene,
                                            r.medianMs, r.p99Ms, r.cpuMedianMs, r.gpuWaitMedianMs)
                                    .c_str());
    };
    // The frame hook holds the game: in the browser it is all that keeps it.
    session->Run(world, run, [g](engine::World& w) {
        // The remembered name starts empty, so the first named scene is logged as well as later
        // changes.
        if (w.activeScene().name() != g->shownScene) {
            g->shownScene = w.activeScene().name();
            engine::Log::Info(fmt::format("Scene \"{}\" shown", g->shownScene));
        }
        // Escape is read only when a person plays; the autopilot is stepped only while a level is
        // being played.
        if (!g->autopilot) HandlePauseKey(w);
        else if (PlayingALevel(w)) g->autopilot->Step(w);
        if (g->options.playerHints && std::chrono::steady_clock::now() >= g->nextHint) {
            // Counted from now and not from the missed due time, so a long stall is followed by
            // one hint, not a burst.
            g->nextHint = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            if (const std::string hint = PlayerGoalHint(w); !hint.empty()) engine::Log::Info(hint);
        }
        if (g->hooks.afterFrame) g->hooks.afterFrame(w, w.time().frameCount);
    });
    // Returns a copy. If the frames are still to run, as in the browser, it holds only what was
    // known before them.
    return summary;
}
