// Every program the renderer can ask for builds with this driver, whether it
// is built ahead of use a step a frame or asked for while that runs.
#include "platform/render/gl/shader_library.h"
#include "platform/render/gl/ui_batch.h"
#include "render_gl/gl_fixture.h"

namespace bw::test {
namespace {

using gl::ShaderLibrary;

class ShaderWarmUp : public GlFixture {};

TEST_F(ShaderWarmUp, BuildsEveryProgramAStepAtATimeAndServesOneAskedForMeanwhile) {
    ShaderLibrary shaders(16);
    ASSERT_NE(shaders.sky(), nullptr) << shaders.lastError();
    int steps = 1;
    ASSERT_FALSE(shaders.warmUp());
    // Started by the first step (the first mesh variant) and not finished yet: a use finishes it now.
    gl::Program* first = shaders.mesh(gl::kVariantLit);
    ASSERT_NE(first, nullptr) << shaders.lastError();
    EXPECT_TRUE(first->valid());
    while (!shaders.warmUp()) ASSERT_LT(++steps, 40);
    EXPECT_GE(steps, 14);  // one program a step: the sky and the first variant were there already
    EXPECT_TRUE(shaders.warmUp());
    EXPECT_EQ(shaders.lastError(), "");

    const uint32_t skinned = gl::kVariantSkinned, shadows = gl::kVariantShadows,
                   emission = gl::kVariantEmission;
    for (const uint32_t variant : {0u, skinned, shadows, emission, skinned | shadows | emission}) {
        gl::Program* p = shaders.mesh(gl::kVariantLit | variant);
        ASSERT_NE(p, nullptr) << variant;
        EXPECT_TRUE(p->valid()) << variant;
    }
    for (const bool b : {false, true}) {
        EXPECT_TRUE(shaders.depth(b) && shaders.depth(b)->valid());
        EXPECT_TRUE(shaders.particles(b) && shaders.particles(b)->valid());
    }
    for (int mode = 0; mode <= int(gl::UiMode::Radial); ++mode)
        EXPECT_TRUE(shaders.ui(mode) && shaders.ui(mode)->valid()) << mode;
    EXPECT_EQ(shaders.mesh(gl::kVariantLit), first) << "a program is built once";
}

}  // namespace
}  // namespace bw::test
