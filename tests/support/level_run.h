#pragma once
// A shipped level played headless in this process, the way the program starts one with --level:
// the whole game built into a world, stepped at 60 frames a second. Run it inside RunInChild, so
// nothing it does reaches the test's own process.
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/game_setup.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "screens/ingame_end.h"

namespace test_support {

struct LevelRun {
    engine::World world;
    std::string ended; // "won" / "lost" once the level-end window opened
    engine::Connection connection;
    engine::LogCapture log;

    // Starts the game on level `level` in `mode` with a data folder of its own; true once the
    // level's scene runs.
    bool Start(const std::string& dataDir, int level, const std::string& mode) {
        engine::LaunchOptions options;
        options.headless = true;
        options.dataDir = dataDir;
        options.level = level;
        options.mode = mode;
        ConfigureGame(options);
        StartGame(world, options);
        connection = UIIngameEnd::onShown().Subscribe([this](const UIIngameEnd& w) { ended = w.isWin ? "won" : "lost"; });
        const std::string scene = fmt::format("Level{:02}", level);
        for (int i = 0; i < 900 && world.activeScene().name() != scene; ++i) Tick(1);
        Tick(3);
        return world.activeScene().name() == scene;
    }
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) world.Tick(1.0 / 60.0);
    }
    void TickFor(double seconds) { Tick(static_cast<int>(seconds * 60.0)); }
    // Keys and touches from here on come from a script instead of the (empty) headless devices.
    engine::ScriptedInput& ScriptInput() {
        engine::InputSystem* input = world.GetSystem<engine::InputSystem>();
        if (!input->backendAs<engine::ScriptedInput>()) input->SetBackend(std::make_unique<engine::ScriptedInput>());
        return *input->backendAs<engine::ScriptedInput>();
    }
};

} // namespace test_support
