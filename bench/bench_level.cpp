// Cost of one headless frame of a level as shipped: the game managers, services, the level scene and
// its whole interface (HUD, clock, task display, windows), with the selected monster walking; and the
// same with a street of stand-in buildings ahead that the monster keeps walking into and smashing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "app/game_setup.h"
#include "monster/monster_seams.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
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

BENCHMARK_MAIN();
