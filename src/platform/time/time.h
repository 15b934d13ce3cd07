#pragma once
// Time as game code sees it. Game time is scaled by the time scale and stops at scale 0 (frames still
// run with a frame time of 0); real time always runs. Inside physics-step calls the frame time reads
// as the fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
    double unscaledDelta = 0.0;   // real seconds of this frame
    double delta = 0.0;           // scaled seconds of this frame
    double gameTime = 0.0;        // scaled seconds since the world began (frame start)
    double realTime = 0.0;        // real seconds since the world began
    double fixedTime = 0.0;       // game time at the current/last physics step
    double fixedDelta = 0.02;
    double timeScale = 1.0;
    double physicsAccumulator = 0.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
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
