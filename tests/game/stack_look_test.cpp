// How the runners' bricks are drawn (scene game_level, where all four runners
// share one stacked-brick template): in the colour of the character each
// runner wears, flying in from the field when collected, and a computer
// runner's tall stack drawn compactly, while the bricks the rules count stay
// where the rules put them.
#include <algorithm>
#include <string>
#include <vector>

#include "game/level_bed.h"
#include "runners/brick_stack.h"
#include "runners/characters.h"

namespace bw::test {
namespace {

class GameStackLook : public LevelBed {
protected:
    void SetUp() override { openLevel(); }
    Node& stack(const std::string& runner) { return at(runner + "/Stack"); }
    /// The node a carried or laid brick is drawn on.
    static Node& look(Node& brick) {
        Node* l = brick.findChild("Look");
        if (!l) throw std::runtime_error("brick without a look");
        return *l;
    }
    static const MeshRenderer& drawn(Node& brick) { return *look(brick).getComponent<MeshRenderer>(); }
    /// Character number `runner` wears, from its skin's mesh.
    int wearing(const std::string& runner) {
        auto mesh = comp<SkinnedMeshRenderer>(runner + "/Character/Skin").sharedMesh();
        const auto& all = gm().ai_characters;
        return int(std::find(all.begin(), all.end(), mesh) - all.begin());
    }
    template <class Runner>
    void collect(const std::string& runner, int n) {
        for (int i = 0; i < n; ++i) comp<Runner>(runner).onTriggerEnter(fieldBrick("Field/Spawner"));
    }
};

TEST_F(GameStackLook, EachRunnersBricksTakeTheColourOfTheCharacterItWears) {
    collect<PlayerScript>("Player", 2);
    for (const char* ai : {"Ai", "Ai_1", "Ai_2"}) collect<aiScript>(ai, 2);
    std::vector<int> worn;
    for (const char* runner : {"Player", "Ai", "Ai_1", "Ai_2"}) {
        SCOPED_TRACE(runner);
        const int character = wearing(runner);
        ASSERT_LT(character, int(gm().ai_characters.size()));
        worn.push_back(character);
        ASSERT_EQ(stack(runner).childCount(), 2);
        for (int i = 0; i < 2; ++i) {
            Node& brick = *stack(runner).child(i);
            EXPECT_EQ(brick.getComponent<MeshRenderer>()->mesh, nullptr) << "drawn twice";
            const MeshRenderer& r = drawn(brick);
            ASSERT_TRUE(r.mesh);
            EXPECT_EQ(r.renderMaterial()->color(), GameManager::stackColour(character));
        }
        EXPECT_EQ(comp<ParticleSystem>(std::string(runner) + "/Puff").startColor.r,
                  GameManager::stackColour(character).r);
    }
    // Four different characters: the colours tell the runners apart.
    std::sort(worn.begin(), worn.end());
    EXPECT_EQ(std::unique(worn.begin(), worn.end()), worn.end());
}

TEST(StackColour, IsTheOutfitsMainColourUnlessThatIsGrey) {
    for (int c = 0; c < kCharacterCount; ++c) {
        SCOPED_TRACE(c);
        const Color s = GameManager::stackColour(c);
        EXPECT_GE(std::max({s.r, s.g, s.b}) - std::min({s.r, s.g, s.b}), 0.2f) << "reads as no colour";
        EXPECT_EQ(s.a, 1.f);
    }
    EXPECT_EQ(GameManager::stackColour(0), characterColour(0));
}

TEST_F(GameStackLook, ATouchedBrickFliesOntoTheStackWhileTheRulesCountItAtOnce) {
    Collider& field = fieldBrick("Field/Spawner");
    const Vec3 from = field.node().worldPosition();
    PlayerScript& p = player();
    p.onTriggerEnter(field);
    ASSERT_EQ(stack("Player").childCount(), 1) << "counted at the touch";
    Node& brick = *stack("Player").child(0);
    const Vec3 place = brick.worldPosition();
    EXPECT_TRUE(Near(look(brick).worldPosition(), from)) << "starts where the field brick lay";
    // On the way: off the straight line, above it, and nearer the stack each frame.
    float last = glm::distance(from, place);
    bool rose = false;
    for (int f = 0; f < 8; ++f) {
        step();
        const Vec3 at = look(brick).worldPosition();
        const float left = glm::distance(at, place);
        EXPECT_LE(left, last + 1e-4f) << "frame " << f;
        last = left;
        const float t =
            glm::clamp(glm::dot(at - from, place - from) / glm::dot(place - from, place - from), 0.f, 1.f);
        rose = rose || at.y > glm::mix(from.y, place.y, t) + 0.3f;
        EXPECT_TRUE(Near(brick.worldPosition(), place)) << "the brick itself moved";
    }
    EXPECT_TRUE(rose) << "flew straight, not in an arc";
    step(4);  // 0.24 s in all
    // Landed in front of the runner, where a carried stack is drawn.
    const Vec3 drawn = at("Player").worldPosition() + at("Player").forward() * bricks::kDrawnAhead;
    EXPECT_NEAR(look(brick).worldPosition().x, drawn.x, 1e-4f) << "not landed";
    EXPECT_NEAR(look(brick).worldPosition().z, drawn.z, 1e-4f) << "not landed";
    EXPECT_NEAR(look(brick).worldPosition().y, brick.worldPosition().y, 1e-4f) << "not landed";
    // It lands with a squash (flatter, wider) and springs back to its size.
    float flattest = 1.f;
    for (int f = 0; f < 10; ++f) {
        flattest = std::min(flattest, look(brick).localScale().y);
        step();
    }
    EXPECT_LT(flattest, 0.9f) << "landed without a squash";
    EXPECT_EQ(look(brick).localScale(), Vec3(1.f));
}

TEST_F(GameStackLook, ABrickLaidOrThrownInFlightIsDrawnWhereItIs) {
    collect<PlayerScript>("Player", 3);
    Node& top = *stack("Player").child(2);
    bricks::layBrick(player(), player().stack);
    EXPECT_EQ(top.parent(), nullptr);
    EXPECT_TRUE(Near(look(top).localPosition(), Vec3(0.f))) << "a laid brick drawn away from it";
    bricks::scatter(player().stack);
    for (int i = 0; i < stack("Player").childCount(); ++i)
        EXPECT_TRUE(Near(look(*stack("Player").child(i)).localPosition(), Vec3(0.f)));
    EXPECT_TRUE(player().stack.look.flights.empty());
    step(12);
    EXPECT_TRUE(Near(look(top).localPosition(), Vec3(0.f)));
}

TEST_F(GameStackLook, AThrownTallStackIsDrawnWhereItsBricksFly) {
    auto& ai = comp<aiScript>("Ai");
    collect<aiScript>("Ai", bricks::kDrawnInFull + 8);
    step(15);
    bricks::scatter(ai.stack);
    step(3);
    collect<aiScript>("Ai", 1);  // a brick touched after the throw does not fold the loose ones again
    step(15);
    Node& base = stack("Ai");
    for (int i = 0; i < bricks::kDrawnInFull + 8; ++i) {
        EXPECT_TRUE(Near(look(*base.child(i)).localPosition(), Vec3(0.f))) << "brick " << i;
        EXPECT_EQ(look(*base.child(i)).localScale(), Vec3(1.f)) << "brick " << i;
    }
}

TEST_F(GameStackLook, ATallStackIsDrawnLowWhileItsBricksStayOneBrickApart) {
    constexpr int kBricks = 40;
    collect<aiScript>("Ai", kBricks);
    collect<PlayerScript>("Player", kBricks);
    step(20);  // every flight has landed and its squash sprung back
    for (const char* runner : {"Ai", "Player"}) {
        Node& base = stack(runner);
        ASSERT_EQ(base.childCount(), kBricks);
        const float h = comp<PlayerScript>("Player").stack.addValue;
        // Where the rules keep them: one brick height apart, all the way up.
        for (int i = 1; i < kBricks; ++i)
            EXPECT_NEAR(base.child(i)->localPosition().y - base.child(i - 1)->localPosition().y, h, 1e-4f);
        const float top = look(*base.child(kBricks - 1)).worldPosition().y - base.child(0)->worldPosition().y;
        const float full = h * float(bricks::kDrawnInFull);
        EXPECT_LT(top, full + h * bricks::kSlabShare * float(kBricks - bricks::kDrawnInFull));
        EXPECT_GT(top, full) << "the bricks above the full ones are not shown at all";
        // Drawn bottom to top without gaps or overlaps.
        for (int i = 1; i < kBricks; ++i) {
            const float a = look(*base.child(i - 1)).worldPosition().y,
                        b = look(*base.child(i)).worldPosition().y;
            const float ha = h * look(*base.child(i - 1)).localScale().y,
                        hb = h * look(*base.child(i)).localScale().y;
            EXPECT_NEAR(b - a, (ha + hb) / 2, 1e-3f) << "brick " << i;
        }
    }
    // Laying from the top: the laid brick is drawn full size at its bridge point.
    Node& topBrick = *stack("Ai").child(kBricks - 1);
    bricks::layBrick(comp<aiScript>("Ai"), comp<aiScript>("Ai").stack);
    EXPECT_TRUE(Near(look(topBrick).worldPosition(), topBrick.worldPosition()));
    EXPECT_EQ(look(topBrick).localScale(), Vec3(1.f));
}

// The start marker moves over the runner until the race starts, and is gone
// in the race, where the camera sees its flat top from above as a yellow ball.
TEST_F(GameStackLook, TheStartMarkerBobsUntilTheRaceStartsAndIsGoneInTheRace) {
    Node& marker = at("Player/Marker");
    float low = 1e9f, high = -1e9f;
    for (int f = 0; f < 60; ++f) {
        step();
        low = std::min(low, marker.localPosition().y);
        high = std::max(high, marker.localPosition().y);
    }
    EXPECT_GT(high - low, 0.1f) << "stands still";
    EXPECT_LT(high - low, 0.5f) << "leaves the runner's head";
    EXPECT_TRUE(marker.activeInHierarchy());
    gm().startGame = true;
    step();
    EXPECT_FALSE(marker.activeInHierarchy());
}

}  // namespace
}  // namespace bw::test
