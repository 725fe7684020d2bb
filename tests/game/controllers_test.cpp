// The game's controllers as the runners and the camera drive them: the
// runner's states follow its parameters through a race, and the camera moves
// from its start view into the race view on "Go".
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "anim/anim_bed.h"
#include "levels/camera_rig.h"
#include "runners/clips.h"
#include "runners/humanoid.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

// Drives the runner's and the camera's animator controllers by their parameters and triggers, and
// checks the state reached and the pose that results. Time moves only through advanceAnimators,
// mostly by way of play(), in fixed steps of kFrame, so a test writes parameters first and then
// plays long enough for the change to settle. The later tests read the posed nodes themselves:
// thigh rotations for the stride, and the camera's place relative to its rig for the move into the
// race view.
constexpr float kFrame = 1.f / 60.f;

class GameControllers : public EngineFixture {
protected:
    /// Runs the animation pass for `seconds` of 1/60 s frames.
    void play(float seconds) {
        // Rounding matters because the float division can land just under a whole number; cutting
        // it off would then lose a frame. Half a second gives 30 steps, 1.1 s gives 66.
        for (long i = std::lround(seconds / kFrame); i > 0; --i) advanceAnimators(world(), kFrame);
    }
};

TEST_F(GameControllers, RunnerStatesFollowTheRace) {
    CharacterRig rig = makeCharacterRig(*engine);
    Animator& a = rig.anim;
    struct Step {
        const char* what;
        std::function<void(Animator&)> write;
        const char* state;
    };
    // The steps share one animator and build on each other: a parameter keeps its value until a
    // later step writes it. RunningSpeed is therefore still 10 at the fall-out, and InJump is
    // still true when the celebration starts. Inserting or reordering a step changes the start
    // conditions of those after it.
    const Step race[] = {
        {"before the start", [](Animator&) {}, "Ready"},
        {"the race starts", [](Animator& x) { x.setFloat("RunningSpeed", 10); }, "Run"},
        {"two bricks on the back", [](Animator& x) { x.setBool("HasPlanks", true); }, "Carry"},
        {"the hop off an empty stack", [](Animator& x) { x.setBool("InJump", true); }, "Jump"},
        {"landing",
         [](Animator& x) {
             x.setBool("InJump", false);
             x.setBool("HasPlanks", false);
         },
         "Run"},
        {"the hop", [](Animator& x) { x.setBool("InJump", true); }, "Jump"},
        {"landing with bricks",
         [](Animator& x) {
             x.setBool("InJump", false);
             x.setBool("HasPlanks", true);
         },
         "Carry"},
        {"the bricks are gone", [](Animator& x) { x.setBool("HasPlanks", false); }, "Run"},
        {"stopped", [](Animator& x) { x.setFloat("RunningSpeed", 0); }, "Ready"},
        {"running again", [](Animator& x) { x.setFloat("RunningSpeed", 10); }, "Run"},
        {"the fall-out", [](Animator& x) { x.setTrigger("idle"); }, "Idle"},
        {"Idle holds although RunningSpeed is still 10", [](Animator&) {}, "Idle"},
        {"a hop after the fall-out", [](Animator& x) { x.setBool("InJump", true); }, "Idle"},
        {"the celebration", [](Animator& x) { x.setTrigger("Win"); }, "Win"},
        {"nothing leaves the celebration but a trigger", [](Animator& x) { x.setBool("InJump", false); },
         "Win"},
    };
    for (const Step& s : race) {
        s.write(a);
        // Half a second has to outlast the longest transition used here, as the checks below
        // demand that none is still running.
        play(0.5f);
        EXPECT_EQ(a.currentState(), s.state) << s.what;
        EXPECT_FALSE(a.inTransition()) << s.what;
        // A trigger has to be used up by the transition it causes; one left set could fire again
        // in a later step.
        EXPECT_FALSE(a.isTriggerSet("idle")) << s.what;
        EXPECT_FALSE(a.isTriggerSet("Win")) << s.what;
    }
    EXPECT_EQ(warningCount(log()), 0) << "every clip finds its bones, every condition its parameter";
}

TEST_F(GameControllers, ATriggerEndsTheRaceFromAnyState) {
    struct Case {
        const char* trigger;
        std::function<void(Animator&)> before;
        const char* state;
    };
    // The parameters written beforehand stay set, so the trigger has to win over conditions that
    // would otherwise hold the runner in Run, Carry or Jump. The last case fires from the
    // controller's starting state.
    const Case cases[] = {
        {"idle", [](Animator& x) { x.setFloat("RunningSpeed", 10); }, "Idle"},
        {"idle",
         [](Animator& x) {
             x.setFloat("RunningSpeed", 10);
             x.setBool("InJump", true);
         },
         "Idle"},
        {"Win",
         [](Animator& x) {
             x.setFloat("RunningSpeed", 10);
             x.setBool("HasPlanks", true);
         },
         "Win"},
        {"Win",
         [](Animator& x) {
             x.setFloat("RunningSpeed", 10);
             x.setBool("InJump", true);
         },
         "Win"},
        {"Win", [](Animator&) {}, "Win"},
    };
    for (const Case& c : cases) {
        CharacterRig rig = makeCharacterRig(*engine);
        c.before(rig.anim);
        play(0.5f);
        const std::string was = rig.anim.currentState();
        rig.anim.setTrigger(c.trigger);
        // A single frame must be enough for currentState to name the new state and for the trigger
        // to be consumed; no time is allowed for a blend to finish.
        advanceAnimators(world(), kFrame);
        EXPECT_EQ(rig.anim.currentState(), c.state) << c.trigger << " from " << was;
        EXPECT_FALSE(rig.anim.isTriggerSet(c.trigger));
        // advanceAnimators works on the whole world, so the old character is removed, and a frame
        // run, before the next case builds its own.
        world().destroy(rig.character);
        frames(1);
    }
}

TEST_F(GameControllers, RunningPosesTheBonesAndStrideSpeedFollowsRunningSpeed) {
    CharacterRig rig = makeCharacterRig(*engine, 3);
    Node* leftThigh = rig.armature.findPath(humanoidPath(kUpperLegL));
    Node* rightThigh = rig.armature.findPath(humanoidPath(kUpperLegR));
    ASSERT_TRUE(leftThigh && rightThigh);
    rig.anim.setFloat("RunningSpeed", 10);
    play(1.1f);  // off the stride's start, so no frame lands on a crossing
    ASSERT_EQ(rig.anim.currentState(), "Run");
    // The legs swing in opposition: one thigh's foot ahead (+z) while the other's is behind.
    const Vec3 down{0.f, -1.f, 0.f};
    float lastAhead = 0;
    int crossings = 0;
    for (int i = 0; i < 60; ++i) {
        advanceAnimators(world(), kFrame);
        // Turning the straight-down vector by the thigh's rotation gives the leg's direction; its
        // z is positive when the foot is ahead of the hip and negative when it is behind.
        const float left = (leftThigh->localRotation() * down).z,
                    right = (rightThigh->localRotation() * down).z;
        // Opposite signs give a negative product. The small allowance covers frames where both
        // legs are close to vertical and the product is near zero.
        EXPECT_LT(left * right, 1e-3f) << "frame " << i;
        // Counts the sign changes of the left leg. Frame 0 is left out because lastAhead does not
        // yet hold a real sample.
        crossings += (left > 0) != (lastAhead > 0) && i > 0;
        lastAhead = left;
    }
    // 0.5 s per stride at RunningSpeed 10: two strides, four times a leg passes the other, in one second.
    EXPECT_EQ(crossings, 4);
    const float before = rig.anim.stateTime();
    rig.anim.setFloat("RunningSpeed", 15);
    play(1.f);
    // One second at RunningSpeed 15 advances the state by 15 / 10 = 1.5 s. That is three strides
    // of 0.5 s, so this also relies on stateTime counting on instead of wrapping at the end of the
    // clip.
    EXPECT_NEAR(rig.anim.stateTime() - before, 1.5f, 1e-4f);
    EXPECT_EQ(rig.skin.node().localRotation(), Quat(1, 0, 0, 0)) << "only the bones move";
}

TEST_F(GameControllers, AnArmatureBuiltAfterTheFirstStepIsPickedUp) {
    registerAnimationAssets(engine->assets());
    registerCharacters(engine->assets());
    Node& character = world().createNode("Character");
    // The animator exists and plays before the armature has any bones, so its first attempt to
    // find them has to fail.
    Animator& a = character.addComponent<Animator>();
    a.setController(engine->assets().get<AnimatorController>(kRunnerController));
    Node& armature = addChild(character, "Armature");
    auto& skin = addChild(character, "Skin").addComponent<SkinnedMeshRenderer>();
    a.setFloat("RunningSpeed", 10);
    play(0.2f);
    // Twelve frames have run without bones, so a warning on each frame would give 12 here.
    EXPECT_EQ(warningCount(log()), 1) << "the missing bones are reported once";
    // Nothing tells the animator about the new nodes; it has to find them by itself in the frames
    // that follow. No mesh is set on the skin either, so buildArmature must manage without one.
    buildArmature(armature, skin);
    play(0.1f);
    EXPECT_NE(armature.findPath(humanoidPath(kLowerLegR))->localRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(warningCount(log()), 1);
}

TEST_F(GameControllers, CameraMovesFromTheStartViewIntoTheRaceViewOnGo) {
    registerAnimationAssets(engine->assets());
    // The player's camera as levels hold it: the rig high behind the runner, pitched down.
    Node& runner = world().createNode("Player");
    const Vec3 rigAt{kCameraRigPosition[0], kCameraRigPosition[1], kCameraRigPosition[2]};
    Node& rig = addChild(runner, "CameraRig", rigAt);
    rig.setLocalRotation(eulerDegrees({kCameraRigPitch, 0.f, 0.f}));
    Node& camera = addChild(rig, "Camera");
    Animator& a = camera.addComponent<Animator>();
    a.setController(engine->assets().get<AnimatorController>(kCameraController));
    const Vec3 runnerCentre = runner.worldPosition() + Vec3(0.f, 1.f, 0.f);
    // The angle in degrees between the camera's view direction and the line to a point 1 above the
    // runner's origin. It is a lambda because the camera moves between the calls.
    auto aimError = [&] {
        return glm::degrees(
            std::acos(glm::dot(camera.forward(), glm::normalize(runnerCentre - camera.worldPosition()))));
    };

    play(2.f);
    EXPECT_EQ(a.currentState(), "Start");
    // Taken relative to the runner, like rigAt, so that the two can be subtracted below to give
    // the full length of the move.
    const Vec3 startEye = camera.worldPosition() - runner.worldPosition();
    EXPECT_LT(glm::length(startEye), 7.f) << "the start view is close";
    EXPECT_LT(aimError(), 15.f) << "and looks at the runner";

    a.setTrigger("Go");
    play(0.7f);
    // The state already reads Race while the camera is still travelling, so the name alone does
    // not tell that the view has arrived.
    EXPECT_EQ(a.currentState(), "Race");
    EXPECT_FALSE(a.isTriggerSet("Go"));
    const float halfWay = glm::distance(camera.worldPosition(), rig.worldPosition());
    EXPECT_GT(halfWay, 0.5f) << "still on its way";
    // The distance left must also be at least 0.5 shorter than the whole way, so a camera that has
    // not set off fails as well.
    EXPECT_LT(halfWay, glm::length(startEye - rigAt) - 0.5f);
    play(1.f);
    EXPECT_LT(glm::distance(camera.worldPosition(), rig.worldPosition()), 1e-4f)
        << "the race view is the rig's own";
    // With the camera on the rig's position and its own rotation gone, the race view comes
    // entirely from the rig's placement and pitch.
    EXPECT_LT(degreesOf(camera.localRotation()), 0.01f);
    EXPECT_LT(aimError(), 15.f);
    a.setTrigger("Go");
    play(0.5f);
    EXPECT_EQ(a.currentState(), "Race") << "a second Go changes nothing";
}

}  // namespace
}  // namespace bw::test
