// The follow camera's two pieces of arithmetic: the critically damped spring
// and the field of view that keeps a 9:16 screen's width on narrower ones.
#include "levels/camera_follow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bw {
namespace {

constexpr float kFrame = 1.f / 60.f;

TEST(DampedSpring, HalvesTheDistanceToAStillGoalEachHalfLifeWithoutOvershoot) {
    for (float halfLife : {0.08f, 0.25f}) {
        DampedSpring s{10.f, 0.f};
        float previous = s.value;
        const int frames = int(std::round(halfLife * 4.f / kFrame));
        for (int f = 0; f < frames; ++f) {
            s.step(0.f, halfLife, kFrame);
            EXPECT_GE(s.value, 0.f) << "overshot at frame " << f;
            EXPECT_LE(s.value, previous) << "moved away at frame " << f;
            previous = s.value;
        }
        // Starting at rest it lags a pure decay early on and then catches up:
        // four half-lives leave between a thirty-second and a sixteenth.
        EXPECT_LT(s.value, 10.f / 16.f) << halfLife;
        EXPECT_GT(s.value, 10.f / 64.f) << halfLife;
    }
}

TEST(DampedSpring, FollowsAMovingGoalAtAStillDistanceAndAFrameLongerThanUsualIsNoJump) {
    // The runner at 10 units/s: the camera keeps a steady lag, the same
    // whether frames come at 60 or 30 a second.
    DampedSpring fast{0.f, 0.f}, slow{0.f, 0.f};
    for (int f = 0; f < 120; ++f) fast.step(10.f * kFrame * float(f + 1), 0.08f, kFrame);
    for (int f = 0; f < 60; ++f) slow.step(10.f * 2.f * kFrame * float(f + 1), 0.08f, 2.f * kFrame);
    // The goal moves in frame-long steps, so a longer frame lags half a
    // step less; beyond that the two agree.
    EXPECT_NEAR(fast.value, slow.value, 10.f * kFrame);
    EXPECT_NEAR(20.f - fast.value, 2.f * 10.f * 0.08f / (2.f * std::log(2.f)), 10.f * kFrame) << "lag";
    EXPECT_NEAR(fast.velocity, 10.f, 0.1f);
}

TEST(PortraitFieldOfView, KeepsTheWidthOfANineBySixteenScreen) {
    struct Case {
        int w, h;
        float fov;
    };
    for (const Case c :
         {Case{540, 960, 68.f}, Case{1080, 1920, 68.f}, Case{720, 1080, 68.f},  // as wide or wider
          Case{412, 915, 80.2f}, Case{1080, 2400, 80.2f}, Case{360, 640, 68.f}}) {
        const float aspect = float(c.w) / float(c.h);
        const float fov = portraitFieldOfView(68.f, aspect);
        EXPECT_NEAR(fov, c.fov, 0.2f) << c.w << "x" << c.h;
        if (aspect < 9.f / 16.f) {
            const float width = std::tan(glm::radians(fov) / 2.f) * aspect;
            EXPECT_NEAR(width, std::tan(glm::radians(34.f)) * 9.f / 16.f, 1e-4f) << c.w << "x" << c.h;
        }
    }
    EXPECT_EQ(portraitFieldOfView(68.f, 0.f), 68.f) << "a screen of no size keeps the view";
}

}  // namespace
}  // namespace bw
