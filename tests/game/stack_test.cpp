// The brick stack and bridge building that both runner classes share, checked
// on both of them wherever the computer runner is meant to differ.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "game/runner_bed.h"
#include "runners/brick_stack.h"
#include "runners/thrown_bricks.h"

namespace bw::test {
namespace {

constexpr float kAdd = 0.2f;  // addValue of the fixture runners

class Stack : public RunnerBed, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override { openBed(GetParam()); }
};

std::string kindParamName(const ::testing::TestParamInfo<Kind>& info) {
    return kindName(info.param);
}

TEST_P(Stack, EachBrickGoesOnAddValueAboveTheTopWithTheBaseOrientation) {
    runner().rotateYaw(90);  // the stack turns with the runner; bricks take its orientation
    give(1);
    ASSERT_EQ(base().childCount(), 1);
    Node& first = *base().child(0);
    EXPECT_TRUE(Near(first.worldPosition(), base().worldPosition() + Vec3(0, kAdd, 0)));
    EXPECT_EQ(stackTop(), &first);

    give(1);
    ASSERT_EQ(base().childCount(), 2);
    Node& second = *base().child(1);
    EXPECT_TRUE(Near(second.worldPosition(), first.worldPosition() + Vec3(0, kAdd, 0)));
    EXPECT_EQ(stackTop(), &second);
    for (Node* b : {&first, &second})
        EXPECT_LT(glm::length(b->worldRotation() - base().worldRotation()), 1e-5f);

    EXPECT_EQ(plays("collect"), isPlayer() ? 2 : 0);
}

TEST_P(Stack, LayingTheOnlyBrickLeavesTheTopOnTheBase) {
    give(1);
    overGap();
    frames(1);
    ASSERT_EQ(base().childCount(), 0) << "the brick was not laid";
    EXPECT_EQ(stackTop(), &base());
    // Collected before any hop: it goes onto the base, not onto the laid brick.
    give(1);
    ASSERT_EQ(base().childCount(), 1);
    EXPECT_TRUE(Near(base().child(0)->worldPosition(), base().worldPosition() + Vec3(0, kAdd, 0)));
}

TEST_P(Stack, GapFramesCloserThanTheLayLockLayOneStep) {
    give(4);
    overGap();
    frames(1);
    EXPECT_EQ(base().childCount(), 3);
    frames(1);  // 1/60 s later: still locked
    EXPECT_EQ(base().childCount(), 3);

    std::vector<double> layTimes;
    int before = base().childCount();
    for (int f = 0; f < 30 && base().childCount() > 0; ++f) {
        frames(1);
        int lost = before - base().childCount();
        EXPECT_LE(lost, 1) << "two steps in one frame";
        if (lost == 1) layTimes.push_back(now());
        before = base().childCount();
    }
    EXPECT_EQ(base().childCount(), 0);
    ASSERT_EQ(layTimes.size(), 3u);
    for (size_t i = 1; i < layTimes.size(); ++i) EXPECT_GE(layTimes[i] - layTimes[i - 1], 0.03 - 1e-6);
}

TEST_P(Stack, BridgeStepsAlternateBetweenTheTwoPointsFromTheTop) {
    give(3);
    std::vector<Ref<Node>> topFirst = {base().child(2), base().child(1), base().child(0)};
    overGap();
    int laid = 0;
    for (int f = 0; f < 30 && laid < 3; ++f) {
        frames(1);
        if (base().childCount() != 3 - laid - 1) continue;
        Node& brick = *topFirst[size_t(laid)];
        const char* point = laid % 2 == 0 ? "Bridge0" : "Bridge1";
        EXPECT_EQ(brick.parent(), nullptr) << "laid brick " << laid << " still hangs from the runner";
        EXPECT_TRUE(Near(brick.worldPosition(), at(path(point)).worldPosition())) << "step " << laid;
        EXPECT_EQ(with([](auto& r) { return r.stack.laidBrick.get(); }), &brick);
        EXPECT_TRUE(Near(at(path("Puff")).worldPosition(), runner().worldPosition()));
        ++laid;
    }
    EXPECT_EQ(laid, 3);
    EXPECT_EQ(with([](auto& r) { return r.stack.bridgeIndex; }), 1);
    EXPECT_EQ(puffs(), 3);
    EXPECT_EQ(plays("brick"), isPlayer() ? 3 : 0);
}

TEST_P(Stack, EmptyStackOverAGapHopsOnceAndThenOnlyFalls) {
    overGap();
    frames(1, 0.01f);  // no physics step in this frame: the hop is the only push
    EXPECT_TRUE(falling());
    EXPECT_TRUE(character().getBool("InJump"));
    EXPECT_TRUE(body().useGravity);
    EXPECT_NEAR(body().velocity().y, 5.f, 1e-4f);
    EXPECT_EQ(stackTop(), &base());
    EXPECT_EQ(plays("jump"), isPlayer() ? 1 : 0);
    if (isPlayer()) {
        EXPECT_FALSE(comp<PlayerScript>("Player").stairsEnded) << "a hop before the finish line ends nothing";
    }

    const int steps = 5;
    step(steps);
    EXPECT_NEAR(body().velocity().y, 5.f - 9.81f * 0.02f * steps, 1e-3f) << "pushed again while falling";
    EXPECT_EQ(plays("jump"), isPlayer() ? 1 : 0);
    EXPECT_TRUE(character().getBool("InJump"));
}

TEST_P(Stack, LandingEndsTheHop) {
    overLowFloor(0.f);
    frames(1);
    ASSERT_TRUE(falling());
    // Poses a landing must clear, whatever set them.
    character().setBool("HasPlanks", true);
    character().setFloat("LastDropDelay", 0.3f);
    for (int f = 0; f < 200 && falling(); ++f) step();
    ASSERT_FALSE(falling()) << "never landed";
    EXPECT_FALSE(character().getBool("InJump"));
    EXPECT_FALSE(character().getBool("HasPlanks"));
    EXPECT_EQ(character().getFloat("LastDropDelay"), 0.f);
    EXPECT_EQ(body().useGravity, !isPlayer()) << "the computer runner keeps gravity on ground";
}

// A thrown brick fades out once it has kept still for a moment, and is then
// switched off: out of the physics world and the drawing; one that sinks
// under the water goes at once. Each fades on its own copy of the material,
// so the runner's other bricks keep their colour.
TEST_P(Stack, AThrownBrickFadesOutAndLeavesOnceItHasRested) {
    constexpr int kBricks = 6;
    give(kBricks);
    frames(15);
    with([](auto& r) { bricks::scatter(r.stack); });
    struct Seen {
        Node* brick;
        float still = 0, stillAtFade = -1;
        int fadeFrom = -1, offAt = -1;
        float lastAlpha = 1;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < kBricks; ++i) seen.push_back({base().child(i)});
    const float dt = 1.f / 60.f;
    for (int f = 0; f < 60 * 10; ++f) {
        frames(1);
        for (Seen& s : seen) {
            if (s.offAt >= 0) continue;
            if (!s.brick->activeSelf()) {
                s.offAt = f;
                EXPECT_TRUE(s.fadeFrom >= 0 || s.brick->worldPosition().y < ThrownBricks::kOutOfSightY)
                    << "left in sight without fading";
                continue;
            }
            const float alpha =
                s.brick->findChild("Look")->getComponent<MeshRenderer>()->renderMaterial()->color().a;
            if (alpha < 1.f && s.fadeFrom < 0) s.fadeFrom = f, s.stillAtFade = s.still;
            EXPECT_LE(alpha, s.lastAlpha) << "brick came back in frame " << f;
            s.lastAlpha = alpha;
            const auto* b = s.brick->getComponent<Rigidbody>();
            const bool still = b->isSleeping() || glm::length(b->velocity()) < ThrownBricks::kRestSpeed;
            s.still = still ? s.still + dt : 0.f;
        }
    }
    int faded = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        ASSERT_GE(s.offAt, 0) << "brick " << i << " never left, still for " << s.still << " s";
        if (s.fadeFrom < 0) continue;  // sank out of sight
        ++faded;
        EXPECT_GE(s.stillAtFade, ThrownBricks::kRestBeforeFade - 2 * dt)
            << "brick " << i << " faded unrested";
        EXPECT_NEAR(float(s.offAt - s.fadeFrom) * dt, ThrownBricks::kFadeSeconds, 3 * dt) << "brick " << i;
    }
    EXPECT_GT(faded, 0) << "every brick sank: the bed tests no landing";
    with([](auto& r) {
        ASSERT_TRUE(r.stack.look.material);
        EXPECT_EQ(r.stack.look.material->color().a, 1.f) << "the runner's own material faded";
    });
}

INSTANTIATE_TEST_SUITE_P(Game, Stack, ::testing::Values(Kind::Player, Kind::Computer), kindParamName);

// --- Carrying pose by stack height ---

class StackHeight : public RunnerBed, public ::testing::WithParamInterface<std::tuple<Kind, int>> {
protected:
    void SetUp() override { openBed(std::get<0>(GetParam())); }
};

TEST_P(StackHeight, OnGroundTwoBricksOrMoreSetTheCarryingPose) {
    const int bricks = std::get<1>(GetParam());
    give(bricks);
    frames(1);
    const bool carrying = bricks >= 2;
    EXPECT_EQ(character().getBool("HasPlanks"), carrying);
    EXPECT_EQ(character().getFloat("LastDropDelay"), carrying ? 0.3f : 0.f);
}

INSTANTIATE_TEST_SUITE_P(Game, StackHeight,
                         ::testing::Combine(::testing::Values(Kind::Player, Kind::Computer),
                                            ::testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                             return std::string(kindName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "Bricks";
                         });

// --- Reach of the ground probe ---

struct Reach {
    const char* name;
    float below;  // distance from the probe point down to the floor
    bool ground;
};

void PrintTo(const Reach& r, std::ostream* os) {
    *os << r.name;
}

class ProbeReach : public RunnerBed, public ::testing::WithParamInterface<std::tuple<Kind, Reach>> {
protected:
    void SetUp() override { openBed(std::get<0>(GetParam())); }
};

TEST_P(ProbeReach, GroundFurtherThanOneUnitIsAGap) {
    const Reach& r = std::get<1>(GetParam());
    const float probeHeight = at(path("RayPos")).localPosition().y;
    overLowFloor(-3.f + r.below - probeHeight);
    frames(1, 0.01f);  // no physics step: the runner is probed exactly where it was put
    EXPECT_EQ(falling(), !r.ground) << "with the floor " << r.below << " below the probe";
}

INSTANTIATE_TEST_SUITE_P(
    Game, ProbeReach,
    ::testing::Combine(::testing::Values(Kind::Player, Kind::Computer),
                       ::testing::Values(Reach{"Half", 0.5f, true}, Reach{"JustWithin", 0.99f, true},
                                         Reach{"JustBeyond", 1.01f, false}, Reach{"Far", 2.f, false})),
    [](const auto& info) {
        return std::string(kindName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// --- The fire effect on long bridges ---

class GameFireStreak : public RunnerBed {
protected:
    /// Lays `n` steps over the gap in frames of `dt` and returns the fire
    /// count seen after each step.
    std::vector<int> lay(int n, float dt) {
        overGap();
        std::vector<int> seen;
        int left = base().childCount();
        bool sample = false;
        for (int f = 0; f < 20 * n && int(seen.size()) < n; ++f) {
            frames(1, dt);
            // The effect emits by the frame after its step at the latest, and
            // the lay lock keeps that frame free of another step.
            if (sample) seen.push_back(fires());
            sample = base().childCount() < left;
            left = base().childCount();
        }
        return seen;
    }
};

TEST_F(GameFireStreak, PlayerSixthStepPlaysFireAndTheNextWithinATenthDoesNot) {
    openBed(Kind::Player);
    give(10);
    // Frames of 0.04 s: a step every other frame, 0.08 s apart.
    std::vector<int> fireAfterStep = lay(10, 0.04f);
    EXPECT_EQ(fireAfterStep, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 2, 2, 3}));
}

struct StreakCase {
    Kind kind;
    int fires;  // after three steps, a ground frame, three more steps
};

void PrintTo(const StreakCase& c, std::ostream* os) {
    *os << kindName(c.kind);
}

class FireStreakAcrossGround : public GameFireStreak, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(FireStreakAcrossGround, GroundRestartsTheCountForThePlayerOnly) {
    openBed(GetParam().kind);
    give(6);
    lay(3, 0.04f);
    onGround();
    frames(2, 0.04f);
    lay(3, 0.04f);
    EXPECT_EQ(base().childCount(), 0);
    EXPECT_EQ(fires(), GetParam().fires);
}

INSTANTIATE_TEST_SUITE_P(Game, FireStreakAcrossGround,
                         ::testing::Values(StreakCase{Kind::Player, 0}, StreakCase{Kind::Computer, 1}),
                         [](const auto& info) { return std::string(kindName(info.param.kind)); });

// A bridge run as the race runs it: the runner moves a quarter unit a frame
// over the gap, so between steps the probe finds the brick just laid.
TEST_F(GameFireStreak, PlayerStreakRunsOnOverItsOwnBridge) {
    openBed(Kind::Player);
    give(12);
    float z = 4.f;
    for (int f = 0; f < 60 && base().childCount() > 0; ++f) {
        place(root(), Vec3(laneX(), 0.f, z));
        frames(1, 1.f / 60.f);
        z += 0.25f;
    }
    EXPECT_EQ(base().childCount(), 0) << "the bridge never used up the stack";
    EXPECT_GE(fires(), 1) << "the laid bricks restarted the streak at every step";
}

// --- Staying on the ground ---

struct LiftCase {
    const char* name;
    float y;   // where the runner is put over the ground
    float vy;  // the vertical speed it has there
};

class PlayerLift : public RunnerBed, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(PlayerLift, OnGroundNoLiftIsLeftAndTheRunnerSinksBack) {
    openBed(Kind::Player);
    place(root(), Vec3(laneX(), GetParam().y, 0.f));
    body().setVelocity(Vec3(0.f, GetParam().vy, 0.f));
    float highest = -1e9f;
    for (int f = 0; f < 60; ++f) {
        frames(1, 1.f / 60.f);
        highest = std::max(highest, runner().worldPosition().y);
    }
    EXPECT_FALSE(body().useGravity);
    // The finish steps' triggers are 0.4 high; a runner must pass through them.
    EXPECT_LT(runner().worldPosition().y, 0.12f);
    EXPECT_LT(highest, GetParam().y + 0.1f) << "the lift carried it upward";
    EXPECT_LE(body().velocity().y, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Game, PlayerLift,
                         ::testing::Values(LiftCase{"HalfwayUpAHop", 0.f, 3.f},
                                           LiftCase{"RaisedAndStill", 0.4f, 0.f},
                                           LiftCase{"RaisedAndRising", 0.3f, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Speed after bridging ---

struct BoostCase {
    Kind kind;
    std::vector<float> groundSpeeds;  // frame by frame once back on ground, frames of 0.25 s
};

void PrintTo(const BoostCase& c, std::ostream* os) {
    *os << kindName(c.kind);
}

class Boost : public RunnerBed, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(Boost, BridgingHoldsFifteenForTheBoostThenSettlesTowardTen) {
    openBed(GetParam().kind);
    give(2);
    overGap();
    for (int f = 0; f < 6 && base().childCount() > 0; ++f) frames(1, 0.25f);
    ASSERT_EQ(base().childCount(), 0);
    EXPECT_EQ(speed(), 15.f);
    onGround();
    std::vector<float> seen;
    for (size_t f = 0; f < GetParam().groundSpeeds.size(); ++f) {
        frames(1, 0.25f);
        seen.push_back(speed());
    }
    EXPECT_EQ(seen, GetParam().groundSpeeds);
}

INSTANTIATE_TEST_SUITE_P(Game, Boost,
                         ::testing::Values(
                             // Every step sets the player's boost to 2 s, spent only on ground frames;
                             // then one frame-time's share of the way to 10 per frame.
                             BoostCase{Kind::Player, {15, 15, 15, 15, 15, 15, 15, 15, 13.75f, 12.8125f}},
                             // The computer runner's boost is the frame time of its two steps; then
                             // four frame-times' share, which with 0.25 s frames is all of it.
                             BoostCase{Kind::Computer, {15, 15, 10, 10}}),
                         [](const auto& info) { return std::string(kindName(info.param.kind)); });

}  // namespace
}  // namespace bw::test
