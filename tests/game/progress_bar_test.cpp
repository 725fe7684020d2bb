// The level progress bar (scene game_progress): markers "Start" at the
// origin and "End" 100 units down +z, a runner the bar tracks.
#include "game/game_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "screens/slider_script.h"

namespace bw::test {
namespace {

// Places the runner and the two markers, runs one frame so that the bar recomputes, then reads the
// result in three places: the script's fields, the slider's value and the fill image. Each test
// opens the scene anew, but the cases of a table run one after another on the same live scene.
class ProgressBar : public GameFixture {
protected:
    void SetUp() override {
        open("game_progress");
        frames(1);
    }
    SliderScript& bar() { return comp<SliderScript>("UI/Bar"); }
    Slider& slider() { return comp<Slider>("UI/Bar"); }
    float fill() { return comp<Image>("UI/Bar/Fill").fillAmount(); }
};

struct BarCase {
    const char* name;
    Vec3 runner;
    float progress, value, fill;
};

TEST_F(ProgressBar, FollowsTheRunnersStraightDistanceFromTheStart) {
    EXPECT_EQ(bar().PlatformA.get(), &at("Start"));
    EXPECT_EQ(bar().PlatformB.get(), &at("End"));
    EXPECT_EQ(slider().minValue(), 0.f);
    EXPECT_EQ(slider().maxValue(), 100.f);
    EXPECT_FALSE(slider().wholeNumbers());
    // Progress is not clamped but the slider is: at z = 130 Progress reads 1.3 while the value
    // stays at 100 and the fill at 1. At (30, 0, 40) the distance is sqrt(900 + 1600) = 50.
    const BarCase cases[] = {
        {"on the start marker", {0, 0, 0}, 0.f, 0.f, 0.f},
        {"halfway", {0, 0, 50}, 0.5f, 50.f, 0.5f},
        {"off to the side, 50 from the start", {30, 0, 40}, 0.5f, 50.f, 0.5f},
        {"on the end marker", {0, 0, 100}, 1.f, 100.f, 1.f},
        {"past the end", {0, 0, 130}, 1.3f, 100.f, 1.f},
        {"behind the start: distance has no sign", {0, 0, -10}, 0.1f, 10.f, 0.1f},
    };
    for (const BarCase& c : cases) {
        at("Runner").setWorldPosition(c.runner);
        frames(1);
        EXPECT_NEAR(bar().Progress, c.progress, 1e-5f) << c.name;
        EXPECT_NEAR(slider().value(), c.value, 1e-3f) << c.name;
        EXPECT_NEAR(fill(), c.fill, 1e-5f) << c.name;
        EXPECT_NEAR(bar().platformDistance, 100.f, 1e-4f) << c.name;
    }
}

TEST_F(ProgressBar, FollowsMovingMarkersAndShowsNothingWhenTheyMeet) {
    at("Runner").setWorldPosition({0, 0, 50});
    at("End").setWorldPosition({0, 0, 200});
    frames(1);
    // 50 of 200 units is a quarter, which the slider's 0 to 100 range shows as 25.
    EXPECT_NEAR(slider().value(), 25.f, 1e-3f);
    at("End").setWorldPosition({0, 0, 0});  // on the start marker: no course to measure
    frames(1);
    // The runner is still 50 units from Start, so plainly dividing by the zero course would give
    // infinity here.
    EXPECT_EQ(bar().platformDistance, 0.f);
    EXPECT_EQ(bar().Progress, 0.f);
    EXPECT_EQ(slider().value(), 0.f);
    EXPECT_EQ(fill(), 0.f);
}

}  // namespace
}  // namespace bw::test
