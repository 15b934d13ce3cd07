#pragma once
// Time as game code sees it. Game time is scaled by the time scale and stops at scale 0 (frames still
// run with a frame time of 0); real time always runs. Inside physics-step calls the frame time reads
// as the fixed step.
#include <cstdint>

namespace engine {

// Simulated time runs on integer ticks: frame times are rounded to ticks (the rounding remainder is
// carried to the next frame, so it never adds up), physics steps and removal times are whole ticks.
// A run fed the same frame times repeats exactly, however long it runs. A tick divides 1/24 .. 1/120 s
// and the 0.02 s physics step exactly.
inline constexpr int64_t kSimTicksPerSecond = 705'600'000;
// Seconds as ticks, rounded to the nearest; negative and non-finite values give 0, and one value is
// capped at about 11 days (so sums of them stay far from overflow).
int64_t SecondsToTicks(double seconds);
inline double TicksToSeconds(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(kSimTicksPerSecond); }

struct TimeState {
    // Readings, in seconds (kept in step with the ticks below by World::Tick).
    double unscaledDelta = 0.0;   // real seconds of this frame
    double delta = 0.0;           // scaled seconds of this frame
    double gameTime = 0.0;        // scaled seconds since the world began (frame start)
    double realTime = 0.0;        // real seconds since the world began
    double fixedTime = 0.0;       // game time at the current/last physics step
    double fixedDelta = 0.02;     // the physics step; may change at any time (read at each step)
    double timeScale = 1.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;

    // The clock itself.
    int64_t gameTicks = 0;
    int64_t realTicks = 0;
    int64_t fixedTicks = 0;        // game ticks simulated by physics steps
    int64_t accumulatorTicks = 0;  // game ticks not yet simulated by a physics step
    double gameCarry = 0.0;        // rounding remainders, in ticks, within [-0.5, 0.5]
    double realCarry = 0.0;
};

namespace Time {
float deltaTime();          // scaled frame time, or the fixed step inside physics-step calls
float unscaledDeltaTime();
float time();               // game time
float unscaledTime();
float realtimeSinceStartup();
float timeScale();
void SetTimeScale(float scale);   // negative values are clamped to 0
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds); // takes effect from the next physics step; must be > 0
int64_t frameCount();
bool inFixedTimeStep();
} // namespace Time

} // namespace engine
