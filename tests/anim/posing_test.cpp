// From a clip to skinned vertices: the animator poses the bone nodes, the
// skinning matrices take the bind pose to that pose relative to the mesh's
// root, and the CPU reference moves each vertex by its weighted bones.
#include <gmock/gmock.h>

#include "anim_bed.h"
#include "platform/render/skinning.h"
#include "runners/humanoid.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// An upper bone at y = 1 and a lower one hanging from a joint at y = 0.5.
std::shared_ptr<Mesh> twoBoneMesh() {
    auto mesh = std::make_shared<Mesh>("limb");
    mesh->setPositions({{0.f, 0.8f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.5f, 0.1f}});
    mesh->setNormals({{0.f, 0.f, 1.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 1.f}});
    mesh->setIndices({0, 1, 2});
    VertexSkin upper, lower, shared;
    upper.bones = {0, 0, 0, 0};
    lower.bones = {1, 0, 0, 0};
    shared.bones = {0, 1, 0, 0};
    shared.weights = {0.5f, 0.5f, 0.f, 0.f};
    Bone a, b;
    a.name = "Upper";
    a.restPosition = {0.f, 1.f, 0.f};
    b.name = "Lower";
    b.parent = 0;
    b.restPosition = {0.f, -0.5f, 0.f};
    mesh->setSkin({upper, lower, shared}, {a, b});
    mesh->computeInverseBindPoses();
    return mesh;
}

class Posing : public EngineFixture {
protected:
    Node& character = world().createNode("Character");
    Animator& anim = character.addComponent<Animator>();
    Node& armature = addChild(character, "Armature");
    Node& upper = addChild(armature, "Upper", {0.f, 1.f, 0.f});
    Node& lower = addChild(upper, "Lower", {0.f, -0.5f, 0.f});
    SkinnedMeshRenderer& skin = addChild(character, "Skin").addComponent<SkinnedMeshRenderer>();

    Posing() {
        skin.setSharedMesh(twoBoneMesh());
        EXPECT_EQ(bindBones(skin, armature), 0);
        // One state whose clip bends the lower bone 90° about x.
        engine->assets().add<AnimationClip>("bend", holdClip("bend", "Lower", turn(90.f, kRight)));
        auto c = std::make_shared<AnimatorController>();
        c->states = {{"Bent", "bend"}};
        anim.setController(c);
    }
};

TEST_F(Posing, AtRestTheMatricesAreIdentityAndNothingMoves) {
    for (const Mat4& m : skinningMatrices(skin))
        for (int i = 0; i < 4; ++i) expectNear(Vec3(m[i]), Vec3(Mat4(1.f)[i]), "rest");
    const SkinnedVertices v = skinVertices(*skin.sharedMesh(), skinningMatrices(skin));
    EXPECT_EQ(v.positions, skin.sharedMesh()->positions());
}

TEST_F(Posing, AClipTurningABoneMovesItsVerticesAboutTheJoint) {
    anim.advance(1.f / 60.f);
    EXPECT_NEAR(degreesOf(lower.localRotation()), 90.f, 1e-3f) << "the pose is in the scene graph";
    const SkinnedVertices v = skinVertices(*skin.sharedMesh(), skinningMatrices(skin));
    // Turning 90° about x takes −y to −z and +z to −y, about the joint at y = 0.5.
    struct Case {
        const char* what;
        Vec3 position, normal;
    };
    const Case cases[] = {
        {"on the upper bone: stays", {0.f, 0.8f, 0.f}, {0.f, 0.f, 1.f}},
        {"on the lower bone: turns with it", {0.f, 0.5f, -0.5f}, {0.f, -1.f, 0.f}},
        {"shared half and half: half-way", {0.f, 0.45f, 0.05f}, glm::normalize(Vec3(0.f, -0.5f, 0.5f))},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        expectNear(v.positions[i], cases[i].position, cases[i].what);
        expectNear(v.normals[i], cases[i].normal, cases[i].what);
    }
}

TEST_F(Posing, MatricesAreRelativeToTheRootSoMovingTheRunnerChangesNone) {
    anim.advance(1.f / 60.f);
    const std::vector<Mat4> here = skinningMatrices(skin);
    character.setLocalPosition({3.f, 0.5f, -7.f});
    character.setLocalRotation(turn(70.f));
    const std::vector<Mat4> there = skinningMatrices(skin);
    ASSERT_EQ(here.size(), there.size());
    for (size_t b = 0; b < here.size(); ++b)
        for (int i = 0; i < 4; ++i) expectNear(Vec3(there[b][i]), Vec3(here[b][i]), "moved runner");
    // What a shader draws: the root's world matrix times the skinned vertex.
    const Vec3 drawn = Vec3(skinRoot(skin).worldMatrix() *
                            glm::vec4(skinVertices(*skin.sharedMesh(), there).positions[1], 1.f));
    expectNear(drawn, Vec3(lower.worldMatrix() * glm::vec4(0.f, -0.5f, 0.f, 1.f)), "drawn where the bone is");
}

TEST_F(Posing, ABoneWithoutANodeStaysAtItsBindPose) {
    anim.advance(1.f / 60.f);
    world().destroy(lower);
    frames(1);
    const std::vector<Mat4> m = skinningMatrices(skin);
    ASSERT_EQ(m.size(), 2u);
    for (int i = 0; i < 4; ++i) expectNear(Vec3(m[1][i]), Vec3(Mat4(1.f)[i]), "dead bone");
    EXPECT_EQ(skinVertices(*skin.sharedMesh(), m).positions[1], Vec3(0.f));
    anim.advance(1.f / 60.f);  // the animator skips the node it lost
}

TEST_F(Posing, EveryCharacterFollowsItsSkeletonInEveryPose) {
    // In the hop the left lower leg tucks up: its vertices move rigidly with
    // that bone, and the foot leaves the ground.
    CharacterRig rig = makeCharacterRig(*engine, 5);
    rig.anim.setFloat("RunningSpeed", 10);
    rig.anim.setBool("InJump", true);
    for (int i = 0; i < 60; ++i) rig.anim.advance(1.f / 60.f);
    ASSERT_EQ(rig.anim.currentState(), "Jump");
    const Mesh& mesh = *rig.skin.sharedMesh();
    const std::vector<Mat4> m = skinningMatrices(rig.skin);
    const SkinnedVertices v = skinVertices(mesh, m);
    const Node& shin = *rig.armature.findPath(humanoidPath(kLowerLegL));
    const Mat4 toRoot = glm::inverse(rig.armature.worldMatrix());
    const Mat4& toBone = mesh.bones()[kLowerLegL].inverseBindPose;
    float lowest = 1e9f;
    int checked = 0;
    for (size_t i = 0; i < v.positions.size(); ++i) {
        if (mesh.skin()[i].bones[0] != kLowerLegL || mesh.skin()[i].weights[0] != 1.f) continue;
        // The vertex in the bone's own space at bind time, placed where the bone is now.
        const Vec3 local = Vec3(toBone * glm::vec4(mesh.positions()[i], 1.f));
        expectNear(v.positions[i], Vec3(toRoot * shin.worldMatrix() * glm::vec4(local, 1.f)), "shin vertex");
        lowest = std::min(lowest, v.positions[i].y);
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(lowest, 0.15f) << "the tucked foot is off the ground";
}

}  // namespace
}  // namespace bw::test
