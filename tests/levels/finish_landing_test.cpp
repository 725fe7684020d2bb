// The end of a shipped course: a runner that reaches the top step with
// bricks to spare bridges the last gap onto the landing and wins there,
// standing on the last step, instead of walking off into the sea.
#include <gmock/gmock.h>

#include <string>

#include "levels/game.h"
#include "levels/game_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "runners/player_script.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class FinishLanding : public ShippedLevel {
protected:
    Node& root(const std::string& name) {
        for (const auto& r : world().roots())
            if (r->name() == name) return *r;
        throw std::runtime_error("no root node " + name);
    }
    Collider& anyFieldBrick() {
        Collider* found = nullptr;
        world().visit([&](Node& n) {
            if (n.tag() == "brick" && n.activeInHierarchy()) found = n.getComponent<BoxCollider>();
            return !found;
        });
        if (!found) throw std::runtime_error("no field brick");
        return *found;
    }
};

TEST_P(FinishLanding, SpareBricksBridgeOntoTheLandingAndTheRaceIsWonOnTheLastStep) {
    ContextScope scope(engine->context());
    PlayerScript& player = *root("Player").getComponent<PlayerScript>();
    Node& steps = *GameManager::Instance->finalParent;
    Node& top = *steps.child(steps.childCount() - 1);
    GameManager::Instance->startGame = true;
    for (int i = 0; i < 8; ++i) player.onTriggerEnter(anyFieldBrick());
    player.endMethod();  // crossed the finish line first
    // On the top step, short of its far edge, running along the course.
    const Vec3 start = top.worldPosition() - Vec3(0.f, 0.f, 0.5f);
    player.node().setWorldPosition(start);
    if (auto* body = player.node().getComponent<Rigidbody>()) body->setVelocity(Vec3(0.f));

    float lowest = start.y;
    int frame = 0;
    for (; frame < 180 && currentOutcome(*engine) == "running"; ++frame) {
        frames(1);
        lowest = std::min(lowest, player.node().worldPosition().y);
    }
    EXPECT_EQ(currentOutcome(*engine), "won") << "after " << frame << " frames";
    EXPECT_GT(lowest, start.y - 0.3f) << "fell instead of bridging onto the landing";
    EXPECT_GT(player.stack._CollectBrickPos->childCount(), 0) << "the bricks ran out before the landing";
    EXPECT_EQ(player.lastPos.get(), &top);
    frames(40);  // the half-second move back
    EXPECT_LT(glm::distance(player.node().worldPosition(), top.worldPosition()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Levels, FinishLanding, ::testing::Values("level1", "level30"));

}  // namespace
}  // namespace bw::test
