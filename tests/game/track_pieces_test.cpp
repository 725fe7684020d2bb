// The track's pieces, on both runner kinds: what each does to a runner that
// touches it. Each piece is made on a bare node and told of the contact
// directly, as the physics would tell it.
#include <vector>

#include "game/runner_bed.h"
#include "levels/bonus_brick.h"
#include "levels/platform_mover.h"
#include "levels/side_push.h"
#include "levels/speed_pad.h"

namespace bw::test {
namespace {

// Checks how speed pads, bonus bricks and side pushes change a runner, and where a moving platform
// stands at given times. The contact tests run once per runner kind: the bed is opened for that
// kind before the test body, a piece is created and configured, and its trigger handler is called
// by hand with the runner's collider. Frames are then stepped only where an effect has to run out
// or come back. The platform tests open their own bed with a player and ask for a position at a
// time, so no full period has to be played.
class TrackPiece : public RunnerBed, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override { openBed(GetParam()); }

    Collider& hit() { return *at(path("Hit")).getComponent<BoxCollider>(); }

    template <class T>
    T& piece(const char* name) {
        return world().createNode(name).addComponent<T>();
    }

    /// Speeds over frames of 0.25 s on ground.
    std::vector<float> groundSpeeds(int n) {
        // Each sample is taken after its frame, so entry 0 is the speed 0.25 s after the call, and
        // n entries cover n * 0.25 s.
        std::vector<float> seen;
        for (int f = 0; f < n; ++f) {
            frames(1, 0.25f);
            seen.push_back(speed());
        }
        return seen;
    }
};

std::string kindParamName(const ::testing::TestParamInfo<Kind>& info) {
    return kindName(info.param);
}

TEST_P(TrackPiece, ASpeedPadGivesTopSpeedForItsSecondsOnGroundThenTheRunnerSettles) {
    onGround();
    // Starting at 10 makes the 15 below the pad's doing.
    with([](auto& r) { r.stack.speed = 10.f; });  // running, no boost
    auto& pad = piece<SpeedPad>("Pad");
    pad.seconds = 1.f;
    pad.onTriggerEnter(hit());
    EXPECT_EQ(speed(), 15.f) << "at once, not from the next frame";
    // Four frames of 0.25 s use up the pad's 1 s exactly, as these values have no rounding in
    // binary; the fifth sample is the first without boost.
    const std::vector<float> seen = groundSpeeds(5);
    EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 4), std::vector<float>(4, 15.f));
    EXPECT_LT(seen[4], 15.f) << "the boost ends after its seconds";
}

TEST_P(TrackPiece, ASpeedPadNeverCutsALongerBoostShort) {
    // With 3 s left and a pad worth 1 s, the time must stay 3: neither cut to 1 nor added up to 4.
    with([](auto& r) { r.stack.boostTime = 3.f; });
    auto& pad = piece<SpeedPad>("Pad");
    pad.seconds = 1.f;
    pad.onTriggerEnter(hit());
    EXPECT_EQ(with([](auto& r) { return r.stack.boostTime; }), 3.f);
}

TEST_P(TrackPiece, PiecesIgnoreWhatIsNoRunner) {
    // The speed is compared with itself from before the contact, so the check holds whatever speed
    // the runner kind starts at.
    const float before = speed();
    piece<SpeedPad>("Pad").onTriggerEnter(fieldBrick("Field/Spawner"));
    EXPECT_EQ(speed(), before);
    auto& bonus = piece<BonusBrick>("Bonus");
    Node& brick = world().createNode("Brick");
    brick.setParent(&bonus.node(), false);
    brick.addComponent<BoxCollider>().isTrigger = true;
    bonus.onTriggerEnter(fieldBrick("Field/Spawner"));
    EXPECT_EQ(base().childCount(), 0);
    EXPECT_TRUE(brick.activeSelf()) << "still there for a runner";
}

TEST_P(TrackPiece, ABonusBrickGivesItsWorthAtOnceThenHidesUntilItsRespawn) {
    auto& bonus = piece<BonusBrick>("Bonus");
    bonus.worth = 5;
    bonus.respawn = 1.f;
    Node& brick = world().createNode("Brick");
    brick.setParent(&bonus.node(), false);
    brick.addComponent<BoxCollider>().isTrigger = true;
    give(1);
    bonus.onTriggerEnter(hit());
    EXPECT_EQ(base().childCount(), 6) << "one brick from the field, five from the bonus";
    EXPECT_EQ(stackTop(), base().child(5));
    EXPECT_FALSE(brick.activeSelf());
    // Told of a second contact before it is back (another runner in the same
    // step, say): nothing more to take.
    bonus.onTriggerEnter(hit());
    EXPECT_EQ(base().childCount(), 6);
    // 0.75 s of the 1 s respawn has passed here; the two frames after the next check bring it to
    // 1.25 s.
    frames(3, 0.25f);
    EXPECT_FALSE(brick.activeSelf()) << "hidden for its respawn time";
    frames(2, 0.25f);
    EXPECT_TRUE(brick.activeSelf());
    bonus.onTriggerEnter(hit());
    // The returned brick pays its full worth again: 6 + 5 = 11.
    EXPECT_EQ(base().childCount(), 11);
}

TEST_P(TrackPiece, ASidePushKicksThePlayerSidewaysAndLetsComputerRunnersPass) {
    onGround();
    step();
    auto& push = piece<SidePush>("Push");
    push.push = -20.f;
    push.onTriggerEnter(hit());
    const Vec3 v = body().velocity();
    // The same contact has opposite expectations for the two kinds, so the test branches on the
    // kind it was given.
    if (isPlayer()) {
        EXPECT_NEAR(v.x, -20.f / body().mass, 1e-4f) << "an impulse: velocity += push / mass";
    } else {
        EXPECT_NEAR(v.x, 0.f, 1e-3f) << "a computer runner keeps to its path";
    }
}

INSTANTIATE_TEST_SUITE_P(Game, TrackPiece, ::testing::Values(Kind::Player, Kind::Computer), kindParamName);

struct MoverCase {
    double share;  // of the period
    float out;     // share of the travel reached
};

class Mover : public RunnerBed, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(Mover, GoesOutByItsTravelAndBackOncePerPeriodEasingAtTheEnds) {
    openBed(Kind::Player);
    Node& n = world().createNode("Island");
    n.setWorldPosition(Vec3(1, 0, 2));
    auto& mover = n.addComponent<PlatformMover>();
    mover.travel = Vec3(3, 0, 0);
    mover.period = 4.f;
    frames(1);  // started: its origin is where it stood
    // For a share of 0.25 the time is 1 s and half the travel is reached: x = 1 + 3 * 0.5 = 2.5,
    // with y and z unchanged.
    const Vec3 at = mover.positionAt(GetParam().share * 4.0);
    EXPECT_TRUE(Near(at, Vec3(1 + 3 * GetParam().out, 0, 2), 1e-4f));
}

// The share of 1.5 lies in the second period and must match 0.5, which shows that the motion
// repeats.
INSTANTIATE_TEST_SUITE_P(Game, Mover,
                         ::testing::Values(MoverCase{0, 0}, MoverCase{0.25, 0.5f}, MoverCase{0.5, 1},
                                           MoverCase{0.75, 0.5f}, MoverCase{1, 0}, MoverCase{1.5, 1}));

}  // namespace
}  // namespace bw::test
