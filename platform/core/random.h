#pragma once
#include <cstdint>

#include "platform/core/math.h"

namespace bw {

/// The engine's one seeded random source (PCG32). The same seed gives the same
/// sequence on every platform: no standard-library distributions are used,
/// since their results differ between library implementations.
class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    /// Uniform 32-bit value.
    uint32_t next();
    /// Uniform integer in [0, n); 0 when n <= 0.
    int32_t range(int32_t n);
    /// Uniform float in [a, b], both ends included.
    float range(float a, float b);
    /// Colour with hue, saturation and value uniform in the given ranges
    /// (each 0..1), converted from HSV; alpha 1.
    Color colorHSV(float hueMin, float hueMax, float satMin, float satMax, float valMin, float valMax);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace bw
