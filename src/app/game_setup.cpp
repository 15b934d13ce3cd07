#include "app/game_setup.h"

#include <cmath>

#include <fmt/format.h>

#include "core/core_scenes.h"
#include "core/core_types.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/app/engine_setup.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "services/game_services.h"
#include "services/services_settings.h"
#include "services/services_types.h"

namespace {
void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    RegisterCoreTypes();
    RegisterServicesTypes();
}
} // namespace

HeadlessResult RunHeadless(const engine::LaunchOptions& options) {
    using namespace engine;
    RegisterAllTypes();
    if (!options.assetsDir.empty()) Assets::SetDir(options.assetsDir);
    if (!options.dataDir.empty()) SetPersistentDataPath(options.dataDir);
    if (!options.adAppKey.empty()) SetAdAppKeyOverride(options.adAppKey);
    Random::InitState(options.seed);

    World world;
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

    const double frameTime = options.frameTime;
    const int64_t maxFrames = options.frames >= 0 ? options.frames
                                                  : static_cast<int64_t>(std::ceil(options.maxSeconds / frameTime));
    int64_t frame = 0;
    for (; frame < maxFrames; ++frame) world.Tick(frameTime);

    // The end of a headless run is the program quitting normally: the progress is saved.
    PersistentDataManager::OnApplicationQuit();

    HeadlessResult result;
    PersistentDataManager* data = PersistentDataManager::Instance();
    result.summary = fmt::format("Headless run: {} frames, {:.2f} s of game time, scene \"{}\", rads {}", frame,
                                 world.time().gameTime, world.activeScene().name(), data ? data->coinCount : 0);
    return result;
}
