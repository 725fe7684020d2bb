// The game's asset catalogue gives every engine its own materials over
// shared textures, so one level's theme change never reaches another
// engine's scene (tests and tools run many engines in one process).
#include "levels/game_assets.h"

#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/texture.h"
#include "platform/render/material.h"

namespace bw::test {
namespace {

TEST(GameAssets, EachLibraryGetsItsOwnMaterialsOverSharedTextures) {
    AssetLibrary a, b;
    registerGameAssets(a);
    registerGameAssets(b);
    for (const char* family : {"ground", "down", "water"})
        for (int t = 0; t < assets::kThemeCount; ++t)
            ASSERT_TRUE(a.get<Texture>(assets::numbered(family, t)));
    auto groundA = a.get<Material>(assets::kGroundMaterial),
         groundB = b.get<Material>(assets::kGroundMaterial);
    ASSERT_TRUE(groundA && groundB);
    EXPECT_NE(groundA, groundB);
    EXPECT_EQ(a.get<Texture>("ground_0"), b.get<Texture>("ground_0")) << "textures never change: shared";
    groundA->setTexture(kMainTex, a.get<Texture>("ground_3"));
    EXPECT_EQ(groundB->texture(kMainTex), b.get<Texture>("ground_0"));
}

}  // namespace
}  // namespace bw::test
