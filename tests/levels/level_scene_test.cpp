// Every level scene opens without error and gives the game code what it
// relies on: numbered and labelled finish steps, the three computer runners,
// dressed runners, a brick under every spawner, runners built in the agreed
// child order, a chained track with a fall-out zone under all of it and a
// landing past the steps, paths that end past the finish line beside the steps, the collision matrix and
// working buttons.
#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <string>

#include "levels/game.h"
#include "levels/game_assets.h"
#include "levels/game_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "runners/ai_script.h"
#include "runners/platform_spawner.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

// The order matters at the end: the button test takes the last entry as the level that loops, so a
// new final level goes last.
const char* const kLevels[] = {"level1", "level2", "level3", "level15", "level30"};
const char* const kRunners[] = {"Player", "Ai", "Ai_1", "Ai_2"};

class LevelScene : public ShippedLevel {
protected:
    // After recording the failure it returns the first root, so that callers still get a valid
    // reference and the test can go on to report more.
    Node& root(const std::string& name) {
        for (const auto& r : world().roots())
            if (r->name() == name) return *r;
        ADD_FAILURE() << "no root node " << name;
        return *world().roots().front();
    }
    GameManager& gm() { return *root("GameManager").getComponent<GameManager>(); }
    /// World-space box of a node's BoxCollider.
    struct Box {
        Vec3 lo, hi;
    };
    // Works from scale and position alone and ignores rotation, so it fits nodes that lie along
    // the axes. With size 2, scale 3, centre 0.5 and position 10 on one axis, the extent is 6
    // about 11.5, which gives 8.5 to 14.5. A node without a collider fails and yields a box of no
    // size at its position.
    static Box box(Node& n) {
        auto* c = n.getComponent<BoxCollider>();
        EXPECT_NE(c, nullptr) << n.path();
        Vec3 s = n.lossyScale() * (c ? c->size : Vec3(0.f)),
             o = n.worldPosition() + (c ? c->center : Vec3(0.f)) * n.lossyScale();
        return {o - s * 0.5f, o + s * 0.5f};
    }
    // One pass over the roots, looking for Platform_1, then Platform_2 and so on, so the roots
    // must stand in number order. From the order 1, 3, 2 it returns platforms 1 and 2, since 3 was
    // passed while 2 was still being looked for.
    std::vector<Node*> platforms() {
        std::vector<Node*> out;
        for (int i = 1; const auto& r : world().roots())
            if (r->name() == "Platform_" + std::to_string(i)) out.push_back(r.get()), ++i;
        return out;
    }
};

TEST_P(LevelScene, TheLevelManagerNumbersTheStepsAndDressesFourRunners) {
    GameManager& m = gm();
    ASSERT_TRUE(m.finalParent);
    ASSERT_GE(m.finalParent->childCount(), 8);
    for (int i = 0; i < m.finalParent->childCount(); ++i) {
        // Names and labels count from 1 while children count from 0: child 0 is named "1" and
        // reads "1X". The mesh sits in the step's first child and the label under its second.
        Node& step = *m.finalParent->child(i);
        EXPECT_EQ(step.name(), std::to_string(i + 1));
        EXPECT_EQ(step.tag(), "final");
        EXPECT_EQ(step.child(1)->child(0)->getComponent<Text>()->text, std::to_string(i + 1) + "X");
        EXPECT_TRUE(step.child(0)->getComponent<MeshRenderer>()->hasOwnMaterial())
            << "each step keeps its own colour";
    }
    EXPECT_GE(m.ai_characters.size(), 8u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(m.ai[i]) << "computer runner " << i << " not found";
    EXPECT_TRUE(m.player);
    // Meshes are compared by address, so two runners sharing one mesh shrink the set below four.
    std::set<const Mesh*> worn;
    for (const char* r : kRunners)
        worn.insert(root(r).child(0)->child(1)->getComponent<SkinnedMeshRenderer>()->sharedMesh().get());
    EXPECT_EQ(worn.size(), 4u) << "the four runners wear four different characters";
}

TEST_P(LevelScene, EverySpawnerMadeItsBrickTwoLevelsAboveTheTouchedCollider) {
    int spawners = 0;
    world().visit([&](Node& n) {
        auto* s = n.getComponent<PlatformSpawner>();
        if (!s) return true;
        ++spawners;
        EXPECT_TRUE(s->spawnedBrick) << n.path();
        // The failure is already recorded; leaving here avoids following a null brick.
        if (!s->spawnedBrick) return true;
        EXPECT_EQ(s->spawnedBrick->parent(), &n);
        // Two nested nodes matter here: the spawned brick hangs under the spawner, and its first
        // child carries the tag, layer and trigger. From that touched collider, two parents up
        // must lead back to the same spawner.
        Node& touched = *s->spawnedBrick->child(0);
        EXPECT_EQ(touched.tag(), "brick");
        EXPECT_EQ(touched.layer(), 2);
        EXPECT_TRUE(touched.getComponent<BoxCollider>()->isTrigger);
        EXPECT_EQ(touched.parent()->parent()->getComponent<PlatformSpawner>(), s);
        return true;
    });
    // Without a minimum, a scene with no spawners would pass with nothing checked.
    EXPECT_GE(spawners, 100);
}

// The order is an index contract: the checks below reach Stack, RayPos, Bridge0, Hit and Marker by
// number, so a child inserted among them shifts the ones after it.
TEST_P(LevelScene, RunnersKeepTheAgreedChildOrderAndLayers) {
    const std::vector<std::string> order = {"Character", "Stack", "RayPos", "Bridge0", "Bridge1",
                                            "Hit",       "Fire",  "Marker", "Puff"};
    for (const char* name : kRunners) {
        Node& r = root(name);
        const bool player = std::string(name) == "Player";
        SCOPED_TRACE(name);
        EXPECT_EQ(r.tag(), player ? "Player" : "ai");
        EXPECT_EQ(r.layer(), 8);
        ASSERT_GE(r.childCount(), int(order.size()));
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(r.child(int(i))->name(), order[i]);
        if (player) {
            EXPECT_EQ(r.child(9)->name(), "CameraRig");
        }
        // The Hit child repeats its runner's tag but sits on layer 9, apart from the body on layer
        // 8. The collision matrix lets layer 9 meet the bricks on layer 2, which the body's own
        // layer does not.
        Node& hit = *r.child(5);
        EXPECT_EQ(hit.tag(), r.tag());
        EXPECT_EQ(hit.layer(), 9);
        EXPECT_TRUE(hit.getComponent<BoxCollider>()->isTrigger);
        EXPECT_EQ(r.child(7)->activeSelf(), player) << "only the player keeps its marker";
        // The probe looks down from ahead of the feet; the bridge points lie
        // ahead, low enough for a laid brick's top to sit under the feet.
        EXPECT_GT(r.child(2)->localPosition().z, 0.f);
        EXPECT_LT(r.child(3)->localPosition().y, 0.f);
        // A point 1 below RayPos must be lower than Bridge0: a RayPos at 0.5 comes down to -0.5,
        // which is under a bridge point at -0.2.
        EXPECT_LT(r.child(2)->localPosition().y - 1.f, r.child(3)->localPosition().y);
        EXPECT_LT(r.child(1)->localPosition().z, -0.8f) << "the stack hangs clear of the runner's back";
    }
    EXPECT_EQ(root("DeadFx").parent(), nullptr);
}

TEST_P(LevelScene, TheTrackIsChainedWithGapsAndAFallOutZoneUnderAllOfIt) {
    std::vector<Node*> plats = platforms();
    ASSERT_GE(plats.size(), 3u);
    Box dead = box(root("Dead"));
    EXPECT_EQ(root("Dead").tag(), "dead");
    // The chain comes first, in track order; islands are numbered after it
    // and each lies inside one of the chain's gaps.
    std::vector<Box> chain;
    for (Node* p : plats) {
        Box b = box(*p);
        // The zone must stick out past each platform on both sides and have its top below the
        // platform's underside.
        EXPECT_LT(dead.lo.x, b.lo.x);
        EXPECT_GT(dead.hi.x, b.hi.x);
        EXPECT_LT(dead.hi.y, b.lo.y);
        // A platform that starts beyond the chain's far end extends the chain, and one that does
        // not is taken as an island. After spans of 0 to 30 and 35 to 65, one from 31 to 34 is an
        // island and lies in the gap between 30 and 35.
        if (chain.empty() || b.lo.z > chain.back().hi.z) {
            // A runner steps down off a bridge (the probe reaches 0.5 below
            // the feet) but never climbs.
            if (!chain.empty()) {
                EXPECT_LE(b.hi.y, chain.back().hi.y + 1e-4f) << p->name() << " is higher than the one before";
                // 0.45 leaves 0.05 in hand under the probe's reach of 0.5.
                EXPECT_GE(b.hi.y, chain.back().hi.y - 0.45f) << p->name() << " drops too far";
            }
            chain.push_back(b);
            continue;
        }
        bool inGap = false;
        // Written as k + 1 < size so that an empty chain cannot wrap the unsigned count. An island
        // is compared with the chain as built so far, which is why the chain's platforms must come
        // first.
        for (size_t k = 0; k + 1 < chain.size(); ++k)
            inGap = inGap || (b.lo.z > chain[k].hi.z && b.hi.z < chain[k + 1].lo.z);
        EXPECT_TRUE(inGap) << p->name() << " overlaps the chain instead of lying in a gap";
    }
    EXPECT_NEAR(chain.back().hi.y, 0.f, 1e-4f) << "the last platform meets the finish steps at y = 0";
    Box line = box(root("FinishLine"));
    Box last = chain.back();
    // The finish line lies wholly within the last platform's length, so a runner crosses it on
    // solid ground.
    EXPECT_GT(line.lo.z, last.lo.z);
    EXPECT_LT(line.hi.z, last.hi.z);
    EXPECT_FALSE(root("FinishLine").child(0)->activeSelf()) << "the finish marker shows only once reached";
    Node& steps = *gm().finalParent;
    // Holds the far edge of what was passed last, starting with the last platform. The first step
    // may touch that platform, while each later one must leave more than 0.5 of open space. After
    // the loop it marks the end of the top step.
    float stepEnd = last.hi.z;
    for (int i = 0; i < steps.childCount(); ++i) {
        Box b = box(*steps.child(i)->child(0));
        EXPECT_NEAR(b.hi.y, 0.f, 1e-4f);
        EXPECT_GE(b.lo.z, stepEnd - 1e-3f);
        if (i > 0) {
            EXPECT_GT(b.lo.z, stepEnd + 0.5f) << "steps are separated by gaps";
        }
        stepEnd = b.hi.z;
    }
    EXPECT_GT(dead.hi.z, stepEnd + 10.f) << "a runner hopping off the last step still falls into the zone";
    // Past the top step, over one more gap, a block to stand on whose top is
    // a "dead" trigger: a runner that bridges there is stopped by the touch.
    Node& landing = root("Landing");
    EXPECT_EQ(landing.tag(), "dead");
    // `zone` is the trigger on the Landing node itself, `top` the solid block beneath that node;
    // the checks below compare the two.
    Box zone = box(landing), top = box(*landing.findChild("Block"));
    const Box lastStep = box(*steps.child(steps.childCount() - 1)->child(0));
    EXPECT_GT(top.lo.z, stepEnd + 0.5f) << "no gap before the landing";
    EXPECT_NEAR(top.hi.y, 0.f, 1e-4f);
    // The block is at least as wide as the last step, so a runner going straight ahead from either
    // edge of the step still meets it.
    EXPECT_LE(top.lo.x, lastStep.lo.x);
    EXPECT_GE(top.hi.x, lastStep.hi.x);
    EXPECT_LE(zone.lo.z, top.lo.z + 1e-3f) << "a runner could step onto the block before the trigger";
    EXPECT_LE(zone.lo.y, 0.f);
    // Together with the lower bound this makes the trigger span heights 0 to 1, just above the
    // block's top.
    EXPECT_GT(zone.hi.y, 1.f);
    EXPECT_TRUE(landing.getComponent<BoxCollider>()->isTrigger);
    EXPECT_NEAR(root("End").worldPosition().z, root("FinishLine").worldPosition().z, 1e-4f);
}

TEST_P(LevelScene, EachComputerRunnersPathEndsJustPastTheFinishLine) {
    const float finish = root("FinishLine").worldPosition().z;
    const float stepsStart = box(*gm().finalParent->child(0)->child(0)).lo.z;
    for (const char* name : {"Ai", "Ai_1", "Ai_2"}) {
        auto* ai = root(name).getComponent<aiScript>();
        ASSERT_TRUE(ai->pointsParent) << name;
        Node& path = *ai->pointsParent;
        ASSERT_GT(path.childCount(), 3);
        for (int i = 0; i < path.childCount(); ++i) EXPECT_NEAR(path.child(i)->worldPosition().y, 0.f, 1e-4f);
        // The last child is the path's end, so the order of the children is the order of the
        // route. It has to fall between the finish line and the near edge of the first step.
        const float end = path.child(path.childCount() - 1)->worldPosition().z;
        EXPECT_GT(end, finish) << name;
        EXPECT_LT(end, stepsStart) << name << " would walk onto the steps";
        // The line throws the stack straight ahead: from beside the steps, or
        // from as far out as the platform lets the runner go.
        const Box steps = box(*gm().finalParent->child(0)->child(0));
        const Box last = box(*platforms().back());
        const float x = path.child(path.childCount() - 1)->worldPosition().x;
        // Either more than 0.5 clear of the steps' sides, or within 0.8 of the platform's nearer
        // edge. On a platform from -5 to 5, x = 4.3 is 0.7 from the edge and counts as far out
        // even when the steps are wide.
        const bool beside = x < steps.lo.x - 0.5f || x > steps.hi.x + 0.5f;
        const bool farOut = std::min(x - last.lo.x, last.hi.x - x) < 0.8f + 1e-3f;
        EXPECT_TRUE(beside || farOut) << name << " throws its stack onto the steps from x = " << x;
    }
}

struct Pair {
    int a, b;
    bool collide;
};

TEST_P(LevelScene, TheCollisionMatrixLetsOnlyTheAgreedLayersMeet) {
    // Layer 8 is the runner's body, 9 its Hit child and 2 the touched part of a brick. Bodies pass
    // through each other and through bricks; the pair 9 and 2 is what lets a runner touch a brick.
    const Pair pairs[] = {{8, 0, true}, {8, 1, true},  {8, 2, false}, {8, 8, false}, {8, 9, false},
                          {9, 2, true}, {9, 0, false}, {9, 1, false}, {9, 9, false}, {1, 0, true},
                          {1, 1, true}, {1, 2, false}, {2, 0, false}, {2, 2, false}};
    for (const Pair& p : pairs)
        EXPECT_EQ(engine->physics().layersCollide(p.a, p.b), p.collide) << "layers " << p.a << " and " << p.b;
}

TEST_P(LevelScene, EveryButtonReachesAnOperationAndTheLastLevelLoops) {
    std::string continueOp;
    int buttons = 0;
    world().visit([&](Node& n) {
        auto* b = n.getComponent<Button>();
        if (!b) return true;
        ++buttons;
        EXPECT_TRUE(b->target) << n.path();
        if (!b->target) return true;
        // A button names its operation as text, so a renamed one would show up only when pressed.
        // It is enough that one component on the target node offers it.
        bool found = false;
        for (const auto& c : b->target->components()) found = found || c->type().operation(b->operation);
        EXPECT_TRUE(found) << n.path() << ": no operation " << b->operation;
        // Stays empty if the scene has no ContinueButton, and the last check then fails.
        if (n.name() == "ContinueButton") continueOp = b->operation;
        return true;
    });
    EXPECT_GE(buttons, 3);
    // Converted to std::string so that the names are compared by content, not by address. Of the
    // levels listed, level30 alone must loop; the others go on to the next level.
    const bool last = std::string(GetParam()) == kLevels[std::size(kLevels) - 1];
    EXPECT_EQ(continueOp, last ? "loopmethod" : "NextLevel");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::ValuesIn(kLevels));

}  // namespace
}  // namespace bw::test
