#include "app/game_setup.h"

#include <cmath>

#include <fmt/format.h>

#include "core/core_scenes.h"
#include "core/core_types.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/settings_records.h"
#include "hud/hud_types.h"
#include "hud/level_timer.h"
#include "platform/app/engine_setup.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/scene/enum_names.h"
#include "platform/time/random.h"
#include "screens/base_window.h"
#include "screens/screen_types.h"
#include "services/game_services.h"
#include "services/services_settings.h"
#include "services/services_types.h"
#include "sound/sound_types.h"

namespace {
void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    RegisterCoreTypes();
    RegisterServicesTypes();
    RegisterSoundTypes();
    RegisterScreenTypes(); // before the HUD: its pause window builds on the window base
    RegisterHudTypes();
    RegisterLevelTimerTypes();
}

// --level: the level is started the way the map's play window starts it, in the chosen mode.
void StartRequestedLevel(const engine::LaunchOptions& options) {
    LevelManager* session = LevelManager::Instance();
    if (!session) return;
    LevelDataClass::levelMode = options.mode.empty()
                                    ? LevelModeEnum::normal
                                    : engine::EnumFromString<LevelModeEnum>(options.mode).value_or(LevelModeEnum::normal);
    if (!session->LoadLevel(options.level - 1))
        engine::Log::Warning(fmt::format("There is no level {}; the game starts as usual", options.level));
}

struct LevelOutcome {
    bool ended = false;
    bool won = false;
    int level = 0; // 1-based
    std::string mode;
};
} // namespace

void ConfigureGame(const engine::LaunchOptions& options) {
    using namespace engine;
    RegisterAllTypes();
    if (!options.assetsDir.empty()) Assets::SetDir(options.assetsDir);
    if (!options.dataDir.empty()) SetPersistentDataPath(options.dataDir);
    if (!options.adAppKey.empty()) SetAdAppKeyOverride(options.adAppKey);
}

void StartGame(engine::World& world, const engine::LaunchOptions& options) {
    using namespace engine;
    Random::InitState(options.seed); // the stream is the world's
    // Services first: their frame-begin hook hands the SDK's queued notifications to the main thread
    // before input and gameplay run, and the saved state's creation already asks the remote configuration.
    InstallLocalServices(world, {.dataFolder = PersistentDataPath(),
                                 .ads = options.ads,
                                 .remoteConfigPath = options.remoteConfig,
                                 .headless = true});
    InstallEngineSystems(world);
    RegisterCoreScenes(world.sceneManager());
    const std::string firstScene = options.scene.empty() ? "LoadingScene" : options.scene;
    world.sceneManager().LoadNow(firstScene);
    if (options.level > 0) StartRequestedLevel(options);
}

HeadlessResult RunHeadless(const engine::LaunchOptions& options) {
    ConfigureGame(options);
    engine::World world;
    StartGame(world, options);

    // The run ends with the frame in which a level-end window opens: that is the level's result.
    LevelOutcome outcome;
    const engine::Connection levelEnded = UIIngameEnd::onShown.Subscribe([&outcome](const UIIngameEnd& window) {
        outcome.ended = true;
        outcome.won = window.isWin;
        const LevelManager* session = LevelManager::InstanceOrNull();
        outcome.level = session ? session->currentLevel + 1 : 0;
        outcome.mode = std::string(engine::EnumToString(LevelDataClass::levelMode));
    });

    const double frameTime = options.frameTime;
    const int64_t maxFrames = options.frames >= 0 ? options.frames
                                                  : static_cast<int64_t>(std::ceil(options.maxSeconds / frameTime));
    int64_t frame = 0;
    while (frame < maxFrames && !outcome.ended) {
        world.Tick(frameTime);
        ++frame;
    }

    // The end of a headless run is the program quitting normally: the progress is saved.
    PersistentDataManager::OnApplicationQuit();

    HeadlessResult result;
    PersistentDataManager* data = PersistentDataManager::Instance();
    result.summary = fmt::format("Headless run: {} frames, {:.2f} s of game time, scene \"{}\", rads {}", frame,
                                 world.time().gameTime, world.activeScene().name(), data ? data->coinCount : 0);
    if (outcome.ended)
        result.summary += fmt::format(", level {} ({}) {}", outcome.level, outcome.mode, outcome.won ? "won" : "lost");
    return result;
}
