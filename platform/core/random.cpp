/*
 * Generates the seeded PCG32 sequence and maps its 32-bit draws to integers, floats and colours.
 */
#include "platform/core/random.h"

namespace bw {

void Random::reseed(uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator's full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed + 0x853c49e6748fea9bULL;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    // The mask turns a shift by 32, undefined when `rot` is 0, into 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t Random::range(int32_t n) {
    if (n <= 0) return 0;
    // Rejection keeps the draw unbiased for every n.
    uint32_t bound = uint32_t(n);
    // This is 2^32 mod n. For n = 10 it is 6, so draws 0 to 5 are repeated and the rest divide
    // evenly.
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t r = next();
        if (r >= threshold) return int32_t(r % bound);
    }
}

float Random::range(float a, float b) {
    // Divide by 2^32 − 1 so both ends can come out.
    double u = double(next()) / 4294967295.0;
    return float(a + (double(b) - a) * u);
}

Color Random::colorHSV(float h0, float h1, float s0, float s1, float v0, float v1) {
    float h = range(h0, h1);
    float s = range(s0, s1);
    float v = range(v0, v1);
    return hsvToRgb(h >= 1.f ? 0.f : h, s, v);
}

}  // namespace bw
