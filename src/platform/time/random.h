#pragma once
// Seeded random source. The game draws from its world's one stream, so a seeded headless run repeats
// exactly, and a second world in the process draws its own numbers.
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // [0, 1)
    double NextDouble() { return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0); }
    // Integer range: min inclusive, max exclusive; max <= min gives min.
    int Range(int minInclusive, int maxExclusive);
    // Float range: both ends inclusive.
    float Range(float minInclusive, float maxInclusive);
    float value(); // [0, 1]
    glm::vec3 insideUnitSphere();
    glm::vec2 insideUnitCircle();

private:
    uint64_t m_state[4];
};

// The current world's stream (seed 1 until seeded). With no world, a fresh seed-1 stream per call.
namespace Random {
RandomSource& Global();
inline void InitState(uint64_t seed) { Global().Seed(seed); }
inline int Range(int minInclusive, int maxExclusive) { return Global().Range(minInclusive, maxExclusive); }
inline float Range(float minInclusive, float maxInclusive) { return Global().Range(minInclusive, maxInclusive); }
inline float value() { return Global().value(); }
inline glm::vec3 insideUnitSphere() { return Global().insideUnitSphere(); }
inline glm::vec2 insideUnitCircle() { return Global().insideUnitCircle(); }
} // namespace Random

} // namespace engine
