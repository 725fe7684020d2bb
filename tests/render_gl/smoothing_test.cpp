// Smooth motion without a physics hook: poses between the last two steps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/gl/pose_smoother.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

class Smoothing : public EngineFixture {
protected:
    Vec3 drawn(Node& n, bool frozen, float alpha) {
        return Vec3(smoother.correction(n, frozen, alpha) * glm::vec4(n.worldPosition(), 1.f));
    }
    PoseSmoother smoother;
};

/// Moves its node by a fixed distance every physics step, as a runner is moved.
class StepMover final : public Component {
public:
    static void describe(TypeBuilder<StepMover>& b) { b.name("StepMover"); }
    void fixedUpdate() override { node().setLocalPosition(node().localPosition() + Vec3(0, 0, 0.1f)); }
};

TEST_F(Smoothing, ABodyIsDrawnBetweenItsLastTwoSteps) {
    Node& n = world().createNode("Body");
    n.setLocalPosition({0, 0, 0});
    smoother.beginFrame(1);
    EXPECT_EQ(drawn(n, false, 0.5f), Vec3(0.f));  // first sight: at rest
    smoother.endFrame();

    n.setLocalPosition({0, 0, 1});  // one step moved it by 1
    smoother.beginFrame(1);
    const Vec3 half = drawn(n, false, 0.5f);
    EXPECT_NEAR(half.z, 0.5f, 1e-5f);
    smoother.endFrame();

    // A frame without a step draws further along the same two poses.
    smoother.beginFrame(0);
    EXPECT_NEAR(drawn(n, false, 0.9f).z, 0.9f, 1e-5f);
    smoother.endFrame();
}

TEST_F(Smoothing, TwoStepsInOneFrameKeepTheMotionEven) {
    Node& n = world().createNode("Body");
    smoother.beginFrame(1);
    drawn(n, false, 0.f);
    smoother.endFrame();
    n.setLocalPosition({0, 0, 2});  // two steps of 1 each
    smoother.beginFrame(2);
    EXPECT_NEAR(drawn(n, false, 0.5f).z, 1.5f, 1e-5f);
    smoother.endFrame();
}

TEST_F(Smoothing, TeleportsAndMovesByCodeAreDrawnWhereTheBodyIs) {
    Node& n = world().createNode("Body");
    smoother.beginFrame(1);
    drawn(n, false, 0.f);
    smoother.endFrame();
    n.setLocalPosition({0, 0, 50});  // respawned far away in a step
    smoother.beginFrame(1);
    EXPECT_NEAR(drawn(n, false, 0.3f).z, 50.f, 1e-4f);
    smoother.endFrame();
    n.setLocalPosition({0, 0, 51});  // moved by code between steps
    smoother.beginFrame(0);
    EXPECT_NEAR(drawn(n, false, 0.3f).z, 51.f, 1e-4f);
    smoother.endFrame();
}

TEST_F(Smoothing, AFrozenBodyKeepsTheRotationCodeGaveIt) {
    Node& n = world().createNode("Runner");
    smoother.beginFrame(1);
    drawn(n, true, 0.f);
    smoother.endFrame();
    n.setLocalPosition({0, 0, 1});
    n.rotateYaw(30.f);  // turned by the drag this frame
    smoother.beginFrame(1);
    const Mat4 c = smoother.correction(n, true, 0.5f);
    const Mat4 drawnMatrix = c * n.worldMatrix();
    const Vec3 forward = glm::normalize(Vec3(drawnMatrix[2]));
    EXPECT_NEAR(forward.x, n.forward().x, 1e-4f);
    EXPECT_NEAR(Vec3(drawnMatrix[3]).z, 0.5f, 1e-4f);
    smoother.endFrame();
}

// Displays of 30 to 144 frames a second over 60 ticks and 50 steps a second:
// the body is drawn moving the same distance every frame, though it moves
// only in steps.
TEST_F(Smoothing, MotionIsEvenAtDisplayRatesThatDoNotMatchTheSteps) {
    for (float hz : {30.f, 60.f, 120.f, 144.f}) {
        Node& n = world().createNode("Runner");
        n.addComponent<StepMover>();
        PoseSmoother s;
        int64_t stepsSeen = engine->physicsSteps();
        std::vector<float> drawnZ;
        for (int f = 0; f < 90; ++f) {
            engine->advance(1.0 / hz);
            const float alpha = engine->stepAlpha();
            s.beginFrame(int(engine->physicsSteps() - stepsSeen));
            stepsSeen = engine->physicsSteps();
            drawnZ.push_back(Vec3(s.correction(n, false, alpha) * glm::vec4(n.worldPosition(), 1.f)).z);
            s.endFrame();
        }
        const float perFrame = 0.1f / 0.02f / hz;  // 5 units a second
        for (size_t i = 10; i < drawnZ.size(); ++i)
            EXPECT_NEAR(drawnZ[i] - drawnZ[i - 1], perFrame, perFrame * 0.05f) << hz << " Hz, frame " << i;
        world().destroy(n);
        frames(1);
    }
}

TEST_F(Smoothing, ForgetsBodiesThatAreGone) {
    Node& n = world().createNode("Body");
    smoother.beginFrame(1);
    drawn(n, false, 0.f);
    smoother.endFrame();
    EXPECT_EQ(smoother.size(), 1u);
    smoother.beginFrame(1);
    smoother.endFrame();
    EXPECT_EQ(smoother.size(), 0u);
}

}  // namespace
}  // namespace bw::test
