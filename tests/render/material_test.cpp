// Shared materials, per-object copies and skinned mesh replacement: how the
// level dresses its themes, finish steps and characters.
#include <gmock/gmock.h>

#include <fstream>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/register.h"
#include "platform/render/shapes.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Every renderer a test makes draws the same box, so what differs between two of them is the
// material they hold.
class Materials : public EngineFixture {
protected:
    // A null material is accepted, which leaves the renderer with nothing to draw with until
    // material() is called on it. The component lives on a node of the fixture's world, so the
    // returned reference is good only while that node exists.
    MeshRenderer& renderer(const char* name, std::shared_ptr<Material> m) {
        auto& r = world().createNode(name).addComponent<MeshRenderer>();
        r.mesh = cube;
        r.setSharedMaterial(std::move(m));
        return r;
    }
    std::shared_ptr<Mesh> cube = makeBox("cube");
};

TEST_F(Materials, TextureChangeThroughOneUserIsSeenByEveryUser) {
    auto ground = std::make_shared<Material>("ground");
    MeshRenderer& a = renderer("a", ground);
    MeshRenderer& b = renderer("b", ground);
    auto theme = makeCheckerTexture("theme3", 8, 8, 2, {1, 0, 0, 1}, {0, 0, 1, 1});

    // The textures are written through a and read back through b. Both hold a pointer to the one
    // Material, so no call on b is needed for it to draw the new theme.
    for (std::string_view slot : {kEmissionMap, kMainTex}) a.sharedMaterial()->setTexture(slot, theme);
    for (std::string_view slot : {kEmissionMap, kMainTex}) {
        EXPECT_EQ(b.renderMaterial()->texture(slot), theme) << slot;
        EXPECT_EQ(b.sharedMaterial()->texture(slot), theme) << slot;
    }
    // A slot that was never set reads as null, and setting a slot to null clears that slot alone,
    // as the emission map below shows.
    EXPECT_EQ(b.sharedMaterial()->texture("_BumpMap"), nullptr);
    a.sharedMaterial()->setTexture(kMainTex, nullptr);
    EXPECT_EQ(b.renderMaterial()->texture(kMainTex), nullptr);
    EXPECT_EQ(b.renderMaterial()->texture(kEmissionMap), theme);
}

TEST_F(Materials, OwnCopyKeepsItsColourWhileTheSharedOneChanges) {
    auto step = std::make_shared<Material>("step");
    auto tex = makeSolidTexture("white", 2, 2, Color(1));
    step->setTexture(kMainTex, tex);
    MeshRenderer& first = renderer("1", step);
    MeshRenderer& second = renderer("2", step);
    MeshRenderer& plain = renderer("3", step);

    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // The first call to material() copies the shared material for that renderer, so red and green
    // land on two separate copies. Both copies exist before the shared one turns blue, so the blue
    // reaches only the third renderer, which never asked for a copy.
    first.material()->setColor(red);
    second.material()->setColor(green);
    step->setColor(blue);

    EXPECT_EQ(first.material()->color(), red);
    EXPECT_EQ(second.material()->color(), green);
    EXPECT_EQ(plain.renderMaterial()->color(), blue);
    EXPECT_EQ(first.renderMaterial(), first.material()) << "the copy is made once and drawn from then on";
    EXPECT_NE(first.material(), second.material());
    // Making a copy does not replace the shared pointer: sharedMaterial() still gives the
    // original, while renderMaterial() prefers the copy. Reading renderMaterial() makes no copy,
    // so the plain renderer still has none.
    EXPECT_EQ(first.sharedMaterial(), step);
    EXPECT_TRUE(first.hasOwnMaterial());
    EXPECT_FALSE(plain.hasOwnMaterial());
    EXPECT_EQ(first.material()->texture(kMainTex), tex) << "textures stay shared assets";
    EXPECT_EQ(first.material()->name(), "step (Instance)");

    // Handing the renderer another shared material drops its copy.
    first.setSharedMaterial(step);
    // The pointer handed over is the one the renderer already held, so the copy must go even when
    // the shared material does not change. Red would show here if the setter returned early on an
    // equal pointer.
    EXPECT_EQ(first.renderMaterial()->color(), blue);
}

TEST_F(Materials, CopyWithoutSharedMaterialIsAFreshOne) {
    MeshRenderer& r = renderer("bare", nullptr);
    // This has to come before material(): that call creates a white material for the renderer,
    // after which there is something to draw with.
    EXPECT_EQ(r.renderMaterial(), nullptr);
    ASSERT_NE(r.material(), nullptr);
    EXPECT_EQ(r.material()->color(), Color(1));
}

TEST_F(Materials, SkinnedMeshIsReplacedWhileSkeletonAndMaterialStay) {
    Node& character = world().createNode("character");
    Node& hips = world().createNode("hips");
    hips.setParent(&character);
    auto& skin = character.addComponent<SkinnedMeshRenderer>();
    auto look = std::make_shared<Material>("look");
    skin.setSharedMaterial(look);
    skin.bones = {&hips};
    auto robot = makeCapsule("robot"), knight = makeCapsule("knight", 0.4f, 1.8f);

    skin.setSharedMesh(robot);
    EXPECT_EQ(skin.sharedMesh(), robot);
    skin.setSharedMesh(knight);
    EXPECT_EQ(skin.sharedMesh(), knight);
    EXPECT_EQ(robot.use_count(), 1) << "the renderer no longer holds the old mesh";
    EXPECT_EQ(skin.sharedMaterial(), look);
    ASSERT_EQ(skin.bones.size(), 1u);
    EXPECT_EQ(skin.bones[0].get(), &hips);
    // The lookup by base class finds the skinned renderer too, so code that only needs a
    // RenderComponent need not know which kind a node carries.
    EXPECT_EQ(character.getComponent<RenderComponent>(), &skin);
}

TEST(SkinnedMesh, InverseBindPosesUndoTheRestHierarchy) {
    Mesh m("arm");
    m.setPositions({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    m.setIndices({0, 1, 2});
    // A bone gives its name, the index of its parent (-1 for a root), and its position and
    // rotation relative to that parent. The shoulder's turn about y leaves the elbow's offset (0,
    // 1, 0) unchanged, so the elbow rests at (0, 1, 0) + (0, 1, 0) = (0, 2, 0). Its own 45 degrees
    // turn its axes but do not move its origin.
    Bone root{"shoulder", -1, {0, 1, 0}, eulerDegrees({0, 90, 0})};
    Bone elbow{"elbow", 0, {0, 1, 0}, eulerDegrees({0, 0, 45})};
    m.setSkin(
        {{{0, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}},
        {root, elbow});
    // Taken after setSkin(), so the rise checked below comes from computing the bind poses and not
    // from the earlier edits.
    const uint32_t before = m.version();
    m.computeInverseBindPoses();
    EXPECT_GT(m.version(), before);
    EXPECT_TRUE(m.isSkinned());
    EXPECT_EQ(m.validate(), "");
    // The elbow sits at (0, 2, 0) in mesh space at rest: its bind pose maps it to the bone's origin.
    glm::vec4 local = m.bones()[1].inverseBindPose * glm::vec4(0, 2, 0, 1);
    EXPECT_NEAR(glm::length(Vec3(local)), 0.f, 1e-5f);
}

// One way to break a valid mesh. The spoil step is a plain function pointer, so its lambdas cannot
// capture anything, and the reason is a part of the message validate() must return.
struct BadMesh {
    const char* what;
    void (*spoil)(Mesh&);
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadMesh;
// without it a failing case would be printed as raw bytes.
void PrintTo(const BadMesh& c, std::ostream* os) {
    *os << c.what;
}

class MalformedMesh : public ::testing::TestWithParam<BadMesh> {};

TEST_P(MalformedMesh, ValidateNamesTheProblem) {
    Mesh m("tri");
    m.setPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.setIndices({0, 1, 2});
    // An empty string means no problem was found. Checking this first ties the later message to
    // the spoil step alone.
    ASSERT_EQ(m.validate(), "");
    GetParam().spoil(m);
    EXPECT_THAT(m.validate(), HasSubstr(GetParam().reason));
    EXPECT_THAT(m.validate(), HasSubstr("'tri'"));
}

// The last argument turns each case's label into part of the test name, so labels must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMesh,
    ::testing::Values(BadMesh{"normals", [](Mesh& m) { m.setNormals({kUp}); }, "1 normals for 3 positions"},
                      BadMesh{"index",
                              [](Mesh& m) {
                                  // Three positions allow indices 0 to 2, so 3 is the first one
                                  // out of range.
                                  m.setIndices({0, 1, 3});
                              },
                              "past the last vertex"},
                      BadMesh{"partial",
                              [](Mesh& m) {
                                  m.setIndices({0, 1});
                              },
                              "whole number of triangles"},
                      BadMesh{"weights",
                              [](Mesh& m) {
                                  // The third vertex gives bone 0 a weight of 0.5 and the others
                                  // nothing, so its total is 0.5 where 1 is required.
                                  m.setSkin({{}, {}, {{0, 0, 0, 0}, {0.5f, 0, 0, 0}}}, {Bone{"b"}});
                              },
                              "sum to 0.5"},
                      BadMesh{"bone",
                              [](Mesh& m) {
                                  // The weights sum to 1, so only the bone index is wrong: with a
                                  // single bone, 0 is the only valid one.
                                  m.setSkin({{}, {}, {{1, 0, 0, 0}, {1, 0, 0, 0}}}, {Bone{"b"}});
                              },
                              "uses bone 1 of 1"},
                      BadMesh{"order",
                              [](Mesh& m) {
                                  // The child at index 0 names bone 1 as its parent, but a parent
                                  // has to stand earlier in the list than its children.
                                  m.setSkin({{}, {}, {}}, {Bone{"child", 1}, Bone{"root"}});
                              },
                              "before its parent"}),
    [](const auto& info) { return std::string(info.param.what); });

/// Scene files name meshes, materials, textures and controllers by asset name.
class RenderSceneData : public EngineFixture {
protected:
    // Types and assets must be registered before a scene is opened, because loading looks both up
    // by name. Names are kept per asset type: "runner" is a mesh and also a controller, and each
    // field gets the one of its own type.
    RenderSceneData() {
        registerRenderTypes(engine->types());
        registerAnimTypes(engine->types());
        auto& a = engine->assets();
        a.add<Mesh>("brick", makeBox("brick", {1, 0.2f, 0.5f}));
        a.add<Mesh>("runner", makeCapsule("runner"));
        a.add<Material>("ground", std::make_shared<Material>("ground"));
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "runner";
        controller->parameters = {{"RunningSpeed", AnimatorParameterKind::Float, 0.f}};
        a.add<AnimatorController>("runner", controller);
    }
    // Returns an empty optional on success. The stream is a temporary, so it is flushed and closed
    // at the end of its statement, before the file is opened for loading; a named stream could
    // leave the text unwritten.
    std::optional<LoadError> openText(const std::string& json) {
        auto file = tmp.path() / "render_scene.json";
        std::ofstream(file) << json;
        return engine->scenes().openFile(file);
    }
    TempDir tmp;
};

TEST_F(RenderSceneData, FieldsResolveAssetsByName) {
    auto e = openText(R"({"nodes": [
      {"name": "Brick", "components": [{"type": "MeshRenderer", "mesh": "brick", "material": "ground",
                                        "castShadows": false}]},
      {"name": "Runner", "children": [{"name": "Hips"}], "components": [
        {"type": "SkinnedMeshRenderer", "sharedMesh": "runner", "material": "ground",
         "bones": ["Runner/Hips"]},
        {"type": "Animator", "controller": "runner"},
        {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "simulationSpace": "world",
         "bursts": [{"time": 0, "count": 12}], "startColor": [1, 0.8, 0, 1]}]}
    ]})");
    ASSERT_FALSE(e) << e->message();
    auto* brick = world().find("Brick")->getComponent<MeshRenderer>();
    // Pointers are compared, not contents: the component must share the registered asset instead
    // of holding a copy.
    EXPECT_EQ(brick->mesh, engine->assets().get<Mesh>("brick"));
    EXPECT_EQ(brick->sharedMaterial(), engine->assets().get<Material>("ground"));
    EXPECT_FALSE(brick->castShadows);

    Node* runner = world().find("Runner");
    auto* skin = runner->getComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(skin->sharedMesh(), engine->assets().get<Mesh>("runner"));
    ASSERT_EQ(skin->bones.size(), 1u);
    EXPECT_EQ(skin->bones[0].get(), runner->findChild("Hips"));
    EXPECT_TRUE(runner->getComponent<Animator>()->hasParameter("RunningSpeed"));

    auto* fx = runner->getComponent<ParticleSystem>();
    ASSERT_EQ(fx->bursts.size(), 1u);
    EXPECT_EQ(fx->bursts[0].count, 12);
    EXPECT_EQ(fx->startColor, Color(1, 0.8f, 0, 1));
    // A frame passes first to show that playOnAwake was read as false. The burst is then started
    // through the operation registered under the name "play", and it needs one more frame to emit
    // its 12 particles.
    frames(1);
    EXPECT_FALSE(fx->isPlaying());
    engine->types().of<ParticleSystem>().operation("play")->call(*fx);
    frames(1);
    EXPECT_EQ(fx->particleCount(), 12);
}

TEST_F(RenderSceneData, UnknownAssetNamesTheField) {
    auto e = openText(
        R"({"nodes": [{"name": "Brick", "components": [{"type": "MeshRenderer", "mesh": "nope"}]}]})");
    ASSERT_TRUE(e);
    // The error names the node, then the field as component type and field name joined by a dot.
    EXPECT_EQ(e->node, "Brick");
    EXPECT_EQ(e->field, "MeshRenderer.mesh");
}

}  // namespace
}  // namespace bw::test
