/*
 * Plays the game with no window for a set number of ticks and reports on it. Folders and the
 * random seed are set before the world exists, so loading the first scene already uses them. Each
 * tick then advances the same frame time.
 */
#include "game_setup.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"

namespace {
void RegisterAllTypes() {}
} // namespace

HeadlessResult RunHeadless(const engine::LaunchOptions& options) {
    using namespace engine;
    RegisterAllTypes();
    if (!options.assetsDir.empty()) Assets::SetDir(options.assetsDir);
    if (!options.dataDir.empty()) SetPersistentDataPath(options.dataDir);
    Random::InitState(options.seed);

    World world;
    InstallSceneFileLoader(world);
    const std::string firstScene = options.scene.empty() ? "LoadingScene" : options.scene;
    world.sceneManager().LoadNow(firstScene);

    const double frameTime = options.frameTime;
    // Zero frames is a valid request and ticks nothing; a negative count falls back to maxSeconds,
    // rounded up: 1 s at 0.3 s a frame gives 4 frames.
    const int64_t maxFrames = options.frames >= 0 ? options.frames
                                                  : static_cast<int64_t>(std::ceil(options.maxSeconds / frameTime));
    int64_t frame = 0;
    for (; frame < maxFrames; ++frame) world.Tick(frameTime);

    HeadlessResult result;
    result.summary = fmt::format("Headless run: {} frames, {:.2f} s of game time, scene \"{}\", {} objects", frame,
                                 world.time().gameTime, world.activeScene().name(), world.allObjects().size());
    return result;
}
