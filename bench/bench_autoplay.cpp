// Shipped levels played by the autopilot, headless (game logic, physics and animators; no drawing):
//   BM_AutoplayedFrame/N   one whole frame of level N while the autopilot plays it (the world's tick;
//                          the autopilot's own step apart, as withAutopilotUs): median and 99th percentile, their share of a 16.7 ms frame, and the same level's physics step
//                          alone (our layer over Bullet, contacts included) as the ratio frame / physics
//                          per frame (a frame of 1/60 s runs 0.83 steps of 0.02 s on average);
//   BM_AutoplayWholeLevel/N the whole level played to its end: simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/autoplay_run.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"

namespace {

engine::LaunchOptions Options(int level, const std::filesystem::path& dir) {
    engine::LaunchOptions options;
    options.headless = true;
    options.autoplay = true;
    options.level = level;
    options.mode = "normal";
    options.seed = 1;
    options.dataDir = dir.string();
    return options;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[index];
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void BM_AutoplayedFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_autoplay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        AutoplaySession session(Options(static_cast<int>(state.range(0)), dir));
        // Into the level and a few seconds of play, so the city is being smashed when timing starts.
        while (session.Frame() && !session.Report().levelStarted) {
        }
        for (int i = 0; i < 300 && session.Frame(); ++i) {
        }
        std::vector<double> frameUs, withAutopilotUs;
        bool ended = false;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            ended = ended || !session.Frame();
            const double seconds = session.lastTickSeconds();
            state.SetIterationTime(seconds);
            frameUs.push_back(seconds * 1e6);
            withAutopilotUs.push_back(SecondsSince(start) * 1e6);
        }
        if (ended) state.SkipWithError("the level ended before the timing did");

        // The physics step alone, on the city as the autopilot left it.
        engine::World& world = session.world();
        engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world);
        std::vector<double> stepUs;
        const float fixedDelta = static_cast<float>(world.time().fixedDelta);
        for (int i = 0; physics && i < 600; ++i) {
            const auto start = std::chrono::steady_clock::now();
            physics->PhysicsStep(world, fixedDelta);
            stepUs.push_back(SecondsSince(start) * 1e6);
        }
        const double median = Percentile(frameUs, 0.5);
        const double physicsPerFrame = Percentile(stepUs, 0.5) * (1.0 / 60.0) / fixedDelta;
        state.counters["medianUs"] = median;
        state.counters["p99Us"] = Percentile(frameUs, 0.99);
        state.counters["shareOf16.7ms"] = median / 16667.0;
        state.counters["physicsStepUs"] = Percentile(stepUs, 0.5);
        state.counters["frameOverPhysics"] = physicsPerFrame > 0.0 ? median / physicsPerFrame : 0.0;
        state.counters["withAutopilotUs"] = Percentile(withAutopilotUs, 0.5);
        state.counters["objects"] = static_cast<double>(world.allObjects().size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutoplayedFrame)->DenseRange(1, 5)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_AutoplayWholeLevel(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_autoplay_level_" + std::to_string(::getpid()));
    double simSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        AutoplaySession session(Options(static_cast<int>(state.range(0)), dir));
        const auto start = std::chrono::steady_clock::now();
        while (session.Frame()) {
        }
        wallSeconds += SecondsSince(start);
        const AutoplayReport report = session.Report();
        simSeconds += report.simSeconds;
        state.counters["won"] = report.outcome == "won" ? 1 : 0;
    }
    state.counters["simSeconds"] = simSeconds;
    state.counters["timesRealTime"] = wallSeconds > 0.0 ? simSeconds / wallSeconds : 0.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutoplayWholeLevel)->Arg(1)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
