// The generated characters: eight well-formed skinned meshes that look
// different from each other, all on the one humanoid skeleton the clips
// animate, and the armature a runner's character poses them with.
#include "runners/characters.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "platform/core/assets.h"
#include "platform/core/node.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinning.h"
#include "runners/humanoid.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

// Checks the generated character meshes as data, then the armature that poses them, then the
// portraits painted from them. The mesh tests get their meshes from registered(), which fills a
// new AssetLibrary and hands back shared pointers that outlive it. The armature test works in an
// engine world and calls buildArmature twice on one character, because the second call has to
// reuse the nodes of the first. The portrait test needs neither library nor world and paints
// straight from makeCharacterMesh.
std::vector<std::shared_ptr<Mesh>> registered() {
    AssetLibrary library;
    registerCharacters(library);
    std::vector<std::shared_ptr<Mesh>> out;
    for (int i = 0; i < kCharacterCount; ++i) out.push_back(library.get<Mesh>("char_" + std::to_string(i)));
    return out;
}

TEST(Characters, TwelveWellFormedSkinnedMeshes) {
    const auto meshes = registered();
    // The count is a literal on purpose of the check: registered() loops to kCharacterCount, so
    // comparing with that constant could not notice a change to it.
    ASSERT_EQ(meshes.size(), 12u);
    for (const auto& m : meshes) {
        ASSERT_TRUE(m) << "all twelve are registered";
        EXPECT_EQ(m->validate(), "");
        ASSERT_TRUE(m->isSkinned());
        EXPECT_EQ(m->colors().size(), m->positions().size());
        EXPECT_EQ(m->normals().size(), m->positions().size());
        for (const VertexSkin& s : m->skin()) {
            // Weights that sum to one and are not negative make each skinned vertex a true average
            // of its bones' transforms; another sum would scale the vertex.
            ASSERT_NEAR(s.weights.x + s.weights.y + s.weights.z + s.weights.w, 1.f, 1e-5f) << m->name();
            for (int k = 0; k < 4; ++k) ASSERT_GE(s.weights[k], 0.f) << m->name();
        }
        // Standing on the ground, facing +z, about as tall as a runner's capsule (1.8).
        EXPECT_NEAR(m->bounds().min.y, 0.f, 0.01f) << m->name();
        EXPECT_GT(m->bounds().size().y, 1.7f) << m->name();
        EXPECT_LT(m->bounds().size().y, 2.4f) << m->name();
        EXPECT_LT(std::abs(m->bounds().center().x), 0.01f) << m->name() << " is symmetric";
    }
}

TEST(Characters, AllShareTheHumanoidSkeletonAndUseEveryBone) {
    const std::vector<Bone> skeleton = humanoidBones();
    ASSERT_EQ(skeleton.size(), size_t(kHumanoidBoneCount));
    for (const auto& m : registered()) {
        ASSERT_EQ(m->bones().size(), skeleton.size()) << m->name();
        // Order matters as much as content, because a vertex's skin names its bones by index into
        // this list.
        for (size_t b = 0; b < skeleton.size(); ++b) {
            EXPECT_EQ(m->bones()[b].name, skeleton[b].name);
            EXPECT_EQ(m->bones()[b].parent, skeleton[b].parent);
            EXPECT_EQ(m->bones()[b].restPosition, skeleton[b].restPosition);
            EXPECT_EQ(m->bones()[b].inverseBindPose, skeleton[b].inverseBindPose);
        }
        // Every bone carries part of the body, so every track of a clip shows.
        std::vector<int> carried(skeleton.size(), 0);
        // A vertex counts for the bone that holds more than half of its weight. With weights
        // summing to one, at most one of the four slots can pass 0.5, so no vertex is counted
        // twice, and an even 0.5/0.5 blend counts for neither bone.
        for (const VertexSkin& s : m->skin())
            for (int k = 0; k < 4; ++k)
                if (s.weights[k] > 0.5f) ++carried[s.bones[size_t(k)]];
        for (size_t b = 0; b < skeleton.size(); ++b)
            EXPECT_GT(carried[b], 20) << m->name() << " " << skeleton[b].name;
    }
}

TEST(Characters, EachLooksDifferentInShapeAndColour) {
    const auto meshes = registered();
    std::set<std::vector<float>> outlines;
    std::set<std::vector<float>> palettes;
    for (const auto& m : meshes) {
        // The outline: the overall box and the width at the shoulders, chest and head.
        std::vector<float> outline{m->bounds().size().x, m->bounds().size().y, m->bounds().size().z};
        for (float y : {1.2f, 1.7f}) {
            float width = 0;
            for (const Vec3& p : m->positions())
                if (std::abs(p.y - y) < 0.03f) width = std::max(width, std::abs(p.x));
            // Widths are rounded to steps of 0.02, so 0.314 becomes 15.7, then 16, then 0.32. Two
            // bodies whose widths differ by less than a step can fall together here and must then
            // differ in the box.
            outline.push_back(std::round(width * 50.f) / 50.f);
        }
        outlines.insert(outline);
        // The set drops repeats and sorts the colours, so the palette depends only on which
        // colours occur, not on vertex order or on how much of the body each one covers.
        std::set<std::vector<float>> colours;
        for (const Color& c : m->colors()) colours.insert({c.r, c.g, c.b});
        std::vector<float> palette;
        for (const auto& c : colours) palette.insert(palette.end(), c.begin(), c.end());
        palettes.insert(palette);
    }
    EXPECT_EQ(outlines.size(), meshes.size()) << "no two silhouettes alike";
    EXPECT_EQ(palettes.size(), meshes.size()) << "no two sets of colours alike";
    std::set<std::vector<float>> mains;
    for (int i = 0; i < kCharacterCount; ++i) {
        const Color c = characterColour(i);
        mains.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(mains.size(), meshes.size()) << "no two main colours alike";
}

TEST(Characters, MadeOncePerProcess) {
    AssetLibrary a, b;
    registerCharacters(a);
    registerCharacters(b);
    // This compares the pointers, not the contents: both libraries must hold the very same mesh
    // object.
    EXPECT_EQ(a.get<Mesh>("char_3"), b.get<Mesh>("char_3"));
}

class Armatures : public EngineFixture {};

TEST_F(Armatures, BuildsTheBonesAtRestAndBindsTheRenderer) {
    Node& character = world().createNode("Character");
    Node& armature = world().attach(world().createDetached("Armature"), &character);
    Node& skinNode = world().attach(world().createDetached("Skin"), &character);
    auto& skin = skinNode.addComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh(registered()[2]);
    buildArmature(armature, skin);

    ASSERT_EQ(skin.bones.size(), size_t(kHumanoidBoneCount));
    EXPECT_EQ(skin.rootBone.get(), &armature);
    // The renderer's bone list must follow the humanoid numbering, slot i holding the node at
    // humanoidPath(i), since skin weights refer to bones by that index.
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        Node* n = armature.findPath(humanoidPath(i));
        ASSERT_NE(n, nullptr) << humanoidPath(i);
        EXPECT_EQ(skin.bones[size_t(i)].get(), n);
    }
    // At rest the mesh is drawn exactly as made.
    for (const Mat4& m : skinningMatrices(skin))
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) ASSERT_NEAR(m[c][r], Mat4(1.f)[c][r], 1e-5f);

    // Again, after a bone was moved: the same nodes, back at rest.
    Node* hips = skin.bones[kHips].get();
    // Any height other than the rest height of 0.92 would do; it shows that the second build
    // resets the pose rather than just leaving the nodes alone.
    hips->setLocalPosition({0.f, 0.3f, 0.f});
    buildArmature(armature, skin);
    // Still one child: the hips are the only bone directly under the armature, so a second
    // skeleton built beside the first would make this 2.
    EXPECT_EQ(armature.childCount(), 1);
    EXPECT_EQ(skin.bones[kHips].get(), hips);
    EXPECT_EQ(hips->localPosition(), Vec3(0.f, 0.92f, 0.f));
    EXPECT_EQ(bindBones(skin, armature), 0) << "the mesh's bone names find the same nodes";
    EXPECT_EQ(skin.bones[kHead].get(), armature.findPath(humanoidPath(kHead)));
}

}  // namespace
}  // namespace bw::test

namespace bw {
namespace {

// The shop's portraits: each character on a clear ground, filling the middle,
// and no two alike.
TEST(CharacterPortraits, ShowEachCharacterOnAClearGround) {
    constexpr int kSize = 64;
    std::set<std::string> seen;
    for (int i = 0; i < kCharacterCount; ++i) {
        const std::vector<uint8_t> px = paintCharacterPortrait(*makeCharacterMesh(i), kSize);
        ASSERT_EQ(px.size(), size_t(kSize * kSize * 4));
        // Pixels are four bytes each, row after row, with alpha last: at size 64, pixel (1, 2) has
        // its alpha at (2 * 64 + 1) * 4 + 3 = 519.
        auto alpha = [&](int x, int y) { return px[(size_t(y) * kSize + size_t(x)) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0) << i;
        EXPECT_EQ(alpha(kSize - 1, 0), 0) << i;
        EXPECT_EQ(alpha(kSize / 2, kSize / 2), 255) << i << ": the face is in the middle";
        int covered = 0;
        // Partly transparent edge pixels count as covered too. Of 4096 pixels, more than 819 and
        // fewer than 3276 must be covered, which rules out both a tiny figure and a filled square.
        for (int k = 0; k < kSize * kSize; ++k) covered += px[size_t(k) * 4 + 3] > 0;
        EXPECT_GT(covered, kSize * kSize / 5) << i;
        EXPECT_LT(covered, kSize * kSize * 4 / 5) << i;
        // The bytes are copied by range, so zero bytes do not cut the string short and the set
        // compares whole images.
        seen.insert(std::string(px.begin(), px.end()));
    }
    EXPECT_EQ(seen.size(), size_t(kCharacterCount));
}

}  // namespace
}  // namespace bw
