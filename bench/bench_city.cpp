// Cost of one frame of a city in the shipped game: about 300 buildings, 200 props and 60 cars per
// unit of size (range(0) = 1, 2, 4), built from the city's templates on a road grid in place of the
// level's own city. "Settled": traffic drives, nothing breaks. "Smashing": a building and a prop break
// every fifth frame, so the debris cap and the pieces' clearing are part of the figure.
// Each reports the frame's median and 99th percentile (and p99OverMedian), Bullet's own step timed
// inside the same frames (frameOverBullet), and growthOver1x: the median against the same benchmark
// at size 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_setup.h"
#include "city/ai_driver.h"
#include "city/destructibles.h"
#include "city/traffic.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

namespace {

// Distance between neighbouring crossings on both axes; a block's centre lies half of it from the
// crossings around it.
constexpr float kPitch = 30.0f;

// What a smashing run may hit, in the order it hits it. These are handles rather than plain
// pointers, and the loop tests each one for null before use.
struct BenchCity {
    std::vector<engine::Ref<BuildingController>> buildings;
    std::vector<engine::Ref<UtilityController>> props;
};

// `blocks` x `blocks` blocks of four buildings, with props on their pavements and cars on the grid.
BenchCity BuildCity(engine::World& world, int size) {
    static const char* const kinds[] = {"BuildingShop", "BuildingHouse", "BuildingApartment",
                                        "BuildingOffice", "BuildingTower", "BuildingHighRise"};
    static const char* const propKinds[] = {"PropCar", "PropTruck", "PropHealthBox", "PropOilTank", "PropPumpkin"};
    // Rounding to whole blocks makes the sizes approximate: size 1 gives 9 x 9 blocks and 324
    // buildings, size 2 gives 12 x 12 and 576, size 4 gives 17 x 17 and 1156. Size 4 is therefore
    // about 3.6 times size 1, which matters when reading growthOver1x.
    const int blocks = static_cast<int>(std::lround(std::sqrt(75.0 * size))); // 4 buildings per block
    BenchCity city;
    // Stays open until the function returns, so it spans all the creation below and the collecting
    // of the results.
    engine::CreationBatch batch(world);
    engine::GameObject* root = world.CreateGameObject("BenchCity");
    engine::GameObject* traffic = world.CreateGameObject("Traffic", root);
    auto* controller = traffic->AddComponent<TrafficController>();
    controller->movementType = RoadMovementType::RightSided;
    controller->crossroadsWidth = 6.0f;
    controller->crossroadsCurveFactor = 0.8f;
    controller->minSpeed = 2.0f;
    controller->maxSpeed = 4.0f;
    // Indexed as row j (z), then column i (x). There is one more crossing than blocks on each
    // side: 10 x 10 for 9 blocks.
    std::vector<std::vector<CrossPoint*>> grid(static_cast<size_t>(blocks + 1));
    for (int j = 0; j <= blocks; ++j)
        for (int i = 0; i <= blocks; ++i) {
            engine::GameObject* p = world.CreateGameObject("Cross", traffic);
            p->transform().SetPosition(glm::vec3(static_cast<float>(i) * kPitch, 0, static_cast<float>(j) * kPitch));
            auto* point = p->AddComponent<CrossPoint>();
            // Cars may enter only along two edges of the grid: 19 of the 100 crossings at size 1.
            point->spawnPoint = i == 0 || j == 0;
            grid[static_cast<size_t>(j)].push_back(point);
        }
    // Linking needs a second pass, because a crossing points to neighbours that must all exist
    // first. Each road is entered at both of its ends; a corner gets two lines, an edge three and
    // an inner crossing four.
    for (int j = 0; j <= blocks; ++j)
        for (int i = 0; i <= blocks; ++i) {
            CrossPoint* p = grid[static_cast<size_t>(j)][static_cast<size_t>(i)];
            if (i > 0) p->lines.emplace_back(grid[static_cast<size_t>(j)][static_cast<size_t>(i - 1)]);
            if (i < blocks) p->lines.emplace_back(grid[static_cast<size_t>(j)][static_cast<size_t>(i + 1)]);
            if (j > 0) p->lines.emplace_back(grid[static_cast<size_t>(j - 1)][static_cast<size_t>(i)]);
            if (j < blocks) p->lines.emplace_back(grid[static_cast<size_t>(j + 1)][static_cast<size_t>(i)]);
        }
    engine::GameObject* pool = world.CreateGameObject("CarPool", traffic);
    controller->carPool = pool;
    const int cars = 60 * size;
    for (int k = 0; k < cars; ++k) {
        // Fixed multipliers instead of random draws, so each run places the cars alike. With 10
        // crossings a side, car 4 starts at i = 28 % 10 = 8 and j = 12 % 10 = 2.
        const int i = (k * 7) % (blocks + 1), j = (k * 3) % (blocks + 1);
        engine::Instantiate(engine::TemplateRef{"TrafficCar"},
                            glm::vec3(static_cast<float>(i) * kPitch, 0, static_cast<float>(j) * kPitch), glm::quat(1, 0, 0, 0),
                            pool);
    }
    int propCount = 0;
    for (int j = 0; j < blocks; ++j)
        for (int i = 0; i < blocks; ++i) {
            const glm::vec3 centre((static_cast<float>(i) + 0.5f) * kPitch, 0, (static_cast<float>(j) + 0.5f) * kPitch);
            for (int b = 0; b < 4; ++b) {
                // The low bit of b picks the side in x and the high bit the side in z, so the four
                // buildings take the four corners around the centre: b = 1 lands at (+5.5, -5.5).
                const glm::vec3 at = centre + glm::vec3(b % 2 ? 5.5f : -5.5f, 0, b / 2 ? 5.5f : -5.5f);
                // Consecutive b values give four different kinds within a block, and i and j shift
                // the starting kind: block (0, 0) uses kinds 0 to 3, block (1, 0) uses 5, 0, 1, 2.
                const char* kind = kinds[static_cast<size_t>((i * 5 + j * 3 + b) % 6)];
                engine::Instantiate(engine::TemplateRef{kind}, at, glm::quat(1, 0, 0, 0), root);
            }
            // Three props per block until the total is reached, so the last blocks get none: at
            // size 1, 66 blocks get three, the next gets two and the other 14 stay empty.
            for (int p = 0; p < 3 && propCount < 200 * size; ++p, ++propCount) {
                const glm::vec3 at = centre + glm::vec3(-12.0f + 12.0f * static_cast<float>(p), 0, 11.5f);
                engine::Instantiate(engine::TemplateRef{propKinds[static_cast<size_t>((i + j + p) % 5)]}, at,
                                    engine::QuatFromEuler(glm::vec3(0, 90, 0)), root);
            }
        }
    (void)batch;
    for (BuildingController* b : root->GetComponentsInChildren<BuildingController>(true)) city.buildings.emplace_back(b);
    // The traffic hangs under the same root, so this search reaches the pooled cars too; anything
    // with a driver is left out, and the smashing run hits only standing props.
    for (UtilityController* p : root->GetComponentsInChildren<UtilityController>(true))
        if (!p->gameObject()->GetComponent<AIDriver>()) city.props.emplace_back(p);
    return city;
}

// Sorts its own copy, so the caller's samples keep their order. The index is rounded down and held
// to the last element: of 600 samples, 0.5 reads index 300 and 0.99 reads index 594.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The size-1 median of each benchmark, for the growth figure of the larger sizes run after it.
double& SizeOneMedian(bool smashing) {
    // A first lookup creates the entry as 0, which stands for "not measured"; the growth figure is
    // then left out, as when a filter runs only the larger sizes.
    static std::map<bool, double> medians;
    return medians[smashing];
}

void RunCityBench(benchmark::State& state, bool smashing) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_city_" + std::to_string(::getpid()));
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 1;
    options.mode = "free"; // no clock: the level never ends under the benchmark
    ConfigureGame(options);
    {
        engine::World world;
        StartGame(world, options);
        for (int i = 0; i < 120 && world.activeScene().name() != "Level01"; ++i) world.Tick(1.0 / 60.0);
        if (engine::GameObject* shipped = world.FindByName("City")) engine::Destroy(shipped);
        world.Tick(1.0 / 60.0);
        BenchCity city = BuildCity(world, static_cast<int>(state.range(0)));
        for (int i = 0; i < 180; ++i) world.Tick(1.0 / 60.0); // cars on the road, everything started
        size_t nextBuilding = 0, nextProp = 0;
        int frame = 0;
        const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world);
        std::vector<double> frameUs, bulletStepUs;
        int steppedFrames = 0;
        for (auto _ : state) {
            // The hits count as the frame's: in play they land inside one.
            const double bulletBefore = physics ? physics->stats().bulletSeconds : 0.0;
            const double fixedBefore = world.time().fixedTime;
            const auto start = std::chrono::steady_clock::now();
            if (smashing && frame % 5 == 0) {
                if (nextBuilding < city.buildings.size())
                    if (BuildingController* b = city.buildings[nextBuilding++].get()) b->HandleUpdate(1.0f, glm::vec3(1, 0, 0));
                if (nextProp < city.props.size())
                    if (UtilityController* p = city.props[nextProp++].get()) p->HandleUpdate(glm::vec3(0, 0, 1));
            }
            world.Tick(1.0 / 60.0);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            frameUs.push_back(seconds * 1e6);
            if (world.time().fixedTime > fixedBefore) {
                ++steppedFrames;
                bulletStepUs.push_back(((physics ? physics->stats().bulletSeconds : 0.0) - bulletBefore) * 1e6);
            }
            ++frame;
        }
        const double median = Percentile(frameUs, 0.5);
        const double bulletPerFrame =
            frameUs.empty() ? 0.0 : Percentile(bulletStepUs, 0.5) * steppedFrames / static_cast<double>(frameUs.size());
        state.counters["medianUs"] = median;
        state.counters["p99Us"] = Percentile(frameUs, 0.99);
        // Hitches: the slowest frames (a building breaking, a search of the level) against the usual one.
        state.counters["p99OverMedian"] = median > 0.0 ? Percentile(frameUs, 0.99) / median : 0.0;
        state.counters["shareOf16.7ms"] = median / 16667.0;
        state.counters["bulletPerFrameUs"] = bulletPerFrame;
        state.counters["frameOverBullet"] = bulletPerFrame > 0.0 ? median / bulletPerFrame : 0.0;
        if (state.range(0) == 1) SizeOneMedian(smashing) = median;
        if (SizeOneMedian(smashing) > 0.0) state.counters["growthOver1x"] = median / SizeOneMedian(smashing);
        state.counters["buildings"] = static_cast<double>(city.buildings.size());
        state.counters["props"] = static_cast<double>(city.props.size());
        state.counters["bodies"] = physics ? physics->stats().bodies : 0;
        state.counters["awake"] = physics ? physics->stats().awakeBodies : 0;
    }
    std::filesystem::remove_all(dir);
}

void BM_CitySettled(benchmark::State& state) { RunCityBench(state, false); }
void BM_CitySmashing(benchmark::State& state) { RunCityBench(state, true); }

} // namespace

// Size 1 comes first because the larger sizes divide by its median. The fixed 600 iterations give
// every size the same 10 s of game time.
BENCHMARK(BM_CitySettled)->Arg(1)->Arg(2)->Arg(4)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CitySmashing)->Arg(1)->Arg(2)->Arg(4)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
