// The game's asset catalogue: characters that stand on their feet and look
// different from one another, and materials that belong to one engine each,
// so one level's theme change never reaches another engine's scene.
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "levels/game_assets.h"
#include "platform/core/assets.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace bw::test {
namespace {

TEST(GameAssets, CharactersStandOnTheirFeetAndDifferInShape) {
    AssetLibrary lib;
    registerGameAssets(lib);
    std::set<std::tuple<int, float, float>> looks;
    for (int i = 0; i < assets::kCharacterCount; ++i) {
        auto mesh = lib.get<Mesh>(assets::numbered("char", i));
        ASSERT_TRUE(mesh) << i;
        EXPECT_EQ(mesh->validate(), "") << mesh->name();
        const Bounds& b = mesh->bounds();
        EXPECT_NEAR(b.min.y, 0.f, 0.02f) << mesh->name() << " does not stand on the ground";
        EXPECT_GT(b.size().y, 1.2f) << mesh->name();
        EXPECT_LT(b.size().y, 2.2f) << mesh->name() << " would not fit the runner's capsule";
        EXPECT_FALSE(mesh->colors().empty()) << mesh->name() << " has no colours of its own";
        looks.insert({mesh->vertexCount(), b.size().x, b.size().y});
    }
    EXPECT_EQ(int(looks.size()), assets::kCharacterCount) << "two characters look alike";
}

TEST(GameAssets, EachLibraryGetsItsOwnMaterialsOverSharedTextures) {
    AssetLibrary a, b;
    registerGameAssets(a);
    registerGameAssets(b);
    for (const char* family : {"ground", "down", "water"})
        for (int t = 0; t < assets::kThemeCount; ++t) ASSERT_TRUE(a.get<Texture>(assets::numbered(family, t)));
    auto groundA = a.get<Material>(assets::kGroundMaterial), groundB = b.get<Material>(assets::kGroundMaterial);
    ASSERT_TRUE(groundA && groundB);
    EXPECT_NE(groundA, groundB);
    EXPECT_EQ(a.get<Texture>("ground_0"), b.get<Texture>("ground_0")) << "textures never change: shared";
    groundA->setTexture(kMainTex, a.get<Texture>("ground_3"));
    EXPECT_EQ(groundB->texture(kMainTex), b.get<Texture>("ground_0"));
}

}  // namespace
}  // namespace bw::test
