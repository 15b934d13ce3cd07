// Cost of one headless frame of a level as shipped: the game managers, services, the level scene and
// its whole interface (HUD, clock, task display, windows), with the selected monster walking; and the
// same with a street of stand-in buildings ahead that the monster keeps walking into and smashing.
// And, for every shipped level, its load: each level in a child process of its own (so peak memory is
// that level's), from the game's start to the level's first frame (cold: templates and assets read
// for the first time), and the level scene's file to its first frame again in the warm game; then a
// table of every level and the slowest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "monster/monster_seams.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_manager.h"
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

namespace {
// Stands in for a city building until the city's own lands in the level scenes: it takes hits and
// comes back, so the monster attacks for as long as the benchmark runs.
class StandInBuilding : public engine::Behaviour, public IMonsterBuildingTarget {
public:
    float hitPoints = 3.0f;
    void HandleUpdate(float hitAmount, const glm::vec3&) override {
        hitPoints -= hitAmount;
        if (hitPoints <= 0.0f) hitPoints = 3.0f;
    }
    bool IsAlive() const override { return hitPoints > 0.0f; }
    bool IsLowBuilding(MonsterId) const override { return false; }
    int ScoreValue() const override { return 30; }
};
} // namespace

static void BM_LevelFrameMonsterAttacking(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_attack_" + std::to_string(::getpid()));
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 2;
    options.mode = "normal";
    ConfigureGame(options);
    {
        engine::World world;
        StartGame(world, options);
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60.0);
        PlayerColliderScript* body = engine::FindObjectOfType<PlayerColliderScript>();
        if (!body) {
            state.SkipWithError("no monster in the level");
            return;
        }
        const glm::vec3 ahead = body->transform().forward();
        for (int i = 0; i < 40; ++i) {
            engine::GameObject* house = world.CreateGameObject("House");
            house->SetTag("Building");
            const glm::vec3 side = glm::vec3(ahead.z, 0, -ahead.x) * (static_cast<float>(i % 2) * 1.2f);
            house->transform().SetPosition(body->transform().position() + ahead * (2.0f + 3.0f * static_cast<float>(i / 2)) +
                                           side + glm::vec3(0, 1, 0));
            house->AddComponent<engine::BoxCollider>()->SetSize({1.6f, 2, 1.6f});
            house->AddComponent<StandInBuilding>();
        }
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60.0); // into the first building
        for (auto _ : state) world.Tick(1.0 / 60.0);
        state.counters["attacking"] = body->isAttacking() ? 1 : 0;
        state.counters["buildingsTouching"] = static_cast<double>(body->collidedCount());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LevelFrameMonsterAttacking)->Unit(benchmark::kMicrosecond);

namespace {

// The level scenes in map order, from the level list the game reads.
std::vector<std::string> LevelScenes() {
    std::vector<std::string> scenes;
    std::ifstream in(std::string(STOMP_ASSETS_DIR) + "/templates/GameManager.json");
    const nlohmann::json manager = nlohmann::json::parse(in, nullptr, false);
    if (!manager.is_object()) return scenes;
    for (const nlohmann::json& object : manager.value("objects", nlohmann::json::array()))
        for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
            if (component.value("type", "") != "LevelManager") continue;
            for (const nlohmann::json& name : component.value("fields", nlohmann::json::object())
                                                  .value("levels", nlohmann::json::array())) {
                std::ifstream record(std::string(STOMP_ASSETS_DIR) + "/settings/" + name.get<std::string>() + ".json");
                scenes.push_back(nlohmann::json::parse(record, nullptr, false).value("scene", ""));
            }
        }
    return scenes;
}

constexpr double kLoadBudgetMs = 150.0; // game start to the level's first frame, headless

struct LevelLoad {
    double coldMs = -1; // game start to the level's first frame
    double sceneMs = -1; // the level scene's file to its first frame, warm
    long peakKb = 0; // the child's peak resident memory
};

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// In the calling (child) process: load level `level` (1-based) and measure.
LevelLoad MeasureLevel(int level, const std::string& scene) {
    LevelLoad out;
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("stomp_bench_load_" + std::to_string(::getpid()) + "_" + std::to_string(level));
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = level;
    options.mode = "normal";
    ConfigureGame(options);
    {
        engine::World world;
        const auto start = std::chrono::steady_clock::now();
        StartGame(world, options);
        for (int i = 0; i < 900 && world.activeScene().name() != scene; ++i) world.Tick(1.0 / 60.0);
        if (world.activeScene().name() == scene) {
            world.Tick(1.0 / 60.0);
            out.coldMs = MsSince(start);
            const auto again = std::chrono::steady_clock::now();
            if (world.sceneManager().LoadNow(scene)) {
                world.Tick(1.0 / 60.0);
                out.sceneMs = MsSince(again);
            }
        }
    }
    std::filesystem::remove_all(dir);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out.peakKb = usage.ru_maxrss;
    return out;
}

// The same in a child process, so each level's memory peak is its own.
LevelLoad MeasureLevelInChild(int level, const std::string& scene) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const LevelLoad load = MeasureLevel(level, scene);
        const bool written = write(fds[1], &load, sizeof load) == static_cast<ssize_t>(sizeof load);
        _exit(written ? 0 : 3);
    }
    close(fds[1]);
    LevelLoad load;
    const bool read_all = read(fds[0], &load, sizeof load) == static_cast<ssize_t>(sizeof load);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read_all ? load : LevelLoad{};
}

std::vector<std::pair<std::string, LevelLoad>>& Loads() {
    static std::vector<std::pair<std::string, LevelLoad>> loads;
    return loads;
}

void BM_LevelLoad(benchmark::State& state, int level, const std::string& scene) {
    LevelLoad last;
    for (auto _ : state) {
        last = MeasureLevelInChild(level, scene);
        if (last.coldMs < 0 || last.sceneMs < 0) {
            state.SkipWithError("the level did not load");
            return;
        }
        state.SetIterationTime(last.coldMs / 1000.0);
    }
    // A level loads in well under a second; one that does not is reported as failed.
    if (last.coldMs > kLoadBudgetMs) state.SkipWithError("the level took more than its load budget");
    state.counters["cold_ms"] = last.coldMs;
    state.counters["scene_ms"] = last.sceneMs;
    state.counters["peak_MB"] = static_cast<double>(last.peakKb) / 1024.0;
    Loads().emplace_back(scene, last);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> scenes = LevelScenes();
    for (size_t i = 0; i < scenes.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + scenes[i]).c_str(), BM_LevelLoad, level, scenes[i])
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Loads().empty()) return 0;
    // One row per level (its last measured run) and the slowest, after the benchmark's own report.
    std::printf("\n%-10s %10s %10s %10s\n", "level", "cold ms", "scene ms", "peak MB");
    const std::pair<std::string, LevelLoad>* slowest = nullptr;
    for (const auto& row : Loads()) {
        std::printf("%-10s %10.1f %10.1f %10.1f\n", row.first.c_str(), row.second.coldMs, row.second.sceneMs,
                    static_cast<double>(row.second.peakKb) / 1024.0);
        if (!slowest || row.second.sceneMs > slowest->second.sceneMs) slowest = &row;
    }
    std::printf("slowest: %s, scene %.1f ms (cold %.1f ms), peak %.1f MB\n", slowest->first.c_str(),
                slowest->second.sceneMs, slowest->second.coldMs, static_cast<double>(slowest->second.peakKb) / 1024.0);
    return 0;
}
