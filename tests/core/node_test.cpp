// Node hierarchy and transforms: the operations the game leans on.
#include <gmock/gmock.h>

#include "platform/core/parse.h"
#include "platform/core/random.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Nodes : public EngineFixture {};

TEST_F(Nodes, ReparentKeepsWorldPoseAndNullParentMeansRoot) {
    Node& a = world().createNode("a");
    a.setLocalPosition({10, 0, 0});
    a.setLocalRotation(eulerDegrees({0, 90, 0}));
    a.setLocalScale({2, 2, 2});
    Node& b = world().createNode("b");
    b.setLocalPosition({10, 0, 4});

    b.setParent(&a);
    expectNear(b.worldPosition(), {10, 0, 4});
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(a.child(0), &b);
    EXPECT_EQ(b.siblingIndex(), 0);
    // Moving the parent carries the child along.
    a.setWorldPosition({0, 0, 0});
    expectNear(b.worldPosition(), {0, 0, 4});

    b.setParent(nullptr);
    expectNear(b.worldPosition(), {0, 0, 4});
    expectNear(b.lossyScale(), {1, 1, 1});
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(b.siblingIndex(), 1);  // last root
}

// The cached matrix is worked out on its upper three rows only; it must be
// the full product of the chain's translate · rotate · scale matrices, to the
// bit (the simulation reads poses from it), and follow a moved ancestor.
TEST_F(Nodes, WorldMatrixIsTheChainsFullProduct) {
    const struct {
        Vec3 position, degrees, scale;
    } chain[] = {{{3.5f, -1.25f, 7}, {10, 35, -20}, {1, 1, 1}},
                 {{-0.3f, 2, 0.7f}, {0, -90, 0}, {2, 0.5f, 3}},
                 {{0.1f, 0.2f, -0.45f}, {-33, 12, 71}, {0.2f, 0.2f, 0.2f}},
                 {{0, 0.125f, 0}, {0, 0, 0}, {1, 1, 1}}};
    std::vector<Node*> nodes;
    for (const auto& c : chain) {
        Node& n = world().createNode("n");
        if (!nodes.empty()) n.setParent(nodes.back(), false);
        n.setLocalPosition(c.position);
        n.setLocalRotation(eulerDegrees(c.degrees));
        n.setLocalScale(c.scale);
        nodes.push_back(&n);
    }
    const auto full = [&] {
        Mat4 m(1.f);
        for (const Node* n : nodes)
            m = m * (glm::translate(Mat4(1.f), n->localPosition()) * glm::mat4_cast(n->localRotation()) *
                     glm::scale(Mat4(1.f), n->localScale()));
        return m;
    };
    EXPECT_EQ(nodes.back()->worldMatrix(), full());
    nodes[1]->setLocalRotation(eulerDegrees({5, 200, -8}));
    nodes[0]->setWorldPosition({-4, 9.5f, 0.25f});
    EXPECT_EQ(nodes.back()->worldMatrix(), full());
}

// A move walks only as far below as someone follows: stale subtrees nobody
// follows are skipped. What is followed must still see every move above it,
// however stale its matrix, and what is skipped must still be placed right.
TEST_F(Nodes, MovesReachWhatIsFollowedAndSkippedNodesStayRight) {
    struct Counter final : TransformListener {
        int told = 0;
        void transformChanged(Node&) override { ++told; }
    };
    Node& root = world().createNode("root");
    Node& mid = world().createNode("mid");
    Node& read = world().createNode("read");    // its version is read
    Node& heard = world().createNode("heard");  // it has a listener for moves
    Node& layerOnly = world().createNode("layerOnly");
    Node& skipped = world().createNode("skipped");
    mid.setParent(&root, false);
    for (Node* n : {&read, &heard, &layerOnly, &skipped}) n->setParent(&mid, false);
    mid.setLocalPosition({0, 1, 0});
    skipped.setLocalPosition({0, 0, 2});
    Counter onMoves, onLayer;
    heard.setTransformListener(&onMoves);
    layerOnly.setTransformListener(&onLayer, false);

    uint32_t seen = read.transformVersion();
    const uint32_t heardSeen = heard.listenedVersion();
    for (int i = 1; i <= 3; ++i) {
        // Nothing reads a matrix in between: every node below stays stale.
        root.setLocalPosition({float(i), 0, 0});
        EXPECT_NE(read.transformVersion(), seen) << "move " << i;
        seen = read.transformVersion();
        EXPECT_EQ(onMoves.told, i);
    }
    EXPECT_NE(heard.listenedVersion(), heardSeen);
    EXPECT_EQ(onLayer.told, 0) << "moves are not told to a layer-only listener";
    layerOnly.setLayer(3);
    EXPECT_EQ(onLayer.told, 1);
    mid.setLocalRotation(eulerDegrees({0, 90, 0}));
    expectNear(skipped.worldPosition(), {5, 1, 0});

    // Followed nodes carry their count with them when they change parents.
    Node& other = world().createNode("other");
    read.setParent(&other, true);
    seen = read.transformVersion();
    root.setLocalPosition({0, 0, 0});
    EXPECT_EQ(read.transformVersion(), seen) << "no longer below root";
    other.setLocalPosition({0, 0, 1});
    EXPECT_NE(read.transformVersion(), seen);
    heard.setTransformListener(nullptr);
    const int told = onMoves.told;
    root.setLocalPosition({1, 0, 0});
    EXPECT_EQ(onMoves.told, told);
    expectNear(skipped.worldPosition(), {3, 1, 0});
}

TEST_F(Nodes, InheritedActivity) {
    Node& a = world().createNode("a");
    Node& b = world().createNode("b");
    b.setParent(&a);
    a.setActive(false);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(world().find("b"), nullptr);  // find sees active nodes only
    a.setActive(true);
    EXPECT_EQ(world().find("b"), &b);
}

TEST_F(Nodes, YawLookAtAndMoveTowards) {
    Node& n = world().createNode("n");
    n.rotateYaw(90);  // positive turns right: forward becomes +x
    expectNear(n.forward(), {1, 0, 0});
    n.lookAt({0, 0, -5});
    expectNear(n.forward(), {0, 0, -1});
    expectNear(n.up(), {0, 1, 0});
    n.lookAt({3, 4, 0});  // up stays world up even when looking upward
    EXPECT_NEAR(glm::dot(n.right(), kUp), 0, 1e-5);

    expectNear(moveTowards(Vec3(0), Vec3(0, 0, 10), 3), {0, 0, 3});
    expectNear(moveTowards(Vec3(0), Vec3(0, 0, 1), 3), {0, 0, 1});  // never passes the target
}

TEST_F(Nodes, FindByTagAndComponentLookupUpTheChain) {
    Node& root = world().createNode("root");
    Node& kid = world().createNode("kid");
    kid.setParent(&root);
    kid.setTag("brick");
    EXPECT_EQ(world().findWithTag("brick").size(), 1u);
    EXPECT_EQ(root.findPath("kid"), &kid);
    EXPECT_EQ(kid.path(), "root/kid");
}

// The tag lookup keeps an index: it must follow every way a node gains,
// loses or changes its tag, its activity and its life.
TEST_F(Nodes, FindByTagFollowsRetaggingActivityAndRemoval) {
    auto names = [&](const char* tag) {
        std::vector<std::string> out;
        for (Node* n : world().findWithTag(tag)) out.push_back(n->name());
        return out;
    };
    Node& a = world().createNode("a");
    a.setTag("brick");
    auto staged = world().createDetached("b");
    staged->setTag("brick");
    auto inner = world().createDetached("c");
    inner->setTag("brick");
    world().attach(std::move(inner), staged.get());
    EXPECT_THAT(names("brick"), ::testing::ElementsAre("a")) << "a tree not yet in the world";
    Node& b = world().attach(std::move(staged));
    EXPECT_THAT(names("brick"), ::testing::ElementsAre("a", "b", "c")) << "in the order they joined";

    b.setActive(false);
    EXPECT_THAT(names("brick"), ::testing::ElementsAre("a"));
    b.setActive(true);
    a.setTag("ai");
    EXPECT_THAT(names("brick"), ::testing::ElementsAre("b", "c"));
    EXPECT_THAT(names("ai"), ::testing::ElementsAre("a"));
    a.setTag("Untagged");
    EXPECT_THAT(names("ai"), ::testing::IsEmpty());
    EXPECT_EQ(world().findWithTag("Untagged").size(), 1u) << "untagged nodes are found too";

    world().destroy(b);
    world().runRemovals();
    EXPECT_THAT(names("brick"), ::testing::IsEmpty()) << "a removed tree leaves the index";
    // Many nodes leaving one by one close up the holes and keep the order.
    std::vector<Node*> many;
    for (int i = 0; i < 9; ++i) {
        many.push_back(&world().createNode("m" + std::to_string(i)));
        many.back()->setTag("brick");
    }
    for (int i : {0, 2, 3, 5, 6, 8}) world().destroy(*many[size_t(i)]);
    world().runRemovals();
    EXPECT_THAT(names("brick"), ::testing::ElementsAre("m1", "m4", "m7"));
    world().clearScene();
    EXPECT_THAT(names("brick"), ::testing::IsEmpty());
}

TEST(Parse, DecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<int32_t> want;
    } cases[] = {{"7", 7},
                 {"-12", -12},
                 {"+3", 3},
                 {"0042", 42},
                 {"", std::nullopt},
                 {"1X", std::nullopt},
                 {" 1", std::nullopt},
                 {"2147483648", std::nullopt},
                 {"+-1", std::nullopt},
                 {"-", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parseInt(c.text), c.want) << c.text;
}

TEST(Parse, DecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<double> want;
    } cases[] = {{"1.5", 1.5},
                 {"-0.25", -0.25},
                 {"3", 3.0},
                 {".5", 0.5},
                 {"2.", 2.0},
                 {"1e3", 1e3},
                 {"1E-2", 1e-2},
                 {"4e+1", 40},
                 {"0.1", 0.1},
                 {"", std::nullopt},
                 {"-", std::nullopt},
                 {".", std::nullopt},
                 {"+1", std::nullopt},
                 {" 1", std::nullopt},
                 {"1 ", std::nullopt},
                 {"1e", std::nullopt},
                 {"1e+", std::nullopt},
                 {"e5", std::nullopt},
                 {"0x10", std::nullopt},
                 {"inf", std::nullopt},
                 {"nan", std::nullopt},
                 {"1,5", std::nullopt},
                 {"1.2.3", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parseDouble(c.text), c.want) << c.text;
}

TEST(RandomSource, RangesAndDeterminism) {
    Random a(5), b(5), c(6);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int32_t x = a.range(7);
        EXPECT_EQ(x, b.range(7));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 7);
        differs |= x != c.range(7);
        float f = a.range(0.5f, 1.f);
        b.range(0.5f, 1.f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(1.f, 1.f), 1.f);
    Color col = a.colorHSV(0, 1, 1, 1, 0.5f, 1);
    float mx = std::max({col.r, col.g, col.b}), mn = std::min({col.r, col.g, col.b});
    EXPECT_GE(mx, 0.5f);       // value is the largest channel
    EXPECT_NEAR(mn, 0, 1e-6);  // full saturation: the smallest is 0
    EXPECT_EQ(col.a, 1.f);
}

}  // namespace
}  // namespace bw::test
