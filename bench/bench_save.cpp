// The time of a full save of the player's progress (PersistentDataManager::Save, as the game calls
// it after every change it keeps), with the progress of a player well into the game: every level
// open with its stars, monsters bought, upgrades and a daily calendar.
//   - BM_Save/disk: the data folder on the machine's disk, every flush waiting for the device;
//   - BM_Save/memory: the data folder on a memory file system (/dev/shm), where a flush has nothing
//     to wait for: the save's own cost without the flushes;
//   - BM_Save/frame: the game's saves on the writer thread (as the program runs them): the time is
//     the saving frame's share alone (the copy handed over); each save is then waited for, so every
//     one still writes, flushes and keeps its backup on the machine's disk;
//   - BM_SaveText / BM_LoadText: turning the state into its text and reading it back, the parts of
//     a save that are not file operations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/game_setup.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {

// A player with a long history: what every field of the file holds at most in a real game.
void FillVeteranProgress(PersistentDataManager& data) {
    for (PersistentLevelData& level : data.levelData) {
        level.unlocked = level.freeplay = true;
        level.starsEarned.fill(true);
        level.starsEarnedHM1.fill(true);
        level.enemyStarEarned = level.enemyStarEarnedHM1 = true;
    }
    for (PersistentMonsterData& monster : data.persistentMonsterData) monster.unlocked = monster.bought = true;
    data.coinCount = 123456;
    data.rageCount = 42;
}

std::filesystem::path BenchFolder(const std::filesystem::path& base) {
    return base / ("stomp_bench_save_" + std::to_string(::getpid()));
}

void RunSaves(benchmark::State& state, const std::filesystem::path& base, bool threaded = false) {
    engine::Log::SetConsoleEnabled(false);
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec)) {
        state.SkipWithError("no such folder for the data");
        return;
    }
    const std::filesystem::path dir = BenchFolder(base);
    std::filesystem::create_directories(dir, ec);
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.scene = "LoadingScene";
    ConfigureGame(options);
    PersistentDataManager::SetThreadedSaves(threaded);
    {
        engine::World world;
        StartGame(world, options);
        PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        if (!data) {
            state.SkipWithError("no saved state in the loading scene");
            return;
        }
        FillVeteranProgress(*data);
        data->Save(); // the file and its backup exist from here on, as in a game under way
        data->Save();
        data->WaitForSaves();
        int failed = 0;
        for (auto _ : state) {
            ++data->coinCount; // every save writes a change
            const auto start = std::chrono::steady_clock::now();
            if (!data->Save()) ++failed;
            const auto end = std::chrono::steady_clock::now();
            if (threaded) {
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                data->WaitForSaves(); // outside the frame: the writer's write, flushes and backup
            }
        }
        if (failed > 0 || data->failedSaves() > 0) state.SkipWithError("a save failed");
        state.counters["fileBytes"] = static_cast<double>(WriteSavedState(*data).size());
    }
    PersistentDataManager::SetThreadedSaves(false);
    std::filesystem::remove_all(dir, ec);
}

} // namespace

static void BM_Save_Disk(benchmark::State& state) { RunSaves(state, std::filesystem::temp_directory_path()); }
BENCHMARK(BM_Save_Disk)->Name("BM_Save/disk")->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_Save_Memory(benchmark::State& state) { RunSaves(state, "/dev/shm"); }
BENCHMARK(BM_Save_Memory)->Name("BM_Save/memory")->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_Save_Frame(benchmark::State& state) { RunSaves(state, std::filesystem::temp_directory_path(), true); }
// A fixed count: the timed part is tiny, and every iteration still waits for a whole flushed save.
BENCHMARK(BM_Save_Frame)->Name("BM_Save/frame")->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

static void BM_SaveText(benchmark::State& state) {
    SavedState saved;
    saved.levelData.resize(15);
    saved.persistentMonsterData.resize(6);
    for (PersistentLevelData& level : saved.levelData) level.starsEarned.fill(true);
    for (auto _ : state) benchmark::DoNotOptimize(WriteSavedState(saved));
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMicrosecond);

static void BM_LoadText(benchmark::State& state) {
    SavedState saved;
    saved.levelData.resize(15);
    saved.persistentMonsterData.resize(6);
    const std::string text = WriteSavedState(saved);
    for (auto _ : state) {
        SavedState read;
        benchmark::DoNotOptimize(ReadSavedState(text, read));
    }
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
