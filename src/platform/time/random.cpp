/*
 * Produces a repeatable number stream from a 64-bit seed. Seed fills the four state words, NextU64
 * advances them, and the ranges and shapes are all derived from NextU64, so every draw moves the
 * one shared stream and changes what later callers get.
 */
#include "platform/time/random.h"

#include "platform/scene/world.h"

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void RandomSource::Seed(uint64_t seed) {
    // SplitMix advances the local seed each time, giving four different words. The state therefore
    // cannot be all zero, from which the generator would never leave.
    for (uint64_t& s : m_state) s = SplitMix(seed);
}

// xoshiro256**
uint64_t RandomSource::NextU64() {
    const uint64_t result = Rotl(m_state[1] * 5, 7) * 9;
    const uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 45);
    return result;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the difference can exceed int: from -2000000000 to 2000000000 the span
    // is 4000000000.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

float RandomSource::value() {
    // 24 random bits over [0, 2^24]: both 0 and 1 are reachable.
    return static_cast<float>(NextU64() % 16777217ull) / 16777216.0f;
}

glm::vec3 RandomSource::insideUnitSphere() {
    // Points of the enclosing cube outside the sphere are redrawn, which keeps the density even
    // but makes the number of draws vary.
    while (true) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 RandomSource::insideUnitCircle() {
    while (true) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

RandomSource& Random::Global() { return CurrentContext<RandomSource>(); }

} // namespace engine
