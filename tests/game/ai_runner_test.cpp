// The computer runner (scene game_ai): waypoints A (0, 0, 2), B (2, 0, 4) and
// C (2, 0, 8) on a wide floor, a fall-out pit at x = 10 off its path, and one
// field brick at x = −8. Frames are one physics step each, so every frame is
// one move.
#include <vector>

#include "game/game_fixture.h"

namespace bw::test {
namespace {

// Drives the computer runner through its scene one physics step at a time and checks where it
// stands, which waypoints remain and what its animators and stack show. The front of the waypoint
// list is the current target, and the runner drops it on arrival, so the tests follow progress by
// watching that front change. Travel begins once a test calls start(). Distances are mostly
// measured on the floor plane, since physics moves the height.
class GameAi : public GameFixture {
protected:
    void SetUp() override {
        open("game_ai");
        step();
    }
    aiScript& ai() { return comp<aiScript>("Ai"); }
    Node& runner() { return at("Ai"); }
    Vec3 point(const char* name) { return at(std::string("PathA/") + name).worldPosition(); }
    /// The runner's position on the floor plane (its height follows the physics).
    static Vec2 flat(Vec3 p) { return Vec2(p.x, p.z); }
    // Sets the manager's flag directly, so the run begins with no press and no camera trigger.
    void start() { comp<GameManager>("Manager").startGame = true; }
};

TEST_F(GameAi, VisitsItsWaypointsInOrderThenReportsDoneEveryStep) {
    const std::vector<Node*> expected = {&at("PathA/A"), &at("PathA/B"), &at("PathA/C")};
    ASSERT_EQ(ai().waypoints.size(), 3u);
    start();
    std::vector<Node*> visited;
    for (int f = 0; f < 300 && !ai().waypoints.empty(); ++f) {
        // Read before the step, because the step that reaches this waypoint also takes it off the
        // list.
        Node* target = ai().waypoints.front().get();
        step();
        if (ai().waypoints.empty() || ai().waypoints.front().get() != target) {
            visited.push_back(target);
            EXPECT_LT(glm::distance(runner().worldPosition(), target->worldPosition()), 0.1f)
                << "dropped " << target->name() << " from afar";
        }
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(log().count("I am Done!"), 0);
    // The message comes once a step, not once in all: after step s the log holds exactly s of
    // them.
    for (int s = 1; s <= 5; ++s) {
        step();
        EXPECT_EQ(log().count("I am Done!"), s);
    }
    const Vec2 done = flat(runner().worldPosition());
    step(10);
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), done), 1e-3f) << "moved with no waypoint left";
}

TEST_F(GameAi, NeverOvershootsAndFacesItsTargetEveryStep) {
    start();
    Node* target = ai().waypoints.front().get();
    for (int f = 0; f < 300 && !ai().waypoints.empty(); ++f) {
        const Vec2 before = flat(runner().worldPosition());
        step();
        const Vec2 after = flat(runner().worldPosition());
        // The dot product turns negative once the runner is past the goal. From 0.3 away, ending
        // 0.1 beyond gives 0.3 × −0.1 = −0.03 and fails, while landing on the goal gives 0 and
        // passes.
        const Vec2 goal = flat(target->worldPosition());
        // On the segment toward the goal: never past it.
        EXPECT_GE(glm::dot(goal - after, goal - before), -1e-6f) << "passed " << target->name();
        EXPECT_LE(glm::distance(after, goal), glm::distance(before, goal) + 1e-4f);
        Vec3 toward = target->worldPosition() - runner().worldPosition();
        // Within 0.1 of the goal the direction is too short to judge facing by. Beyond that, 0.999
        // allows about 2.5 degrees off.
        if (glm::length(toward) > 0.1f) {
            EXPECT_GT(glm::dot(runner().forward(), glm::normalize(toward)), 0.999f)
                << "not facing " << target->name() << " at step " << f;
        }
        // Moves on only after the checks, so the step that reaches a waypoint is still judged
        // against that waypoint.
        if (!ai().waypoints.empty()) target = ai().waypoints.front().get();
    }
    EXPECT_TRUE(ai().waypoints.empty());
}

TEST_F(GameAi, DoesNotTravelBeforeTheStartAndStartsWithoutTheCamera) {
    const Vec2 where = flat(runner().worldPosition());
    step(50);
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), where), 1e-4f);
    EXPECT_EQ(anim("Ai/Character").writeCount("RunningSpeed"), 0);
    EXPECT_FALSE(at("Ai/Marker").activeSelf()) << "child 7 is hidden at start";
    start();
    step(50);
    // One write over fifty steps: the speed is set at the start of the run, not again on each
    // step.
    EXPECT_EQ(anim("Ai/Character").writeCount("RunningSpeed"), 1);
    EXPECT_EQ(anim("Ai/Character").getFloat("RunningSpeed"), 10.f);
    EXPECT_EQ(anim("CamRig/Camera").triggerCount("Go"), 0);
    EXPECT_GT(glm::distance(flat(runner().worldPosition()), where), 1.f);
}

TEST_F(GameAi, AFallPutsItBackOnItsCurrentWaypointAndItCarriesOn) {
    start();
    // Stops as soon as A is dropped, which leaves B as the current target and C still to come.
    for (int f = 0; f < 200 && ai().waypoints.size() == 3; ++f) step();
    ASSERT_EQ(ai().waypoints.size(), 2u);
    ASSERT_EQ(ai().waypoints.front().get(), &at("PathA/B"));
    place("Ai", Vec3(10, 0, 0));  // into the pit
    step();
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), flat(point("B"))), 0.05f);
    EXPECT_EQ(at("Ai/Stack").childCount(), 0);
    for (int f = 0; f < 300 && !ai().waypoints.empty(); ++f) step();
    EXPECT_TRUE(ai().waypoints.empty()) << "it did not go on to C";
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), flat(point("C"))), 0.1f);
}

TEST_F(GameAi, AfterFailMethodItNeitherMovesNorBuildsNorReacts) {
    // Handing the brick to the trigger handler twice gives a stack of two without walking the
    // runner there.
    ai().onTriggerEnter(fieldBrick("Field/Spawner"));
    ai().onTriggerEnter(fieldBrick("Field/Spawner"));
    ASSERT_EQ(at("Ai/Stack").childCount(), 2);
    start();
    step(10);
    // From inside a frame, as the finish line calls it.
    ai().invoke("failMethod", 0);
    step();
    // The component is gone from here on, so the rest of the test goes through the node and no
    // longer through ai().
    EXPECT_EQ(runner().getComponent<aiScript>(), nullptr) << "the runner component stays";
    EXPECT_EQ(anim("Ai/Character").triggerCount("idle"), 1);
    Node& base = at("Ai/Stack");
    ASSERT_EQ(base.childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* body = base.child(i)->getComponent<Rigidbody>();
        EXPECT_FALSE(body->isKinematic);
        EXPECT_TRUE(Near(body->velocity(), Vec3(0, 5, 10)));
    }

    const Vec2 where = flat(runner().worldPosition());
    step(20);
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), where), 1e-3f) << "moved on after failMethod";

    place("Ai", Vec3(0, 0, 30));  // off the floor: a gap
    step(10);
    EXPECT_EQ(base.childCount(), 2) << "laid a bridge step after failMethod";

    // The wait matters: without an active brick to touch, the unchanged stack count below would
    // prove nothing.
    frames(130);  // the field brick is back
    ASSERT_TRUE(comp<PlatformSpawner>("Field/Spawner").spawnedBrick->activeSelf());
    place("Ai", Vec3(-8, 0, 0));
    step(5);
    EXPECT_EQ(base.childCount(), 2) << "collected after failMethod";
    EXPECT_TRUE(comp<PlatformSpawner>("Field/Spawner").spawnedBrick->activeSelf());

    // The same pit that sent the running component back to B within one step now leaves the node
    // where it was put.
    place("Ai", Vec3(10, 0, 0));
    step(3);
    EXPECT_LT(glm::distance(flat(runner().worldPosition()), Vec2(10, 0)), 0.05f) << "sent back to a waypoint";
}

}  // namespace
}  // namespace bw::test
