// xoshiro256** seeded through splitmix64: the same numbers on every platform and compiler.
#include "platform/Random.h"

namespace platform {

namespace {
// Advances x itself, so repeated calls walk through a sequence.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    // The four inputs differ and SplitMix maps different inputs to different outputs, so the state
    // cannot be all zero, from which Next would return 0 forever.
    for (auto& s : m_s) s = SplitMix(seed);
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(m_s[1] * 5, 7) * 9;
    // Taken before m_s[1] changes below.
    const uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 45);
    return result;
}

int64_t Random::Range(int64_t min, int64_t max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(max) - static_cast<uint64_t>(min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10 the limit ends in 610, so the top six values, 610 to 615, are drawn again.
    uint64_t r;
    do r = Next();
    while (r >= limit);
    // Unsigned arithmetic wraps, so a negative min works: min -5 with remainder 7 gives 2.
    return static_cast<int64_t>(static_cast<uint64_t>(min) + r % span);
}

int Random::Range(int min, int max) {
    return static_cast<int>(Range(static_cast<int64_t>(min), static_cast<int64_t>(max)));
}

float Random::Range(float min, float max) {
    // 24 bits over [0, 2^24 - 1] reach both ends exactly.
    const float u = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * u;
}

}  // namespace platform
