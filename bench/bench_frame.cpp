// Cost of one headless frame of the engine core: a city-sized scene of objects, most of them with
// components that have no per-frame work, some that update every frame, and churn from removals.
#include <benchmark/benchmark.h>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/time/sequence.h"

using namespace engine;

namespace {
// Overrides no callback, so it shows what merely having components costs a frame.
class Idle : public Component {};
// Per-frame work that touches the transform: 1.5 degrees per tick at 1/60 s.
class Spinner : public Behaviour {
public:
    void Update() override { transform().Rotate(glm::vec3(0, 1, 0), 90.0f * Time::deltaTime()); }
};
// Work on the fixed step rather than on each frame, kept to one increment so that the call itself
// dominates.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
};

// Rows of 40: object 85 stands at x = 5, z = 2. The first `updating` objects also get the two
// active components; a count above `objects` simply covers them all.
void BuildCity(World& world, int objects, int updating) {
    CreationBatch batch(world);
    for (int i = 0; i < objects; ++i) {
        GameObject* o = world.CreateGameObject("Building");
        o->transform().SetLocalPosition(glm::vec3(i % 40, 0, i / 40));
        o->AddComponent<Idle>();
        o->AddComponent<Idle>();
        if (i < updating) {
            o->AddComponent<Spinner>();
            o->AddComponent<Ticker>();
        }
    }
}
} // namespace

static void BM_FrameIdleCity(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    BuildCity(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // One tick outside the timing, so first-frame work stays out of the figure.
    world.Tick(1.0 / 60.0);
    for (auto _ : state) world.Tick(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(state.range(0));
}
// None, a tenth and all of the 2000 objects updating; the differences give the cost of the
// updates.
BENCHMARK(BM_FrameIdleCity)->Args({2000, 0})->Args({2000, 200})->Args({2000, 2000})->Unit(benchmark::kMicrosecond);

static void BM_SpawnAndRemove(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    BuildCity(world, 2000, 200);
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            GameObject* shot = world.CreateGameObject("Shot");
            shot->AddComponent<Spinner>();
            // A delay of 0.05 s is three ticks, so about 60 shots exist at once and the load
            // levels off instead of growing with the iterations.
            Destroy(shot, 0.05f);
        }
        world.Tick(1.0 / 60.0);
    }
}
BENCHMARK(BM_SpawnAndRemove)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
