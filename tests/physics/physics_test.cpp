// Physics as the game sees it: trigger enters after the step, ray casts,
// rigid-body motion. Scenes are built in code and stepped with 1/60 s frames.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

/// Writes "receiver<-other" for every trigger enter and counts physics steps.
class Probe final : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::function<void(Collider&)> onEnter;
    Collider* lastOther = nullptr;
    int steps = 0;
    static void describe(TypeBuilder<Probe>& b) { b.name("PhysicsProbe"); }
    void fixedUpdate() override { ++steps; }
    void onTriggerEnter(Collider& other) override {
        if (journal) journal->push_back(node().name() + "<-" + other.node().name());
        lastOther = &other;
        if (onEnter) onEnter(other);
    }
};

enum class Kind { Static, Kinematic, Dynamic };

class Physics : public EngineFixture {
protected:
    /// A node built detached (so fields are set before it joins), then attached.
    Node& node(const std::string& name, Vec3 pos, const std::function<void(Node&)>& build = {},
               Node* parent = nullptr) {
        auto n = world().createDetached(name);
        n->setLocalPosition(pos);
        if (build) build(*n);
        return world().attach(std::move(n), parent);
    }
    /// A 1 m box (or a capsule 1 m wide, 2 m tall) of the given kind with a
    /// probe; a body ignores gravity.
    Node& box(const std::string& name, Vec3 pos, Kind kind, bool trigger, Node* parent = nullptr,
              bool capsule = false) {
        return node(
            name, pos,
            [&](Node& n) {
                if (capsule)
                    n.addComponent<CapsuleCollider>().isTrigger = trigger;
                else
                    n.addComponent<BoxCollider>().isTrigger = trigger;
                if (kind != Kind::Static) {
                    auto& rb = n.addComponent<Rigidbody>();
                    rb.isKinematic = kind == Kind::Kinematic;
                    rb.useGravity = false;
                }
                n.addComponent<Probe>().journal = &journal;
            },
            parent);
    }
    /// Moves `n` along x to `x` over `frames` frames: bodies by movePosition, others by code.
    void slideTo(Node& n, float x, int count = 30) {
        Vec3 from = n.worldPosition();
        for (int i = 1; i <= count; ++i) {
            Vec3 p = glm::mix(from, Vec3(x, from.y, from.z), float(i) / float(count));
            if (auto* rb = n.getComponent<Rigidbody>())
                rb->movePosition(p);
            else
                n.setWorldPosition(p);
            frames(1);
        }
    }
    std::vector<std::string> take() { return std::exchange(journal, {}); }
    PhysicsWorld& physics() { return engine->physics(); }

    std::vector<std::string> journal;
};

// --- trigger enters ---

struct EnterCase {
    const char* name;
    Kind mover;
    bool moverTrigger;
    Kind target;
    bool targetTrigger;
    bool enters;
    bool capsuleMover = false;
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerEnter : public Physics, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(TriggerEnter, BothSidesToldOncePerOverlapStart) {
    const EnterCase& c = GetParam();
    box("target", {0, 0, 0}, c.target, c.targetTrigger);
    Node& mover = box("mover", {-3, 0, 0}, c.mover, c.moverTrigger, nullptr, c.capsuleMover);
    slideTo(mover, 0);
    frames(30);  // staying inside reports nothing more
    if (c.enters)
        EXPECT_THAT(take(), UnorderedElementsAre("mover<-target", "target<-mover"));
    else
        EXPECT_THAT(take(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerEnter,
    ::testing::Values(
        EnterCase{"DynamicIntoStaticTrigger", Kind::Dynamic, false, Kind::Static, true, true},
        EnterCase{"KinematicIntoStaticTrigger", Kind::Kinematic, false, Kind::Static, true, true},
        EnterCase{"KinematicTriggerOverStaticBox", Kind::Kinematic, true, Kind::Static, false, true},
        EnterCase{"DynamicIntoBodysTrigger", Kind::Dynamic, false, Kind::Dynamic, true, true},
        EnterCase{"CapsuleIntoStaticTrigger", Kind::Dynamic, false, Kind::Static, true, true, true},
        EnterCase{"TriggerBodyIntoKinematicTrigger", Kind::Dynamic, true, Kind::Kinematic, true, true},
        EnterCase{"StaticTriggerOverStaticBox", Kind::Static, true, Kind::Static, false, false},
        EnterCase{"DynamicIntoStaticBox", Kind::Dynamic, false, Kind::Static, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, TriggerOnChildNodeAlsoTellsItsBodysNode) {
    box("brick", {0, 0, 0}, Kind::Static, false);
    Node& runner = box("runner", {-5, 0, 0}, Kind::Dynamic, false);
    box("sensor", {2, 0, 0}, Kind::Static, true, &runner);  // a child: belongs to the runner
    slideTo(runner, -2);  // the sensor reaches the brick, the runner's own box does not
    frames(10);
    EXPECT_THAT(take(), UnorderedElementsAre("sensor<-brick", "runner<-brick", "brick<-sensor"));
}

TEST_F(Physics, BoundingBoxesTouchingIsNoOverlap) {
    box("zone", {0, 0, 0}, Kind::Static, true);
    Node& ball = node("ball", {0.9f, 0.9f, 0}, [&](Node& n) {
        n.addComponent<SphereCollider>();  // radius 0.5: its bounds reach into the zone, it does not
        n.addComponent<Rigidbody>().isKinematic = true;
        n.addComponent<Probe>().journal = &journal;
    });
    frames(10);
    EXPECT_THAT(take(), IsEmpty());
    ball.getComponent<Rigidbody>()->movePosition({0.7f, 0.7f, 0});
    frames(3);
    EXPECT_THAT(take(), UnorderedElementsAre("ball<-zone", "zone<-ball"));
}

TEST_F(Physics, PartsOfABodysShapeAreToldApartByRaysAndTriggers) {
    BoxCollider* left = nullptr;
    BoxCollider* right = nullptr;
    node("pair", {0, 0, 0}, [&](Node& n) {
        left = &n.addComponent<BoxCollider>();
        left->center = {-1, 0, 0};
        right = &n.addComponent<BoxCollider>();
        right->center = {1, 0, 0};
        n.addComponent<Rigidbody>().useGravity = false;
    });
    auto down = [&](float x) {
        auto hit = physics().raycast({x, 2, 0}, {0, -1, 0}, 5);
        return hit ? hit->collider : nullptr;
    };
    EXPECT_EQ(down(-1), left);
    EXPECT_EQ(down(1), right);
    EXPECT_EQ(down(0), nullptr);

    Node& zone = box("zone", {1.2f, 0, 0}, Kind::Static, true);
    frames(3);
    EXPECT_EQ(zone.getComponent<Probe>()->lastOther, right);
}

TEST_F(Physics, OverlapReportsAgainAfterSeparatingOrReactivating) {
    Node& zone = box("zone", {0, 0, 0}, Kind::Static, true);
    Node& mover = box("mover", {-3, 0, 0}, Kind::Kinematic, false);
    slideTo(mover, 0);
    EXPECT_THAT(take(), UnorderedElementsAre("mover<-zone", "zone<-mover"));

    zone.setActive(false);
    frames(5);
    EXPECT_THAT(take(), IsEmpty());
    zone.setActive(true);
    frames(5);
    EXPECT_THAT(take(), UnorderedElementsAre("mover<-zone", "zone<-mover"));

    slideTo(mover, -3);
    EXPECT_THAT(take(), IsEmpty());
    slideTo(mover, 0);
    EXPECT_THAT(take(), UnorderedElementsAre("mover<-zone", "zone<-mover"));
}

TEST_F(Physics, InactiveColliderTakesPartInNothing) {
    Node& zone = box("zone", {0, 0, 0}, Kind::Static, true);
    zone.setActive(false);
    EXPECT_FALSE(physics().raycast({0, 3, 0}, {0, -1, 0}, 10, kAllLayers, true));
    Node& mover = box("mover", {-3, 0, 0}, Kind::Dynamic, false);
    slideTo(mover, 0);
    frames(10);
    EXPECT_THAT(take(), IsEmpty());
}

TEST_F(Physics, EntersOfOneStepAllArriveThoughAHandlerHidesOneSide) {
    // Two runners reach one coin in the same step; the first to be told hides
    // it, and the second still gets the contact that began in that step. The
    // hidden coin's own components are not called again.
    Ref<Node> coin = &box("coin", {0, 0, 0}, Kind::Static, true);
    Node& a = box("a", {-3, 0, 0.2f}, Kind::Dynamic, false);
    Node& b = box("b", {-3, 0, -0.2f}, Kind::Dynamic, false);
    for (Node* n : {&a, &b})
        n->getComponent<Probe>()->onEnter = [this](Collider& other) {
            other.node().setActive(false);
            world().destroy(other.node());
        };
    for (int i = 1; i <= 30; ++i) {
        float x = -3 + 3 * float(i) / 30;
        a.getComponent<Rigidbody>()->movePosition({x, 0, 0.2f});
        b.getComponent<Rigidbody>()->movePosition({x, 0, -0.2f});
        frames(1);
    }
    EXPECT_THAT(take(), ElementsAre("coin<-a", "a<-coin", "b<-coin"));
    EXPECT_FALSE(coin);  // removed at the end of that frame
}

TEST_F(Physics, StaticTriggerReparentedUnderABodyStartsMeetingTriggers) {
    box("zone", {0, 0, 0}, Kind::Static, true);
    Node& brick = box("brick", {0, 0, 0}, Kind::Static, true);
    frames(5);
    EXPECT_THAT(take(), IsEmpty());  // two static colliders never meet
    Node& runner = box("runner", {0, 5, 0}, Kind::Kinematic, false);
    brick.setParent(&runner);
    frames(5);
    EXPECT_THAT(take(), UnorderedElementsAre("brick<-zone", "runner<-zone", "zone<-brick"));
}

TEST_F(Physics, LayerPairsOffInTheMatrixNeverMeet) {
    Node& zone = box("zone", {0, 0, 0}, Kind::Static, true);
    Node& mover = box("mover", {-3, 0, 0}, Kind::Kinematic, false);
    zone.setLayer(2);
    mover.setLayer(1);
    physics().setLayersCollide(1, 2, false);
    EXPECT_FALSE(physics().layersCollide(2, 1));
    slideTo(mover, 0);
    EXPECT_THAT(take(), IsEmpty());
    physics().setLayersCollide(2, 1, true);
    frames(3);
    EXPECT_THAT(take(), UnorderedElementsAre("mover<-zone", "zone<-mover"));
}

// --- ray casts ---

struct RayCase {
    float groundTop;
    bool hits;
};

void PrintTo(const RayCase& c, std::ostream* os) {
    *os << "ground top " << c.groundTop;
}

class RayLength : public Physics, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayLength, UnitRayReachesGroundJustWithinItsLength) {
    box("ground", {0, GetParam().groundTop - 0.5f, 0}, Kind::Static, false);
    auto hit = physics().raycast({0, 0, 0}, {0, -1, 0}, 1.f);
    ASSERT_EQ(hit.has_value(), GetParam().hits);
    if (hit) {
        EXPECT_NEAR(hit->distance, -GetParam().groundTop, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.f, 1e-4f);
        EXPECT_EQ(hit->collider->node().name(), "ground");
    }
}

INSTANTIATE_TEST_SUITE_P(Ground, RayLength, ::testing::Values(RayCase{-0.99f, true}, RayCase{-1.01f, false}));

struct MaskCase {
    LayerMask mask;
    bool triggers;
    const char* expect;  // nullptr: no hit
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "mask " << std::hex << c.mask << std::dec << (c.triggers ? " with triggers" : "");
}

class RayFilter : public Physics, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayFilter, SeesOnlyMaskLayersAndTriggersWhenAsked) {
    box("ground", {0, -3, 0}, Kind::Static, false).setLayer(3);
    box("zone", {0, -1, 0}, Kind::Static, true).setLayer(4);  // nearer to the origin
    auto hit = physics().raycast({0, 0, 0}, {0, -2, 0}, 10, GetParam().mask, GetParam().triggers);
    if (!GetParam().expect) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->node().name(), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Masks, RayFilter,
                         ::testing::Values(MaskCase{kAllLayers, false, "ground"},
                                           MaskCase{kAllLayers, true, "zone"},
                                           MaskCase{1u << 3, true, "ground"},
                                           MaskCase{1u << 4, false, nullptr},
                                           MaskCase{~(1u << 3 | 1u << 4), true, nullptr}));

struct ShapeRayCase {
    const char* name;
    std::function<void(Node&)> build;  // the target at the origin
    Vec3 from, dir;
    float distance;  // < 0: no hit
    Vec3 normal;
};

void PrintTo(const ShapeRayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayShape : public Physics, public ::testing::WithParamInterface<ShapeRayCase> {};

TEST_P(RayShape, HitsTheSurfaceWithItsNormal) {
    const ShapeRayCase& c = GetParam();
    node("target", {0, 0, 0}, c.build);
    auto hit = physics().raycast(c.from, c.dir, 10);
    if (c.distance < 0) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit->point, c.from + glm::normalize(c.dir) * c.distance), 0.f, 1e-4f);
}

const float kHalfDiagonal = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(Shapes, RayShape,
                         ::testing::Values(ShapeRayCase{"BoxFromSide",
                                                        [](Node& n) { n.addComponent<BoxCollider>(); },
                                                        {-3, 0.2f, 0},
                                                        {1, 0, 0},
                                                        2.5f,
                                                        {-1, 0, 0}},
                                           ShapeRayCase{"TurnedBoxOnItsEdge",
                                                        [](Node& n) {
                                                            n.setLocalRotation(eulerDegrees({0, 0, 45}));
                                                            n.addComponent<BoxCollider>();
                                                        },
                                                        {0.1f, 3, 0},
                                                        {0, -1, 0},
                                                        3 - (kHalfDiagonal - 0.1f),
                                                        {kHalfDiagonal, kHalfDiagonal, 0}},
                                           ShapeRayCase{"ScaledBoxWithCenter",
                                                        [](Node& n) {
                                                            n.setLocalScale({2, 2, 2});
                                                            n.addComponent<BoxCollider>().center = {0, 1, 0};
                                                        },
                                                        {0, 5, 0},
                                                        {0, -1, 0},
                                                        2,
                                                        {0, 1, 0}},
                                           ShapeRayCase{"StartInsideBox",
                                                        [](Node& n) { n.addComponent<BoxCollider>(); },
                                                        {0, 0, 0},
                                                        {1, 0, 0},
                                                        -1,
                                                        {}},
                                           ShapeRayCase{"Sphere",
                                                        [](Node& n) { n.addComponent<SphereCollider>(); },
                                                        {0, 0, -3},
                                                        {0, 0, 2},
                                                        2.5f,
                                                        {0, 0, -1}},
                                           ShapeRayCase{"SphereScaledByLargestAxis",
                                                        [](Node& n) {
                                                            n.setLocalScale({1, 2, 1});
                                                            n.addComponent<SphereCollider>();
                                                        },
                                                        {-3, 0, 0},
                                                        {1, 0, 0},
                                                        2,
                                                        {-1, 0, 0}},
                                           ShapeRayCase{"CapsuleCap",
                                                        [](Node& n) { n.addComponent<CapsuleCollider>(); },
                                                        {0, 3, 0},
                                                        {0, -1, 0},
                                                        2,
                                                        {0, 1, 0}},
                                           ShapeRayCase{"CapsuleSide",
                                                        [](Node& n) { n.addComponent<CapsuleCollider>(); },
                                                        {-3, 0.4f, 0},
                                                        {1, 0, 0},
                                                        2.5f,
                                                        {-1, 0, 0}},
                                           ShapeRayCase{"CapsuleMissedBesideTheCap",
                                                        [](Node& n) { n.addComponent<CapsuleCollider>(); },
                                                        {0.45f, 3, 0.45f},
                                                        {0, -1, 0},
                                                        -1,
                                                        {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, StaticColliderMovedByCodeIsFoundWhereItNowIs) {
    Node& step = box("step", {10, -1, 0}, Kind::Static, false);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, -1, 0}, 2));
    step.setWorldPosition({0, -1, 0});  // laid as a bridge step
    auto hit = physics().raycast({0, 0, 0}, {0, -1, 0}, 2);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);
}

// Static colliders follow their node however code moves it: the node
// itself, an ancestor, or many times over between two queries.
struct FollowCase {
    const char* name;
    std::function<void(Node& holder, Node& step)> move;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class Follow : public Physics, public ::testing::WithParamInterface<FollowCase> {
protected:
    /// A box of `kind` moved by code (as the case moves it) is found by rays
    /// where it now is, before any step and after the next; what did not move
    /// stays where it was, and one moved later is found there too.
    void raysFindItWhereItNowIs(Kind kind) {
        Node& holder = node("holder", {10, 0, 0});
        Node& step = box("step", {0, -1, 0}, kind, false, &holder);
        Node& other = box("other", {20, -1, 0}, kind, false);
        frames(1);
        ASSERT_FALSE(physics().raycast({0, 0, 0}, {0, -1, 0}, 2));
        GetParam().move(holder, step);
        auto hit = physics().raycast({0, 0, 0}, {0, -1, 0}, 2);
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->collider->node(), &step);
        EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);
        EXPECT_TRUE(physics().raycast({20, 0, 0}, {0, -1, 0}, 2));
        other.setWorldPosition({30, -1, 0});
        frames(1);
        // A step does not put a moved body back.
        EXPECT_NEAR(step.worldPosition().x, 0.f, 1e-5f);
        EXPECT_TRUE(physics().raycast({0, 0, 0}, {0, -1, 0}, 2));
        EXPECT_TRUE(physics().raycast({30, 0, 0}, {0, -1, 0}, 2));
        EXPECT_FALSE(physics().raycast({20, 0, 0}, {0, -1, 0}, 2));
    }
};

TEST_P(Follow, RaysFindAMovedStaticColliderWhereItNowIs) {
    raysFindItWhereItNowIs(Kind::Static);
}

// Bodies follow their node the same ways.
TEST_P(Follow, RaysFindAMovedKinematicBodyWhereItNowIs) {
    raysFindItWhereItNowIs(Kind::Kinematic);
}

INSTANTIATE_TEST_SUITE_P(Moves, Follow,
                         ::testing::Values(FollowCase{"itself",
                                                      [](Node&, Node& s) {
                                                          s.setWorldPosition({0, -1, 0});
                                                      }},
                                           FollowCase{"its_parent",
                                                      [](Node& h, Node&) {
                                                          h.setWorldPosition({0, 0, 0});
                                                      }},
                                           FollowCase{"many_times_over",
                                                      [](Node&, Node& s) {
                                                          for (int i = 0; i < 5000; ++i)
                                                              s.setWorldPosition({float(i % 7), -1, 0});
                                                          s.setWorldPosition({0, -1, 0});
                                                      }},
                                           FollowCase{"reparented_at_the_root",
                                                      [](Node&, Node& s) {
                                                          s.setParent(nullptr, true);
                                                          s.setWorldPosition({0, -1, 0});
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- rigid bodies ---

struct ImpulseCase {
    float mass;
    bool kinematic;
    Vec3 impulse;
    Vec3 velocity;
};

void PrintTo(const ImpulseCase& c, std::ostream* os) {
    *os << "mass " << c.mass << (c.kinematic ? " kinematic" : "");
}

class Impulse : public Physics, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(Impulse, ChangesVelocityByImpulseOverMass) {
    const ImpulseCase& c = GetParam();
    Node& n = node("body", {0, 0, 0}, [&](Node& b) {
        b.addComponent<SphereCollider>();
        auto& rb = b.addComponent<Rigidbody>();
        rb.mass = c.mass;
        rb.isKinematic = c.kinematic;
        rb.useGravity = false;
    });
    auto& rb = *n.getComponent<Rigidbody>();
    rb.addImpulse(c.impulse);
    frames(12);
    Vec3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Impulse,
                         ::testing::Values(ImpulseCase{2.f, false, {4, 0, 6}, {2, 0, 3}},
                                           ImpulseCase{0.5f, false, {1, -1, 0}, {2, -2, 0}},
                                           ImpulseCase{1.f, true, {5, 0, 0}, {0, 0, 0}}));

TEST_F(Physics, GravitySwitchStartsAndStopsAcceleration) {
    Node& n = node("body", {0, 10, 0}, [](Node& b) {
        b.addComponent<SphereCollider>();
        b.addComponent<Rigidbody>().useGravity = false;
        b.addComponent<Probe>();
    });
    auto& rb = *n.getComponent<Rigidbody>();
    auto& probe = *n.getComponent<Probe>();
    frames(30);
    EXPECT_EQ(rb.velocity(), Vec3(0.f));
    EXPECT_EQ(n.worldPosition().y, 10.f);

    rb.setUseGravity(true);
    int before = probe.steps;
    frames(30);
    float fallen = -9.81f * 0.02f * float(probe.steps - before);
    EXPECT_NEAR(rb.velocity().y, fallen, 1e-3f);
    EXPECT_LT(n.worldPosition().y, 10.f);

    rb.setUseGravity(false);
    frames(30);
    EXPECT_NEAR(rb.velocity().y, fallen, 1e-3f);
}

TEST_F(Physics, KinematicBodyTravelsToMovePositionAndPushes) {
    Node& pusher = box("pusher", {0, 0, 0}, Kind::Kinematic, false);
    Node& crate = box("crate", {1.5f, 0, 0}, Kind::Dynamic, false);
    auto& rb = *pusher.getComponent<Rigidbody>();
    auto& probe = *pusher.getComponent<Probe>();
    frames(2);
    const int before = probe.steps;
    rb.movePosition({0.1f, 0, 0});
    while (probe.steps == before) frames(1);
    ASSERT_EQ(probe.steps - before, 1);
    EXPECT_NEAR(pusher.worldPosition().x, 0.1f, 1e-6f);
    EXPECT_NEAR(rb.velocity().x, 0.1f / 0.02f, 1e-2f);  // implied by the move

    slideTo(pusher, 1.f, 20);
    EXPECT_GT(crate.getComponent<Rigidbody>()->velocity().x, 0.5f);
    EXPECT_GT(crate.worldPosition().x, 1.9f);
}

TEST_F(Physics, DynamicMovePositionTeleportsAndKeepsVelocity) {
    Node& n = box("body", {0, 0, 0}, Kind::Dynamic, false);
    auto& rb = *n.getComponent<Rigidbody>();
    rb.setVelocity({0, 0, 1});
    rb.movePosition({5, 0, 0});
    frames(2);
    EXPECT_NEAR(n.worldPosition().x, 5.f, 1e-5f);
    EXPECT_NEAR(rb.velocity().z, 1.f, 1e-5f);
}

// A body and a trigger of its own node are told of the node's changes by
// one listener; either leaving must leave the other following the node.
TEST_F(Physics, BodyAndTriggerOnOneNodeEachFollowItWhenTheOtherLeaves) {
    for (bool bodyLeaves : {true, false}) {
        SCOPED_TRACE(bodyLeaves ? "the body leaves" : "the trigger leaves");
        Node& n = node("both", {10, -1, 0}, [](Node& b) {
            b.addComponent<BoxCollider>();
            auto& zone = b.addComponent<BoxCollider>();
            zone.isTrigger = true;
            zone.center = {0, 5, 0};
            auto& rb = b.addComponent<Rigidbody>();
            rb.isKinematic = true;
            rb.useGravity = false;
        });
        frames(1);
        if (bodyLeaves)
            n.getComponent<Rigidbody>()->destroySelf();
        else
            n.components()[1]->destroySelf();
        frames(1);
        n.setWorldPosition({0, -1, 0});
        auto solid = physics().raycast({0, 0, 0}, {0, -1, 0}, 2);
        ASSERT_TRUE(solid);
        EXPECT_NEAR(solid->distance, 0.5f, 1e-3f);
        auto zone = physics().raycast({0, 6, 0}, {0, -1, 0}, 2, kDefaultLayers, true);
        EXPECT_EQ(bool(zone), bodyLeaves);
        EXPECT_FALSE(physics().raycast({10, 0, 0}, {0, -1, 0}, 2));
        world().destroy(n);
        frames(1);
    }
}

// A move waits for a body away from the world and applies when it is back;
// moves of one step apply parent first, whatever order code called them in.
TEST_F(Physics, MovePositionWaitsForTheBodyAndMovesParentsFirst) {
    Node& away = box("away", {0, 0, 0}, Kind::Kinematic, false);
    away.getComponent<Rigidbody>()->movePosition({5, 0, 0});
    away.setActive(false);
    frames(2);
    away.setActive(true);
    frames(2);
    EXPECT_NEAR(away.worldPosition().x, 5.f, 1e-5f);

    Node& parent = box("parent", {0, 0, 10}, Kind::Kinematic, false);
    Node& child = box("child", {0, 0, 2}, Kind::Kinematic, false, &parent);
    frames(1);
    child.getComponent<Rigidbody>()->movePosition({10, 0, 12});
    parent.getComponent<Rigidbody>()->movePosition({3, 0, 10});
    frames(2);
    EXPECT_NEAR(parent.worldPosition().x, 3.f, 1e-5f);
    EXPECT_NEAR(child.worldPosition().x, 10.f, 1e-5f);
    EXPECT_NEAR(child.worldPosition().z, 12.f, 1e-5f);
}

struct FreezeCase {
    bool freeze;
};

void PrintTo(const FreezeCase& c, std::ostream* os) {
    *os << (c.freeze ? "frozen" : "free");
}

class Freeze : public Physics, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freeze, RotationLockKeepsABoxLevelOnASlope) {
    Node& slope = box("slope", {0, 0, 0}, Kind::Static, false);
    slope.setLocalScale({8, 1, 8});
    slope.setLocalRotation(eulerDegrees({0, 0, 25}));
    Node& n = node("crate", {0, 2, 0}, [&](Node& b) {
        b.addComponent<BoxCollider>();
        b.addComponent<Rigidbody>().freezeRotation = GetParam().freeze;
    });
    const Quat start = n.worldRotation();
    frames(90);
    const float turned = glm::degrees(glm::angle(glm::inverse(start) * n.worldRotation()));
    if (GetParam().freeze)
        EXPECT_EQ(n.worldRotation(), start);
    else
        EXPECT_GT(turned, 10.f);
    EXPECT_LT(n.worldPosition().y, 2.f);  // it fell in both cases
}

INSTANTIATE_TEST_SUITE_P(Bodies, Freeze, ::testing::Values(FreezeCase{true}, FreezeCase{false}));

// A crate dropped on the ground comes to rest and sleeps; whatever takes the
// ground away or pushes the crate must wake it, or it would hang in the air.
struct WakeCase {
    const char* name;
    std::function<void(Node& ground, Rigidbody& crate)> disturb;
    bool falls;  // it drops below the ground's top; else it only moves sideways
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class Sleep : public Physics, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(Sleep, ARestingCrateWakesWhenDisturbed) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({4, 1, 4});
    Node& crate = node("crate", {0, 1, 0}, [](Node& b) {
        b.addComponent<BoxCollider>();
        b.addComponent<Rigidbody>();
    });
    auto& rb = *crate.getComponent<Rigidbody>();
    frames(240);  // well past the time a body needs at rest to fall asleep
    const Vec3 rest = crate.worldPosition();
    ASSERT_NEAR(rest.y, 0.5f, 0.05f);
    const uint32_t version = crate.transformVersion();
    frames(30);
    EXPECT_EQ(crate.transformVersion(), version) << "a resting crate keeps still";

    GetParam().disturb(ground, rb);
    frames(30);
    if (GetParam().falls)
        EXPECT_LT(crate.worldPosition().y, rest.y - 0.5f);
    else
        EXPECT_GT(std::abs(crate.worldPosition().x - rest.x) + std::abs(crate.worldPosition().z - rest.z),
                  0.1f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Sleep,
                         ::testing::Values(WakeCase{"ground_deactivated",
                                                    [](Node& g, Rigidbody&) { g.setActive(false); }, true},
                                           WakeCase{"ground_moved_away",
                                                    [](Node& g, Rigidbody&) {
                                                        g.setWorldPosition({0, -0.5f, 20});
                                                    },
                                                    true},
                                           WakeCase{"impulse",
                                                    [](Node&, Rigidbody& r) {
                                                        r.addImpulse({0, 0, 3});
                                                    },
                                                    false},
                                           WakeCase{"velocity",
                                                    [](Node&, Rigidbody& r) {
                                                        r.setVelocity({3, 0, 0});
                                                    },
                                                    false},
                                           WakeCase{"gravity_off_and_on",
                                                    [](Node& g, Rigidbody& r) {
                                                        g.setActive(false);
                                                        r.setUseGravity(false);
                                                        r.setUseGravity(true);
                                                    },
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body that falls past everything can never land: far below the lowest
// collider it stops and sleeps instead of keeping every step busy. Anything
// still below it, a trigger too, keeps it going until then.
TEST_F(Physics, ABodyFallenFarBelowEverythingStopsThere) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({4, 1, 4});
    Node& net = box("net", {20, -30, 0}, Kind::Static, true);
    net.setLocalScale({4, 1, 4});
    auto crate = [&](const std::string& name, Vec3 at) -> Node& {
        return node(name, at, [](Node& b) {
            b.addComponent<BoxCollider>();
            b.addComponent<Rigidbody>();
            b.addComponent<Probe>();
        });
    };
    Node& lost = crate("lost", {-10, 1, 0});
    Node& caught = crate("caught", {20, 1, 0});
    caught.getComponent<Probe>()->journal = &journal;
    frames(240);
    EXPECT_THAT(journal, UnorderedElementsAre("caught<-net", "net<-caught"))
        << "the trigger below the ground counts";
    const float depth = lost.worldPosition().y;
    EXPECT_LT(depth, -30.f - 9.f) << "stopped before it had fallen past the lowest collider";
    EXPECT_GT(depth, -30.f - 12.f) << "kept falling far below everything";
    const uint32_t version = lost.transformVersion();
    frames(30);
    EXPECT_EQ(lost.transformVersion(), version) << "a lost body keeps still";
    EXPECT_EQ(lost.getComponent<Rigidbody>()->velocity(), Vec3(0.f));

    // What falls after it passes it by: down there it meets nothing more,
    // so it neither catches nor is knocked.
    Node& later = crate("later", {-10, 1, 0});
    frames(240);
    EXPECT_EQ(lost.transformVersion(), version) << "knocked by a body falling after it";
    EXPECT_NEAR(later.worldPosition().y, depth, 2.f) << "caught by a lost body";
    EXPECT_TRUE(later.getComponent<Rigidbody>()->isSleeping());

    // Code that moves it wakes it as usual: it falls on until it is low again.
    lost.setWorldPosition({-10, 5, 0});
    frames(30);
    EXPECT_LT(lost.worldPosition().y, 4.5f);
}

// Boxes piled on one spot would pair each with every other, a few kilobytes
// a pair: a thousand of them took over a gigabyte. The pairs between bodies
// are held to a budget; pairs with what has no body are not, so the pile
// still rests on the ground. Half the boxes carry a trigger of their own on a
// child node, and some lose their body while their child stays: every pair
// is let go of as it was counted, whichever way its objects leave.
TEST_F(Physics, BodiesPiledOnOneSpotHoldNoMoreThanTheBudgetOfPairs) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({200, 1, 200});
    constexpr int kPiled = 200;  // 19,900 pairs of their own objects alone
    static_assert(kPiled * (kPiled - 1) / 2 > kMaxBodyPairs);
    std::vector<Node*> pile;
    for (int i = 0; i < kPiled; ++i)
        pile.push_back(&node("box" + std::to_string(i), {0, 0.5f, 0}, [&](Node& n) {
            n.addComponent<BoxCollider>();
            n.addComponent<Rigidbody>();
            if (i % 2 == 0)
                node(
                    "hit", {0, 0.5f, 0}, [](Node& c) { c.addComponent<BoxCollider>().isTrigger = true; }, &n);
        }));
    frames(1);
    EXPECT_EQ(physics().bodyPairs(), kMaxBodyPairs) << "the pile fills the budget and goes no further";
    frames(60);
    EXPECT_LE(physics().bodyPairs(), kMaxBodyPairs);
    for (Node* n : pile) EXPECT_GT(n->worldPosition().y, 0.f) << n->name() << " fell through the ground";

    for (int i = 0; i < kPiled; i += 4) pile[size_t(i)]->getComponent<Rigidbody>()->destroySelf();
    frames(2);
    EXPECT_LE(physics().bodyPairs(), kMaxBodyPairs);
    for (Node* n : pile) world().destroy(*n);
    frames(1);
    EXPECT_EQ(physics().bodyPairs(), 0) << "pairs counted that were never let go of";
}

// A lost body that code brings back moves as it did before it was lost: a
// thrown brick settles and freezes again once it keeps still for a moment, a
// body of its own is left to Bullet's slower sleep.
TEST_F(Physics, ALostBodyBroughtBackMovesAsItDidBeforeItWasLost) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({4, 1, 4});
    Node& stack = node("stack", {0, 0, 0});
    auto crate = [&](const std::string& name, Vec3 at, Node* parent) -> Node& {
        return node(
            name, at,
            [](Node& b) {
                b.addComponent<BoxCollider>();
                b.addComponent<Rigidbody>().isKinematic = true;
            },
            parent);
    };
    Node& thrown = crate("thrown", {-10, 1, 0}, &stack);
    Node& alone = crate("alone", {-12, 1, 0}, nullptr);
    for (Node* n : {&thrown, &alone}) n->getComponent<Rigidbody>()->setKinematic(false);
    frames(240);
    for (Node* n : {&thrown, &alone}) {
        ASSERT_LT(n->worldPosition().y, -10.f) << n->name();
        ASSERT_TRUE(n->getComponent<Rigidbody>()->isSleeping()) << n->name() << " is not stopped down there";
    }
    thrown.setWorldPosition({-0.8f, 0.5f, 0});
    alone.setWorldPosition({0.8f, 0.5f, 0});
    frames(60);
    EXPECT_TRUE(thrown.getComponent<Rigidbody>()->isSleeping()) << "a thrown brick settles again";
    EXPECT_FALSE(alone.getComponent<Rigidbody>()->isSleeping())
        << "a body of its own froze like a thrown one";
    frames(120);
    EXPECT_TRUE(alone.getComponent<Rigidbody>()->isSleeping());
    EXPECT_NEAR(alone.worldPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(thrown.worldPosition().y, 0.5f, 0.05f);
}

TEST_F(Physics, WithoutAnyColliderNothingIsLost) {
    Node& body = node("body", {0, 0, 0}, [](Node& b) { b.addComponent<Rigidbody>(); });
    frames(240);
    EXPECT_LT(body.worldPosition().y, -60.f) << "a lone body falls freely";
    EXPECT_LT(body.getComponent<Rigidbody>()->velocity().y, -30.f);
}

// Bodies turned simulated together under one parent (a thrown stack) fly
// through each other, which spares the contacts of a column in the air; once
// one of them reaches something that stays put they push each other as usual,
// so a falling column piles up instead of sinking into itself.
TEST_F(Physics, ThrownSiblingsFlyThroughEachOtherAndPileUpWhereTheyLand) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({20, 1, 20});
    Node& heap = node("heap", {0, 0, 0});
    auto crate = [&](const std::string& name, Vec3 at, Node* parent) -> Node& {
        return node(
            name, at,
            [](Node& b) {
                b.addComponent<BoxCollider>();
                auto& rb = b.addComponent<Rigidbody>();
                rb.isKinematic = true;
                rb.freezeRotation = true;
            },
            parent);
    };
    // Overlapping by half their width: siblings stay so in the air, two
    // bodies of different parents are pushed apart at once.
    Node& left = crate("left", {-4, 6, 0}, &heap);
    Node& right = crate("right", {-3.5f, 6, 0}, &heap);
    Node& loneLeft = crate("loneLeft", {4, 6, 0}, nullptr);
    Node& loneRight = crate("loneRight", {4.5f, 6, 0}, nullptr);
    // A column of three, resting on one another, thrown up together.
    Node& low = crate("low", {0, 3, 0}, &heap);
    Node& mid = crate("mid", {0, 4, 0}, &heap);
    Node& high = crate("high", {0, 5, 0}, &heap);
    for (Node* n : {&left, &right, &loneLeft, &loneRight, &low, &mid, &high}) {
        auto& rb = *n->getComponent<Rigidbody>();
        rb.setKinematic(false);
        rb.addImpulse({0, 3, 0});
    }
    frames(20);
    EXPECT_NEAR(right.worldPosition().x - left.worldPosition().x, 0.5f, 1e-3f)
        << "siblings pushed apart in the air";
    EXPECT_GT(loneRight.worldPosition().x - loneLeft.worldPosition().x, 0.9f) << "other bodies did not push";
    EXPECT_NEAR(mid.worldPosition().y - low.worldPosition().y, 1.f, 1e-3f)
        << "the column came apart in the air";
    frames(240);
    EXPECT_NEAR(low.worldPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(mid.worldPosition().y, 1.5f, 0.05f) << "sank into the brick below where it landed";
    EXPECT_NEAR(high.worldPosition().y, 2.5f, 0.05f);
    EXPECT_GT(right.worldPosition().x - left.worldPosition().x, 0.9f) << "landed siblings still overlap";
}

// A thrown stack that has landed rests brick by brick, without waiting for
// its whole heap to keep still the way the simulation's own sleep does; a
// rested brick is out of the step, so whatever comes to move it or what it
// stands on must bring it back, or a runner would pass through a heap or a
// brick would hang in the air.
class Heap;

struct HeapCase {
    const char* name;
    std::function<void(Heap& t, Node& ground, std::vector<Node*>& heap)> disturb;
    bool fromWherePut =
        false;  // movement counts from where the disturbance left the heap, not where it rested
};

void PrintTo(const HeapCase& c, std::ostream* os) {
    *os << c.name;
}

class Heap : public Physics, public ::testing::WithParamInterface<HeapCase> {
public:
    /// A body that is not a thrown brick, moved across the heap by movePosition.
    void sweep(bool kinematic) {
        Heap& t = *this;
        Node& mover =
            t.box("mover", {-3, 1, 0}, kinematic ? Kind::Kinematic : Kind::Dynamic, false, nullptr, true);
        mover.getComponent<Rigidbody>()->freezeRotation = true;
        t.slideTo(mover, 3);
    }
    /// A stack thrown off as a finish throws one: kinematic bricks under a
    /// parent turned simulated at once with one velocity.
    std::vector<Node*> throwStack(const std::string& name, Vec3 at, int count, Vec3 velocity) {
        Node& base = node(name, at);
        std::vector<Node*> bricks;
        for (int i = 0; i < count; ++i)
            bricks.push_back(&node(
                name + std::to_string(i), {0, 0.5f + float(i), 0},
                [](Node& b) {
                    b.addComponent<BoxCollider>();
                    b.addComponent<Rigidbody>().isKinematic = true;
                },
                &base));
        for (Node* b : bricks) {
            auto& rb = *b->getComponent<Rigidbody>();
            rb.setKinematic(false);
            rb.setVelocity(velocity);
        }
        return bricks;
    }
};

TEST_P(Heap, ALandedStackRestsAtOnceAndWakesWhenDisturbed) {
    Node& ground = box("ground", {0, -0.5f, 0}, Kind::Static, false);
    ground.setLocalScale({12, 1, 12});
    std::vector<Node*> heap = throwStack("heap", {0, 0, 0}, 3, {0, 2, 0});
    // Up and down again, then a moment at rest: well short of the two
    // seconds the simulation's own sleep asks of a whole heap.
    frames(100);
    for (Node* b : heap) {
        EXPECT_TRUE(b->getComponent<Rigidbody>()->isSleeping()) << b->name() << " still in the step";
        EXPECT_NEAR(b->worldPosition().x, 0.f, 0.05f) << b->name() << " did not land in its column";
    }
    EXPECT_NEAR(heap[2]->worldPosition().y, 2.5f, 0.05f) << "the column sank into itself";
    auto hit = engine->physics().raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->node(), heap[2]) << "rays do not see a resting brick";

    std::vector<Vec3> before;
    for (Node* b : heap) before.push_back(b->worldPosition());
    GetParam().disturb(*this, ground, heap);
    if (GetParam().fromWherePut)
        for (size_t i = 0; i < heap.size(); ++i) before[i] = heap[i]->worldPosition();
    frames(30);
    float moved = 0;
    for (size_t i = 0; i < heap.size(); ++i)
        moved = std::max(moved, glm::length(heap[i]->worldPosition() - before[i]));
    EXPECT_GT(moved, 0.1f) << "the heap stayed where it rested";
}

INSTANTIATE_TEST_SUITE_P(
    Disturbances, Heap,
    ::testing::
        Values(HeapCase{"runner_pushes", [](Heap& t, Node&, std::vector<Node*>&) { t.sweep(false); }},
               HeapCase{"kinematic_pushes", [](Heap& t, Node&, std::vector<Node*>&) { t.sweep(true); }},
               HeapCase{"thrown_brick_knocks",
                        [](Heap& t, Node&, std::vector<Node*>&) {
                            t.throwStack("volley", {-5, 0.6f, 0}, 1, {15, 1, 0});
                        }},
               HeapCase{"ground_deactivated",
                        [](Heap&, Node& g, std::vector<Node*>&) { g.setActive(false); }},
               HeapCase{"moved_by_code",
                        [](Heap&, Node&, std::vector<Node*>& h) {
                            h[2]->setWorldPosition({0, 6, 0});
                        },
                        true},
               HeapCase{"impulse",
                        [](Heap&, Node&, std::vector<Node*>& h) {
                            h[2]->getComponent<Rigidbody>()->addImpulse({3, 0, 0});
                        }},
               HeapCase{
                   "velocity",
                   [](Heap&, Node&, std::vector<Node*>& h) {
                       h[0]->getComponent<Rigidbody>()->setVelocity({0, 0, 3});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::test
