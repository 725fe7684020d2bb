// The game's clock: real time in, whole ticks out. A slow display runs
// several ticks a frame, a fast one none in some frames, a stall is capped
// and dropped, and a frame of exactly one tick gives exactly one.
#include "platform/engine/fixed_rate.h"

#include <gtest/gtest.h>

#include <vector>

namespace bw::test {
namespace {

constexpr double kTick = 1.0 / 60.0;

struct ClockCase {
    const char* name;
    std::vector<double> frames;  // real seconds of each displayed frame
    std::vector<int> ticks;      // ticks each frame runs
};

class FixedRateCase : public ::testing::TestWithParam<ClockCase> {};

TEST_P(FixedRateCase, RunsTheTicksTheTimeHolds) {
    FixedRate clock(kTick, 8);
    std::vector<int> got;
    for (double f : GetParam().frames) got.push_back(clock.take(f, 8));
    EXPECT_EQ(got, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FixedRateCase,
    ::testing::Values(ClockCase{"SixtyHertz", {kTick, kTick, kTick, float(kTick)}, {1, 1, 1, 1}},
                      ClockCase{"TwentyHertz", {0.05, 0.05, 0.05}, {3, 3, 3}},
                      ClockCase{"OneTwentyHertz", {1 / 120.0, 1 / 120.0, 1 / 120.0, 1 / 120.0}, {0, 1, 0, 1}},
                      // A stall of a second runs the cap and owes nothing after it.
                      ClockCase{"Stall", {1.0, kTick, kTick}, {8, 1, 1}},
                      ClockCase{"NegativeOrNone", {-1.0, 0.0, kTick}, {0, 0, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(FixedRate, ALimitHoldsTicksBackWithoutDroppingTheirTime) {
    FixedRate clock(kTick, 8);
    EXPECT_EQ(clock.take(0.05, 1), 1);  // three due, one allowed
    EXPECT_EQ(clock.take(0.0, 8), 2);   // the other two are still owed
    EXPECT_NEAR(clock.alpha(), 0.0, 1e-6);
    EXPECT_EQ(clock.take(kTick / 2, 8), 0);
    EXPECT_NEAR(clock.alpha(), 0.5, 1e-6);
}

}  // namespace
}  // namespace bw::test
