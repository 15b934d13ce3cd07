// The browser build's program. The page (web/index.html) turns its address's query into a command
// line: ?autoplay=1&level=N&mode=M&seed=S -> --autoplay --level N --mode M --seed S, ?bench=N ->
// --bench-frames N, and the canvas's size into --window. main() mounts the data folder, kept in the
// browser's IndexedDB, reads it in, and then starts the game:
//   - the game in the canvas, as the desktop runs it, its frames from the page's animation frame;
//   - with --autoplay, the autopilot plays the level without drawing, a batch of frames per
//     animation frame, and prints the same JSON line as the desktop's headless run to the console.
// Every durable save (a flushed folder) is copied to IndexedDB; a copy the browser refuses (a full
// or forbidden storage) is shown on the page and logged, and retried at the next save.
// For the page's test (scripts/web/web_test.mjs): stomp_web_hide hides the monster's model, the
// HUD or the city's buildings, so that a screenshot can be compared with one that has them, and
// stomp_web_heading tells where the monster faces and stomp_web_charges how many rage and fire-breath
// charges are left.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <emscripten.h>
#include <fmt/format.h>

#include "app/autoplay_run.h"
#include "app/desktop_run.h"
#include "city/destructibles.h"
#include "core/persistent_data_manager.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/app/launch_options.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {

constexpr const char* kDataFolder = "/data";
constexpr double kAutoplayBatchSeconds = 0.012; // of each animation frame, the rest is the page's

engine::LaunchOptions g_options;
DesktopRunHooks g_hooks;
std::unique_ptr<AutoplaySession> g_autoplay;
double g_autoplaySeconds = 0.0;   // wall time of the frame batches, summed
bool g_storageFailed = false;

enum HiddenPart : int { kMonsterModel = 1, kHud = 2, kBuildings = 4 };
int g_hidden = 0, g_hiddenShown = 0;   // asked for, and applied to the world

void ApplyHidden(engine::World& world) {
    if (g_hidden == g_hiddenShown) return;
    const int changed = g_hidden ^ g_hiddenShown;
    g_hiddenShown = g_hidden;
    if (changed & kMonsterModel)
        if (engine::GameObject* player = MonsterSelector::Player())
            if (engine::Transform* look = player->transform().Find("Look")) look->gameObject()->SetActive(!(g_hidden & kMonsterModel));
    if (changed & kHud)
        if (auto* hud = world.FindObjectOfType<UIIngameController>(true)) hud->gameObject()->SetActive(!(g_hidden & kHud));
    if (changed & kBuildings)
        for (BuildingController* building : world.FindObjectsOfType<BuildingController>(true))
            building->gameObject()->SetActive(!(g_hidden & kBuildings));
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void FlushDataFolder(const std::string& folder) {
    if (folder.rfind(kDataFolder, 0) != 0) return;
    EM_ASM({ if (Module.stompFlushData) Module.stompFlushData(); });
}

void AutoplayBatch() {
    // Timed as a whole: the page's clock is too coarse for one frame.
    const double start = Now();
    bool more = true;
    while (more && Now() - start < kAutoplayBatchSeconds) more = g_autoplay->Frame();
    g_autoplaySeconds += Now() - start;
    if (more) return;
    emscripten_cancel_main_loop();
    // The end of the run is the game quitting normally: the progress is saved.
    PersistentDataManager::OnApplicationQuit();
    const AutoplayReport report = g_autoplay->Report();
    engine::Log::Info("Autoplay: " + report.Readable());
    engine::Log::Info(fmt::format("Autoplay in the page: {} frames, {:.3f} ms of simulation per frame", report.frames,
                                  report.frames > 0 ? g_autoplaySeconds * 1000.0 / static_cast<double>(report.frames) : 0.0));
    std::printf("%s\n", report.Json().c_str());
    std::fflush(stdout);
    EM_ASM({ if (Module.stompAutoplayDone) Module.stompAutoplayDone(); });
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void stomp_web_hide(int parts) { g_hidden = parts; }

// The monster's heading in degrees (0 along +z, 90 along +x); NaN outside a level.
extern "C" EMSCRIPTEN_KEEPALIVE double stomp_web_heading() {
    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    if (!body) return std::nan("");
    const glm::vec3 forward = body->transform().forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// The player's charges left: 0 the rage, 1 the fire breath; -1 without saved progress.
extern "C" EMSCRIPTEN_KEEPALIVE int stomp_web_charges(int which) {
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (!data) return -1;
    return which == 0 ? data->rageCount : data->firebreathCount;
}

// The page is being hidden (another app, a closed tab): the progress is saved, as on a quit.
extern "C" EMSCRIPTEN_KEEPALIVE void stomp_web_save() {
    if (!g_autoplay) PersistentDataManager::OnApplicationQuit();
}

// The browser's copy of the data folder into IndexedDB answered: ok is 0 when it was refused.
extern "C" EMSCRIPTEN_KEEPALIVE void stomp_web_flushed(int ok) {
    if (!ok && !g_storageFailed) engine::Log::Error("Saving: the browser refused to store the progress (storage full or not allowed); it stays in this page until a save is stored");
    if (ok && g_storageFailed) engine::Log::Info("Saving: the browser stores the progress again");
    g_storageFailed = !ok;
}

// Called by the page once the data folder has been read in from IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void stomp_web_start() {
    engine::SetFolderFlushHook(FlushDataFolder);
    if (const std::string error = engine::CheckLaunchOptionPaths(g_options); !error.empty()) {
        engine::Log::Error("stompville: " + error);
        return;
    }
    if (g_options.autoplay) {
        g_autoplay = std::make_unique<AutoplaySession>(g_options);
        emscripten_set_main_loop(AutoplayBatch, 0, 0);
        return;
    }
    g_hooks.afterFrame = [](engine::World& world, int64_t) { ApplyHidden(world); };
    // Does not return: the frames run from the page's animation frame.
    try {
        RunDesktop(g_options, g_hooks);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("The game stopped at its start: {}", e.what()));
    }
}

int main(int argc, char** argv) {
    g_options = engine::ParseLaunchOptions(argc, argv);
    if (!g_options.error.empty()) {
        std::fprintf(stderr, "stompville: %s\n", g_options.error.c_str());
        return 2;
    }
    if (g_options.dataDir.empty()) g_options.dataDir = kDataFolder;
    // The data folder lives in IndexedDB; the game starts once it has been read in.
    EM_ASM({
        var folder = UTF8ToString($0);
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, function(err) {
            if (err && Module.stompStorageProblem) Module.stompStorageProblem("read", err);
            try {
                Module._stomp_web_start();
            } catch (e) {
                if (e === 'unwind') return;   // the browser's main loop took over
                console.error('The game stopped at its start:', e, e && e.stack);
                if (Module.onAbort) Module.onAbort(String(e));
            }
        });
    }, g_options.dataDir.c_str());
    return 0;
}
