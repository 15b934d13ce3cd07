/*
 * Answers game code's questions about time from the current world's clock and turns seconds into
 * whole simulation ticks. Readings go through State() and are narrowed from the stored doubles to
 * float; inside a physics step, some of them switch to the fixed values. The setters change only
 * the scale and the step size, never the clock's own ticks.
 */
#include "platform/time/time.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace engine {
namespace {
// The current world's clock; with no world, a fresh one per call (reads give the defaults, settings
// are dropped).
TimeState& State() {
    if (World* w = World::Current()) return w->time();
    // Static, so the returned reference outlives the call.
    static thread_local TimeState scratch;
    scratch = TimeState{};
    return scratch;
}
} // namespace

int64_t SecondsToTicks(double seconds) {
    constexpr double kMaxSeconds = 1.0e6;
    if (!(seconds > 0.0)) return 0; // also NaN
    // For example, 0.02 s gives exactly 14,112,000 ticks.
    return std::llround(std::min(seconds, kMaxSeconds) * static_cast<double>(kSimTicksPerSecond));
}

float Time::deltaTime() {
    const TimeState& t = State();
    return static_cast<float>(t.inFixedStep ? t.fixedDelta : t.delta);
}
float Time::unscaledDeltaTime() {
    const TimeState& t = State();
    return static_cast<float>(t.inFixedStep ? t.fixedDelta : t.unscaledDelta);
}
float Time::time() {
    const TimeState& t = State();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.gameTime);
}
float Time::unscaledTime() { return static_cast<float>(State().realTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realTime); }
float Time::timeScale() { return static_cast<float>(State().timeScale); }
// With 0 as the first argument, a NaN scale also becomes 0.
void Time::SetTimeScale(float scale) { State().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return static_cast<float>(State().fixedDelta); }
void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated test so that NaN is refused too.
    if (!(seconds > 0.0f)) {
        Log::Warning("Time: fixed step must be above 0; keeping the current one");
        return;
    }
    State().fixedDelta = seconds;
}
int64_t Time::frameCount() { return State().frameCount; }
bool Time::inFixedTimeStep() { return State().inFixedStep; }

} // namespace engine
