// Random: seedable draws. Integers are uniform over [min, max) (an empty range gives min);
// floats are uniform over [min, max] with both ends included.
#pragma once

#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 0x5EEDF0E6E5ull) { Seed(seed); }
    void Seed(uint64_t seed);
    int Range(int min, int max);
    int64_t Range(int64_t min, int64_t max);
    float Range(float min, float max);
    uint64_t Next();  // 64 raw bits

private:
    uint64_t m_s[4];
};

}  // namespace platform
