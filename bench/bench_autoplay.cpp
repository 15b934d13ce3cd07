// Shipped levels played by the autopilot, headless (game logic, physics and animators; no drawing):
//   BM_AutoplayedFrame/N   one whole frame of level N while the autopilot plays it (the world's tick;
//                          the autopilot's own step apart, as withAutopilotUs): median and 99th
//                          percentile and their share of a 16.7 ms frame; the time Bullet's own step
//                          took inside those same frames (frameOverBullet: the whole frame over it) and
//                          the time of our physics layer's step around it (frameOverPhysics);
//   BM_AutoplayWholeLevel/N/A the whole level played to its end: simulated seconds per wall second
//                          (and per second of the thread's CPU time); A = 1: adverts never fill.
// Every shipped level, in map order, from the level list the game reads; the boss levels also with
// adverts that never fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "../tests/support/shipped_levels.h"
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

// This thread's CPU seconds: on a loaded machine the wall clock also counts the time the frame
// waited for a core.
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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
        engine::World& world = session.world();
        const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world);
        if (!physics) {
            state.SkipWithError("the level has no physics world");
            return;
        }
        // Bullet's step is timed inside the very frames being timed: the same bodies in the same
        // state, awake as the play keeps them, so frame / Bullet is what everything above Bullet costs.
        std::vector<double> frameUs, withAutopilotUs, cpuUs, bulletStepUs, physicsStepUs;
        double frameSum = 0.0, bulletSum = 0.0;
        bool ended = false;
        for (auto _ : state) {
            const engine::PhysicsWorld::Stats before = physics->stats();
            const double stepsBefore = world.time().fixedTime;
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            ended = ended || !session.Frame();
            const double seconds = session.lastTickSeconds();
            withAutopilotUs.push_back(SecondsSince(start) * 1e6);
            cpuUs.push_back((ThreadCpuSeconds() - cpuStart) * 1e6);
            const bool stepped = world.time().fixedTime > stepsBefore;
            state.SetIterationTime(seconds);
            const engine::PhysicsWorld::Stats after = physics->stats();
            const double bullet = after.bulletSeconds - before.bulletSeconds;
            const double layer = after.stepSeconds - before.stepSeconds;
            frameUs.push_back(seconds * 1e6);
            if (stepped) {
                bulletStepUs.push_back(bullet * 1e6);
                physicsStepUs.push_back(layer * 1e6);
            }
            frameSum += seconds;
            bulletSum += bullet;
        }
        if (ended) state.SkipWithError("the level ended before the timing did");
        const double median = Percentile(frameUs, 0.5);
        state.counters["medianUs"] = median;
        state.counters["p99Us"] = Percentile(frameUs, 0.99);
        state.counters["shareOf16.7ms"] = median / 16667.0;
        state.counters["p99ShareOf16.7ms"] = Percentile(frameUs, 0.99) / 16667.0;
        state.counters["cpuMedianUs"] = Percentile(cpuUs, 0.5);
        state.counters["cpuP99Us"] = Percentile(cpuUs, 0.99);
        // Per frame: the median step times the steps a frame runs on average (a frame of 1/60 s runs
        // 0.83 steps of 0.02 s). Medians, like the frame's, so a frame that waited for a core on a
        // busy machine moves neither side.
        const double frames = static_cast<double>(frameUs.size());
        const double stepsPerFrame = frames > 0 ? static_cast<double>(bulletStepUs.size()) / frames : 0.0;
        const double bulletPerFrame = Percentile(bulletStepUs, 0.5) * stepsPerFrame;
        const double physicsPerFrame = Percentile(physicsStepUs, 0.5) * stepsPerFrame;
        state.counters["bulletPerFrameUs"] = bulletPerFrame;
        state.counters["physicsPerFrameUs"] = physicsPerFrame;
        state.counters["frameOverBullet"] = bulletPerFrame > 0.0 ? median / bulletPerFrame : 0.0;
        state.counters["frameOverPhysics"] = physicsPerFrame > 0.0 ? median / physicsPerFrame : 0.0;
        // The same from the sums (every frame counted, waits included).
        state.counters["meanFrameOverBullet"] = bulletSum > 0.0 ? frameSum / bulletSum : 0.0;
        state.counters["withAutopilotUs"] = Percentile(withAutopilotUs, 0.5);
        state.counters["objects"] = static_cast<double>(world.allObjects().size());
        state.counters["awakeBodies"] = physics->stats().awakeBodies;
    }
    std::filesystem::remove_all(dir);
}

// range(1) = 1: adverts never fill. The local ad network loads a video on its own thread in real
// time, so a level that asks for one (the boss level's lootboxes) waits on the wall clock for it.
static void BM_AutoplayWholeLevel(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_bench_autoplay_level_" + std::to_string(::getpid()));
    double simSeconds = 0.0, wallSeconds = 0.0, cpuSeconds = 0.0, tickedSeconds = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        engine::LaunchOptions options = Options(static_cast<int>(state.range(0)), dir);
        if (state.range(1) == 1) options.ads = "nofill";
        AutoplaySession session(options);
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        int64_t ticks = 0;
        while (session.Frame()) ++ticks;
        wallSeconds += SecondsSince(start);
        tickedSeconds += static_cast<double>(ticks) * options.frameTime;
        state.counters["ticks"] = static_cast<double>(ticks);
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        const AutoplayReport report = session.Report();
        simSeconds += report.simSeconds;
        state.counters["won"] = report.outcome == "won" ? 1 : 0;
        state.counters["frames"] = static_cast<double>(report.frames);
    }
    state.counters["simSeconds"] = simSeconds;
    state.counters["timesRealTime"] = wallSeconds > 0.0 ? simSeconds / wallSeconds : 0.0;
    // Simulated seconds per second of this thread's CPU time: the same on a machine shared with other work.
    state.counters["timesRealTimeCpu"] = cpuSeconds > 0.0 ? simSeconds / cpuSeconds : 0.0;
    // The run goes on after the level's end until the level-end window is answered (ticks over
    // frames): every tick's frame time over the wall time, whatever the level clock did meanwhile.
    state.counters["ticksTimesRealTime"] = wallSeconds > 0.0 ? tickedSeconds / wallSeconds : 0.0;
    std::filesystem::remove_all(dir);
}
int main(int argc, char** argv) {
    const std::vector<test_support::ShippedLevel> levels = test_support::ShippedLevels();
    if (levels.empty()) {
        std::fprintf(stderr, "bench_autoplay: the level list could not be read\n");
        return 2;
    }
    auto* frame = benchmark::RegisterBenchmark("BM_AutoplayedFrame", BM_AutoplayedFrame);
    auto* whole = benchmark::RegisterBenchmark("BM_AutoplayWholeLevel", BM_AutoplayWholeLevel);
    for (size_t i = 0; i < levels.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        frame->Arg(level);
        whole->Args({level, 0});
        if (levels[i].bossMode) whole->Args({level, 1});
    }
    frame->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);
    whole->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
