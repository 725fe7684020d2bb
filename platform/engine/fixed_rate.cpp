#include "platform/engine/fixed_rate.h"

#include <algorithm>

namespace bw {

namespace {
// Real time arrives as sums of float frame durations: a frame of exactly one
// tick must give exactly one tick, not none through rounding.
constexpr double kSlack = 1e-7;
}  // namespace

int FixedRate::take(double seconds, int limit) {
    owed_ += std::max(0.0, seconds);
    const int cap = std::max(0, std::min(limit, maxTicks_));
    int ticks = 0;
    while (ticks < cap && owed_ + kSlack >= tick_) {
        owed_ -= tick_;
        ++ticks;
    }
    if (owed_ < 0) owed_ = 0;
    // Cut short by the cap (not by a caller's limit): the rest is a stall, dropped.
    if (ticks == maxTicks_ && owed_ >= tick_) owed_ = 0;
    return ticks;
}

float FixedRate::alpha() const {
    return float(std::clamp(owed_ / tick_, 0.0, 1.0));
}

}  // namespace bw
