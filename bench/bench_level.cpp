// Cost of one headless frame of a level as shipped: the game managers, services, the level scene and
// its whole interface (HUD, clock, task display, windows), before any monster or city is in it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "app/game_setup.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

static void BM_LevelFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_level_" + std::to_string(::getpid()));
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 2;
    options.mode = "normal"; // no clock on normal levels: the level never ends under the benchmark
    ConfigureGame(options);
    {
        engine::World world;
        StartGame(world, options);
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60.0); // past the loading scene, into the level
        for (auto _ : state) world.Tick(1.0 / 60.0);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
