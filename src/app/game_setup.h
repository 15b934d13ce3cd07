#pragma once
#include <string>

#include "platform/app/launch_options.h"

namespace engine {
class World;
}

struct HeadlessResult {
    int exitCode = 0;
    std::string summary;
};

// Registers every engine and game type and applies the options' folders, key and seed.
void ConfigureGame(const engine::LaunchOptions& options);
// Builds the game into an empty world: services, engine systems, the built-in scenes, the first scene
// and, with --level, the requested level.
void StartGame(engine::World& world, const engine::LaunchOptions& options);

// ConfigureGame, StartGame, then frames until a level ends or the frame or time budget runs out.
HeadlessResult RunHeadless(const engine::LaunchOptions& options);
