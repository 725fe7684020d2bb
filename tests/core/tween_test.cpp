// Timed moves: where the node is along the way, and the completion callback.
#include "platform/services/tween.h"

#include <gmock/gmock.h>

#include "support/fixture.h"

namespace bw::test {
namespace {

// Starts timed moves through the engine's tween service, runs a set number of frames at 60 a
// second, then reads the node's position, a callback counter and the count of active moves. The
// callbacks capture local counters by reference, so the frames that may fire them run inside the
// test body.
class TweenMoves : public EngineFixture {};

TEST_F(TweenMoves, ArrivesAfterItsDurationAndCallsBackOnce) {
    Node& n = world().createNode("n");
    n.setWorldPosition({0, 0, 0});
    int done = 0;
    engine->tweens().moveTo(n, {0, 0, 10}, 0.5f, [&] { ++done; });
    frames(15);  // 0.25 s: past halfway for an ease-out
    EXPECT_GT(n.worldPosition().z, 5.f);
    EXPECT_LT(n.worldPosition().z, 10.f);
    EXPECT_EQ(done, 0);
    frames(15);  // 0.5 s
    EXPECT_NEAR(n.worldPosition().z, 10.f, 1e-4);
    EXPECT_EQ(done, 1);
    frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(engine->tweens().active(), 0);
}

TEST_F(TweenMoves, NewMoveOfANodeReplacesItsRunningOne) {
    Node& n = world().createNode("n");
    int first = 0, second = 0;
    engine->tweens().moveTo(n, {0, 0, 10}, 0.5f, [&] { ++first; });
    frames(10);
    engine->tweens().moveTo(n, {4, 0, 0}, 0.5f, [&] { ++second; });
    // Sixty frames are 1 s, twice either move's length. A first move still alive would have raised
    // its counter and pulled z toward 10.
    frames(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(n.worldPosition().x, 4.f, 1e-4);
    EXPECT_NEAR(n.worldPosition().z, 0.f, 1e-4);
}

TEST_F(TweenMoves, NodeThatEndsIsDroppedWithoutCallback) {
    Node& n = world().createNode("n");
    int done = 0;
    engine->tweens().moveTo(n, {5, 0, 0}, 0.5f, [&] { ++done; });
    world().destroy(n);
    frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine->tweens().active(), 0);
}

}  // namespace
}  // namespace bw::test
