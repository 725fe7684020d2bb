// The fall shot on a shipped course: a runner that leaves the course hops
// on and falls far from where it left, so the camera looks at the edge it
// ran off, not at the open sea where it came down.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "levels/camera_follow.h"
#include "levels/game_manager.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "runners/player_script.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class FallShot : public ShippedLevel {
protected:
    PlayerScript& player() {
        for (const auto& r : world().roots())
            if (r->name() == "Player") return *r->getComponent<PlayerScript>();
        throw std::runtime_error("no player");
    }
    bool groundAt(Vec3 p) {
        return engine->physics().raycast({p.x, p.y + 5.f, p.z}, {0, -1, 0}, 15.f).has_value();
    }
};

TEST_P(FallShot, LooksAtTheEdgeTheRunnerRanOff) {
    ContextScope scope(engine->context());
    PlayerScript& runner = player();
    GameManager::Instance->startGame = true;
    frames(2);
    // Sideways with an empty stack: off the platform's side.
    runner.node().rotateYaw(90.f);
    const Vec3 from = runner.node().worldPosition(), ahead = runner.node().forward();
    std::optional<Vec3> edge;
    for (float d = 0.f; d < 40.f && !edge; d += 0.1f)
        if (!groundAt(from + ahead * d)) edge = from + ahead * d;
    ASSERT_TRUE(edge) << "no edge beside the start";

    int frame = 0;
    for (; frame < 600 && runner.node().activeInHierarchy(); ++frame) frames(1);
    ASSERT_FALSE(runner.node().activeInHierarchy()) << "never fell out";
    const Vec3 down = runner.node().worldPosition();
    frames(60);  // the camera eases to its shot

    const CameraFollow* camera = runner.cameraPos->getComponent<CameraFollow>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->shot(), CameraShot::fall);
    const auto flat = [](Vec3 v) { return Vec2(v.x, v.z); };
    const float fellFromEdge = glm::distance(flat(down), flat(*edge));
    EXPECT_GT(fellFromEdge, 3.f) << "came down next to the edge: nothing to tell apart";
    EXPECT_LT(glm::distance(flat(camera->focus()), flat(*edge)), 1.5f)
        << "looks " << glm::distance(flat(camera->focus()), flat(*edge)) << " from the edge; it came down "
        << fellFromEdge << " from it";
}

INSTANTIATE_TEST_SUITE_P(Levels, FallShot, ::testing::Values("level1", "level10", "level20"));

}  // namespace
}  // namespace bw::test
