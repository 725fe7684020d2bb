// Field bricks: taken by a touch, hidden for two seconds, then back.
#include "game/runner_bed.h"

namespace bw::test {
namespace {

class GameBrickField : public RunnerBed {
protected:
    void SetUp() override { openBed(Kind::Player); }
    Node& field() { return *comp<PlatformSpawner>("Field/Spawner").spawnedBrick; }
    Vec3 spot() { return at("Field/Spawner").worldPosition(); }
};

TEST_F(GameBrickField, EachSpawnerMakesItsBrickUnderItselfAtStart) {
    Node& spawner = at("Field/Spawner");
    Node& made = field();
    EXPECT_EQ(made.parent(), &spawner);
    EXPECT_TRUE(Near(made.worldPosition(), spawner.worldPosition()));
    ASSERT_EQ(made.childCount(), 1);
    EXPECT_EQ(made.child(0)->tag(), "brick");
    EXPECT_TRUE(made.activeInHierarchy());
}

TEST_F(GameBrickField, ATouchedBrickIsGoneForTwoSecondsAndCannotBeTakenMeanwhile) {
    // The runner stays inside the brick's volume all along.
    place("Player", spot());
    double taken = -1;
    for (int f = 0; f < 10 && taken < 0; ++f) {
        frames(1);
        if (base().childCount() == 1) taken = now();
    }
    ASSERT_GE(taken, 0) << "the brick was never collected";
    EXPECT_FALSE(field().activeSelf());

    // Hidden until two seconds after the touch: standing in it collects nothing.
    while (now() + 1e-6 < taken + 2.0) {
        EXPECT_FALSE(field().activeSelf()) << "back early, at " << now() - taken << " s";
        EXPECT_EQ(base().childCount(), 1) << "collected while hidden";
        frames(1);
    }
    EXPECT_TRUE(field().activeSelf()) << "not back at " << now() - taken << " s";

    // Back means collectable: the runner still standing there takes it again.
    frames(3);
    EXPECT_EQ(base().childCount(), 2);
    EXPECT_FALSE(field().activeSelf());
}

TEST_F(GameBrickField, TwoRespawnsStartedTogetherShowTheBrickOnceAfterTwoSeconds) {
    // Both runners' contacts at the same moment start two routines on one spawner.
    const double t = now();
    comp<PlayerScript>("Player").onTriggerEnter(fieldBrick("Field/Spawner"));
    comp<aiScript>("Ai").onTriggerEnter(fieldBrick("Field/Spawner"));
    EXPECT_EQ(at("Player/Stack").childCount(), 1);
    EXPECT_EQ(at("Ai/Stack").childCount(), 1);
    EXPECT_FALSE(field().activeSelf());
    while (now() + 1e-6 < t + 2.0) {
        frames(1);
        if (now() + 1e-6 < t + 2.0) {
            EXPECT_FALSE(field().activeSelf()) << "back early";
        }
    }
    EXPECT_TRUE(field().activeSelf());
    frames(60);  // the second routine ends too and leaves it shown
    EXPECT_TRUE(field().activeSelf());
    EXPECT_EQ(world().scheduler().liveRoutines(), 0);
}

// The first runner's contact hides the brick; the second contact of the same
// step still counts, so both runners get a brick.
TEST_F(GameBrickField, ABrickGrowsBackInToItsFullSizeAndATakenOneComesBackWhole) {
    const double t = now();
    comp<aiScript>("Ai").onTriggerEnter(fieldBrick("Field/Spawner"));
    while (!field().activeSelf() && now() < t + 3.0) frames(1, 0.02f);
    ASSERT_TRUE(field().activeSelf());
    const float first = field().localScale().x;
    EXPECT_LT(first, 0.5f) << "popped back at full size";
    frames(5, 0.02f);
    EXPECT_GT(field().localScale().x, first) << "not growing";
    // Taken again while growing: hidden at once, and back later at full size.
    comp<aiScript>("Ai").onTriggerEnter(fieldBrick("Field/Spawner"));
    EXPECT_FALSE(field().activeSelf());
    frames(150, 0.02f);
    EXPECT_TRUE(field().activeSelf());
    EXPECT_EQ(field().localScale(), Vec3(1.f));
}

TEST_F(GameBrickField, TwoRunnersReachingOneBrickInOneStepBothCollect) {
    place("Player", spot());
    place("Ai", spot() + Vec3(0.1f, 0.f, 0.f));
    step();
    EXPECT_EQ(at("Player/Stack").childCount(), 1);
    EXPECT_EQ(at("Ai/Stack").childCount(), 1);
}

}  // namespace
}  // namespace bw::test
