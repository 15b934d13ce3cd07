#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app/launch_options.h"

namespace engine {
class World;
}

struct HeadlessResult {
    int exitCode = 0;    // 1 when saves failed, the data folder was unusable or the first scene did not load
    std::string summary; // one line: frames, game time, scene, the rads on disk, the level's result, problems
};

// Registers every engine and game type and applies the options' folders, key and seed.
void ConfigureGame(const engine::LaunchOptions& options);
// Who ends an advert that has played: the advert itself (no window, or the autopilot at the controls),
// or the person at the window, on the advert panel's close button (which also closes it early: a
// rewarded video closed early pays no reward).
enum class AdvertClosing { WhenPlayed, ByThePlayer };

// Builds the game into an empty world: services, engine systems, the built-in scenes, the first scene
// and, with --level, the requested level. False (logged) when the first scene could not be loaded.
bool StartGame(engine::World& world, const engine::LaunchOptions& options,
               AdvertClosing adverts = AdvertClosing::WhenPlayed);

// ConfigureGame, StartGame, then frames until a level ends or the frame or time limit (whichever
// comes first) runs out, then the quit save.
HeadlessResult RunHeadless(const engine::LaunchOptions& options);

// The rads in the folder's state file as it is on disk, or nullopt when there is none to read.
std::optional<int32_t> RadsOnDisk(const std::string& folder);
