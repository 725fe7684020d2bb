// The 3D pass seen in pixels: lighting, handedness, shared and own
// materials, instancing, skinning, particles and world labels.
#include "platform/render/gl/scene_pass.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/shapes.h"
#include "platform/ui/text.h"
#include "render_gl/gl_fixture.h"

namespace bw::test {
namespace {

class GlScene : public GlFixture {
protected:
    MeshRenderer& box(Vec3 at, std::shared_ptr<Material> m, float yaw = 0.f, Vec3 size = Vec3(1.f)) {
        Node& n = engine->world().createNode("Box");
        n.setLocalPosition(at);
        n.setLocalRotation(eulerDegrees(Vec3(0.f, yaw, 0.f)));
        n.setLocalScale(size);
        auto& r = n.addComponent<MeshRenderer>();
        r.mesh = cube;
        r.setSharedMaterial(std::move(m));
        return r;
    }
    static std::shared_ptr<Material> flat(Color c) {
        auto m = std::make_shared<Material>("flat", "unlit");
        m->setColor(c);
        return m;
    }
    std::shared_ptr<Mesh> cube = makeBox("cube");
};

TEST_F(GlScene, TheSideFacingTheSunIsBrighterThanTheSideAway) {
    camera();
    renderer->look().sunDirection = Vec3(-1.f, 0.1f, 0.f);  // the sun is on the left
    auto grey = std::make_shared<Material>("grey");
    grey->setColor({0.8f, 0.8f, 0.8f, 1.f});
    box({0, 0, 4}, grey, 45.f);  // two faces toward the camera, one turned left, one right
    frames();
    const Rgb lit = atFraction(0.42f, 0.5f), away = atFraction(0.58f, 0.5f);
    EXPECT_GT(lit.luma(), away.luma() + 40) << lit << " vs " << away;
    // Away from the sun the ambient light still shows the surface.
    EXPECT_GT(away.luma(), 40) << away;
}

TEST_F(GlScene, ABoxShadowsTheGroundBelowIt) {
    camera({0, 6, -6}, 45.f);  // looking at the origin
    renderer->look().shadows = true;
    renderer->look().sunDirection = Vec3(0.f, 1.f, 0.02f);  // the sun high overhead
    auto grey = std::make_shared<Material>("grey");
    grey->setColor({0.8f, 0.8f, 0.8f, 1.f});
    box({0, -0.05f, 0}, grey, 0.f, Vec3(20.f, 0.1f, 20.f));
    box({0, 1.5f, 0}, grey, 0.f, Vec3(0.8f));
    frames();
    const Rgb under = atFraction(0.5f, 0.5f), aside = atFraction(0.85f, 0.5f);
    EXPECT_LT(under.luma() + 30, aside.luma()) << under << " vs " << aside;
    renderer->look().shadows = false;
    frames();
    EXPECT_TRUE(near(atFraction(0.5f, 0.5f), atFraction(0.85f, 0.5f), 8))
        << "without shadows the ground is even";
}

TEST_F(GlScene, AFinelyDividedCasterStillShadowsTheGround) {
    // Finer than the shadow map's texels: the map draws it folded onto them.
    camera({0, 6, -6}, 45.f);
    renderer->look().shadows = true;
    renderer->look().sunDirection = Vec3(0.f, 1.f, 0.02f);
    auto grey = std::make_shared<Material>("grey");
    grey->setColor({0.8f, 0.8f, 0.8f, 1.f});
    box({0, -0.05f, 0}, grey, 0.f, Vec3(20.f, 0.1f, 20.f));
    Node& ball = engine->world().createNode("Ball");
    ball.setLocalPosition({0, 1.5f, 0});
    auto& r = ball.addComponent<MeshRenderer>();
    r.mesh = makeSphere("ball", 0.6f, 192, 96);
    r.setSharedMaterial(grey);
    frames(2);
    const Rgb under = atFraction(0.5f, 0.5f), aside = atFraction(0.85f, 0.5f);
    EXPECT_LT(under.luma() + 30, aside.luma()) << under << " vs " << aside;
}

// The shadow map's folded casters: fewer triangles over the same vertices,
// never a corner shared by parts that follow different bones.
TEST(ShadowFolding, KeepsTheShapeOnTheMeshsOwnVerticesAndNeverJoinsDifferentBones) {
    const float cell = 0.035f;
    // A sphere finer than the cells folds to fewer triangles, none of them a
    // line or a point, spanning the same box to within a cell.
    auto ball = makeSphere("ball", 0.6f, 192, 96);
    const std::vector<uint32_t> folded = gl::foldedIndices(*ball, cell);
    EXPECT_LT(folded.size(), ball->indices().size() / 2);
    Vec3 lo(1e9f), hi(-1e9f);
    for (size_t t = 0; t + 2 < folded.size(); t += 3) {
        EXPECT_TRUE(folded[t] != folded[t + 1] && folded[t + 1] != folded[t + 2] &&
                    folded[t] != folded[t + 2]);
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(folded[t + k], uint32_t(ball->vertexCount()));
            lo = glm::min(lo, ball->positions()[folded[t + k]]);
            hi = glm::max(hi, ball->positions()[folded[t + k]]);
        }
    }
    EXPECT_LT(glm::length(lo - Vec3(-0.6f)), 2.f * cell) << lo.x << " " << lo.y << " " << lo.z;
    EXPECT_LT(glm::length(hi - Vec3(0.6f)), 2.f * cell) << hi.x << " " << hi.y << " " << hi.z;

    // Two copies of one fine grid in the same place, the first following bone
    // 0 and the second bone 1 (a limb lying on another): each folded triangle
    // keeps to one copy.
    auto grid = makePlane("grid", Vec2(1.f), 64);
    const size_t n = grid->positions().size();
    std::vector<Vec3> positions = grid->positions();
    positions.insert(positions.end(), grid->positions().begin(), grid->positions().end());
    std::vector<uint32_t> indices = grid->indices();
    for (uint32_t i : grid->indices()) indices.push_back(i + uint32_t(n));
    std::vector<VertexSkin> skin(2 * n);
    for (size_t v = n; v < 2 * n; ++v) skin[v].bones = {1, 0, 0, 0};
    Mesh twin("twin");
    twin.setPositions(positions);
    twin.setIndices(indices);
    twin.setSkin(skin, {Bone{}, Bone{}});
    const std::vector<uint32_t> twinFolded = gl::foldedIndices(twin, cell);
    ASSERT_FALSE(twinFolded.empty());
    EXPECT_LT(twinFolded.size(), indices.size());
    size_t inFirst = 0, inSecond = 0;
    for (size_t t = 0; t + 2 < twinFolded.size(); t += 3) {
        const bool first = twinFolded[t] < n;
        EXPECT_TRUE((twinFolded[t + 1] < n) == first && (twinFolded[t + 2] < n) == first)
            << "triangle " << t / 3;
        ++(first ? inFirst : inSecond);
    }
    EXPECT_EQ(inFirst, inSecond) << "each copy folds as it would alone";

    // A plain box has nothing to fold.
    auto cube = makeBox("cube");
    EXPECT_EQ(gl::foldedIndices(*cube, cell).size(), cube->indices().size());
}

TEST_F(GlScene, ShadowsFallAwayFromTheSun) {
    camera({0, 10, 0}, 90.f);  // straight down: +x right, +z up the picture
    renderer->look().shadows = true;
    renderer->look().sunDirection = Vec3(-1.f, 1.f, 0.f);  // low in the west (−x)
    auto grey = std::make_shared<Material>("grey");
    grey->setColor({0.8f, 0.8f, 0.8f, 1.f});
    box({0, -0.05f, 0}, grey, 0.f, Vec3(20.f, 0.1f, 20.f));
    box({0, 1.f, 0}, grey, 0.f, Vec3(0.6f));
    frames();
    // The box 1 unit up throws its shadow 1 unit east, to the right of it.
    const float unit = 0.5f / (10.f * 0.4877f * 2.f / 3.f);  // picture widths per scene unit at the ground
    const Rgb east = atFraction(0.5f + unit, 0.5f), west = atFraction(0.5f - unit, 0.5f);
    EXPECT_LT(east.luma() + 30, west.luma()) << east << " vs " << west;
}

TEST_F(GlScene, PlusXIsOnTheRightAndPlusYIsUp) {
    camera();
    box({0.8f, 0, 4.5f}, flat({1, 0, 0, 1}), 0.f, Vec3(0.4f));
    box({-0.8f, 0, 4.5f}, flat({0, 0, 1, 1}), 0.f, Vec3(0.4f));
    box({0, 0.8f, 4.5f}, flat({0, 1, 0, 1}), 0.f, Vec3(0.4f));
    frames();
    EXPECT_TRUE(near(atFraction(0.77f, 0.5f), {255, 0, 0})) << atFraction(0.77f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.23f, 0.5f), {0, 0, 255})) << atFraction(0.23f, 0.5f);
    // The picture's rows run from the top: +y is nearer the first row.
    EXPECT_TRUE(near(atFraction(0.5f, 0.5f - 0.27f * 2.f / 3.f), {0, 255, 0})) << atFraction(0.5f, 0.32f);
}

TEST_F(GlScene, AHalfSizeScenePassStillFillsTheScreen) {
    renderer->settings().sceneScale = 0.5f;
    camera();
    box({0.8f, 0, 4.5f}, flat({1, 0, 0, 1}), 0.f, Vec3(0.4f));
    frames();
    EXPECT_EQ(renderer->sceneSize(), glm::ivec2(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(near(atFraction(0.77f, 0.5f), {255, 0, 0})) << atFraction(0.77f, 0.5f);
    EXPECT_FALSE(near(atFraction(0.23f, 0.5f), {255, 0, 0}, 60)) << atFraction(0.23f, 0.5f);
}

TEST_F(GlScene, ATextureChangeOnASharedMaterialIsSeenByEveryUser) {
    camera();
    auto ground = flat({1, 1, 1, 1});
    auto red = makeSolidTexture("red", 4, 4, {1, 0, 0, 1});
    auto blue = makeSolidTexture("blue", 4, 4, {0, 0, 1, 1});
    ground->setTexture(kMainTex, red);
    MeshRenderer& a = box({-0.7f, 0, 4}, ground, 0.f, Vec3(0.6f));
    box({0.7f, 0, 4}, ground, 0.f, Vec3(0.6f));
    frames();
    EXPECT_TRUE(near(atFraction(0.27f, 0.5f), {255, 0, 0})) << atFraction(0.27f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.73f, 0.5f), {255, 0, 0})) << atFraction(0.73f, 0.5f);

    a.sharedMaterial()->setTexture(kMainTex, blue);
    frames();
    EXPECT_TRUE(near(atFraction(0.27f, 0.5f), {0, 0, 255})) << atFraction(0.27f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.73f, 0.5f), {0, 0, 255})) << atFraction(0.73f, 0.5f);

    // New pixels in the same texture asset reach the screen too.
    blue->setPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    frames();
    EXPECT_TRUE(near(atFraction(0.27f, 0.5f), {255, 255, 255})) << atFraction(0.27f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.73f, 0.5f), {255, 255, 255})) << atFraction(0.73f, 0.5f);
}

TEST_F(GlScene, AnObjectsOwnMaterialColourLeavesTheOthersAlone) {
    camera();
    auto step = flat({1, 1, 1, 1});
    MeshRenderer& a = box({-0.7f, 0, 4}, step, 0.f, Vec3(0.6f));
    box({0.7f, 0, 4}, step, 0.f, Vec3(0.6f));
    a.material()->setColor({0, 1, 0, 1});
    frames();
    EXPECT_TRUE(near(atFraction(0.27f, 0.5f), {0, 255, 0})) << atFraction(0.27f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.73f, 0.5f), {255, 255, 255})) << atFraction(0.73f, 0.5f);
    // The shared one still changes its other users.
    step->setColor({1, 0, 1, 1});
    frames();
    EXPECT_TRUE(near(atFraction(0.27f, 0.5f), {0, 255, 0})) << atFraction(0.27f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.73f, 0.5f), {255, 0, 255})) << atFraction(0.73f, 0.5f);
}

TEST_F(GlScene, FiveHundredBricksTakeAHandfulOfDrawCallsAndUnseenOnesNone) {
    camera({0, 34, 12.5f}, 90.f);  // high above the field, looking down
    renderer->look().shadows = true;
    auto brickMat = std::make_shared<Material>("brick");
    brickMat->setColor({0.95f, 0.6f, 0.3f, 1});
    auto brick = makeRoundedBox("brick", {1.f, 0.25f, 1.f}, 0.04f, 1);
    auto place = [&](Vec3 at) -> MeshRenderer& {
        Node& n = engine->world().createNode("Brick");
        n.setLocalPosition(at);
        auto& r = n.addComponent<MeshRenderer>();
        r.mesh = brick;
        r.setSharedMaterial(brickMat);
        return r;
    };
    for (int i = 0; i < 500; ++i) {
        MeshRenderer& r = place({float(i % 20 - 10) * 1.05f, 0.f, float(i / 20) * 1.05f});
        // Finish steps wear their own colours: copies still batch with the rest.
        if (i % 50 == 0) r.material()->setColor(hsvToRgb(float(i) / 500.f, 0.7f, 1.f));
    }
    for (int i = 0; i < 100; ++i)
        place({float(i % 10) * 1.5f, 40.f, float(i / 10) * 1.5f});  // above the camera
    frames();
    EXPECT_EQ(renderer->stats().instances, 500) << "what the camera cannot see is not drawn";
    EXPECT_LE(renderer->stats().batches, 2);
    // Bricks, the shadow map's bricks, the sky.
    EXPECT_LE(renderer->drawCalls(), 5);
    // The field is in the picture: next to its middle (a brick of its own
    // colour) lies a brick of the shared one.
    const Rgb mid = atFraction(0.547f, 0.5f);
    EXPECT_GT(mid.r, mid.b + 40) << mid;
}

TEST_F(GlScene, SkinnedMeshFollowsItsBones) {
    camera();
    auto mesh = makeBox("skinned", Vec3(0.5f));
    Bone root;
    root.name = "root";
    mesh->setSkin(std::vector<VertexSkin>(size_t(mesh->vertexCount())), {root});
    mesh->computeInverseBindPoses();
    Node& character = engine->world().createNode("Character");
    character.setLocalPosition({0, 0, 4});
    Node& bone = engine->world().createNode("Bone");
    bone.setParent(&character, false);
    auto& skin = character.addComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh(mesh);
    skin.setSharedMaterial(flat({1, 1, 0, 1}));

    // No bones set: drawn rigid at the node.
    frames();
    EXPECT_TRUE(near(atFraction(0.5f, 0.5f), {255, 255, 0})) << atFraction(0.5f, 0.5f);

    skin.bones = {Ref<Node>(&bone)};
    bone.setLocalPosition({0.9f, 0, 0});
    frames();
    EXPECT_FALSE(near(atFraction(0.5f, 0.5f), {255, 255, 0})) << atFraction(0.5f, 0.5f);
    EXPECT_TRUE(near(atFraction(0.5f + 0.5f * 0.9f / (4.f * 0.4877f * 2.f / 3.f), 0.5f), {255, 255, 0}))
        << "the box moved with its bone";
}

TEST_F(GlScene, ParticlesAreDrawnWhereTheyLive) {
    camera();
    Node& n = engine->world().createNode("Puff");
    auto& ps = n.addComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.simulationSpace = "world";
    ps.startSpeed = 0;
    ps.shapeRadius = 0;
    ps.startSize = 0.8f;
    ps.startColor = {1, 0, 0, 1};
    ps.material = std::make_shared<Material>("effect", "particle");
    frames();  // the system starts
    ps.emit(1);
    std::vector<Particle> live;
    ps.getParticles(live);
    ASSERT_EQ(live.size(), 1u);
    live[0].position = {0.f, 0.f, 3.f};
    ps.setParticles(live);
    frames();
    EXPECT_EQ(renderer->stats().particles, 1);
    const Rgb c = atFraction(0.5f, 0.5f);
    EXPECT_GT(c.r, 200) << c;
    EXPECT_LT(c.g, 80) << c;
    EXPECT_FALSE(near(atFraction(0.2f, 0.5f), c, 40)) << "a particle, not a wash";
}

TEST_F(GlScene, ALabelOutsideTheCanvasIsDrawnInTheWorld) {
    camera();
    Node& n = engine->world().createNode("Label");
    n.setLocalPosition({0, 0, 3});
    auto& t = n.addComponent<Text>();
    t.text = "8";
    t.fontSize = 150;  // 1.5 scene units an em
    t.color = {1, 1, 1, 1};
    frames();
    EXPECT_GE(renderer->stats().glyphs, 1);
    // A white figure around the middle of the picture, and sky far from it.
    int white = 0;
    for (int y = picture.height / 3; y < picture.height * 2 / 3; ++y)
        for (int x = picture.width / 3; x < picture.width * 2 / 3; ++x)
            if (at(x, y).luma() > 235) ++white;
    EXPECT_GT(white, 100);
    EXPECT_LT(atFraction(0.05f, 0.05f).luma(), 235);
}

}  // namespace
}  // namespace bw::test
