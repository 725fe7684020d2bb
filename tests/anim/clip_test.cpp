// Keyframe sampling and the generated clips: values between keys, held ends,
// looping and clamped time, and clips that fit the skeleton and loop without
// a jump.
#include "platform/anim/clip.h"

#include <gmock/gmock.h>

#include <set>

#include "anim_bed.h"
#include "runners/clips.h"
#include "runners/humanoid.h"

namespace bw::test {
namespace {

TEST(Clips, SamplingInterpolatesBetweenKeysAndHoldsTheEnds) {
    const std::vector<Keyframe<Vec3>> keys = {{0.f, {0, 0, 0}}, {1.f, {2, 0, 0}}, {3.f, {2, 4, 0}}};
    struct Case {
        float time;
        Vec3 value;
    };
    const Case cases[] = {{-1.f, {0, 0, 0}}, {0.f, {0, 0, 0}}, {0.25f, {0.5f, 0, 0}}, {1.f, {2, 0, 0}},
                          {2.5f, {2, 3, 0}}, {3.f, {2, 4, 0}}, {9.f, {2, 4, 0}}};
    for (const Case& c : cases) EXPECT_EQ(sampleKeys(keys, c.time), c.value) << "at " << c.time;

    // Rotations turn at an even rate along the shorter arc: from 0° to 120°
    // about y, and from 170° to −170° (through 180°, not back through 0°).
    const std::vector<Keyframe<Quat>> turns = {{0.f, turn(0.f)}, {1.f, turn(120.f)}};
    EXPECT_NEAR(degreesOf(sampleKeys(turns, 0.25f)), 30.f, 1e-3f);
    const std::vector<Keyframe<Quat>> across = {{0.f, turn(170.f)}, {1.f, turn(-170.f)}};
    EXPECT_NEAR(degreesOf(sampleKeys(across, 0.5f)), 180.f, 1e-2f);
}

TEST(Clips, LoopingClipsWrapTimeAndOthersHoldTheirLastFrame) {
    AnimationClip c;
    c.length = 2.f;
    struct Case {
        bool loop;
        float seconds, local;
    };
    const Case cases[] = {{true, 0.5f, 0.5f},  {true, 2.5f, 0.5f}, {true, 4.f, 0.f},  {true, -0.5f, 1.5f},
                          {false, 0.5f, 0.5f}, {false, 2.5f, 2.f}, {false, -1.f, 0.f}};
    for (const Case& k : cases) {
        c.loop = k.loop;
        EXPECT_FLOAT_EQ(c.localTime(k.seconds), k.local) << (k.loop ? "loop " : "once ") << k.seconds;
    }
}

TEST(Clips, GeneratedClipsFitTheSkeletonAndLoopSeamlessly) {
    const std::shared_ptr<AnimationClip> runner[] = {makeIdleClip(), makeRunClip(), makeCarryClip(),
                                                     makeJumpClip(), makeWinClip()};
    std::set<std::string> bones;
    for (const HumanoidJoint& j : kHumanoid) bones.insert(j.name);
    for (const auto& clip : runner) {
        ASSERT_GT(clip->length, 0.f) << clip->name;
        for (const NodeTrack& t : clip->tracks) {
            EXPECT_TRUE(bones.count(t.target)) << clip->name << " moves '" << t.target << "'";
            EXPECT_TRUE(t.scales.empty()) << "bones turn and the hips move, nothing scales";
            if (!t.positions.empty()) {
                EXPECT_EQ(t.target, "Hips") << clip->name;
            }
            for (const auto& k : t.rotations) ASSERT_NEAR(glm::length(k.value), 1.f, 1e-5f);
            if (!clip->loop) continue;
            // A loop ends where it starts, so playing on shows no jump.
            NodePose start, end;
            t.sample(0.f, start);
            t.sample(clip->length, end);
            EXPECT_LT(glm::distance(start.position, end.position), 1e-5f) << clip->name << " " << t.target;
            EXPECT_LT(degreesOf(glm::inverse(start.rotation) * end.rotation), 0.01f)
                << clip->name << " " << t.target;
        }
    }
    // The stride moves every bone.
    EXPECT_EQ(makeRunClip()->tracks.size(), size_t(kHumanoidBoneCount));
    EXPECT_TRUE(makeCameraGoClip()->track("")) << "the camera clips move the animator's own node";
}

}  // namespace
}  // namespace bw::test
