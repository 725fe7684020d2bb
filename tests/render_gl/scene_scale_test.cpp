#include <gtest/gtest.h>

#include "platform/render/gl/scene_target.h"

namespace bw::gl {
namespace {

struct ScaleCase {
    glm::ivec2 screen;
    float requested;
    float expected;
};

TEST(SceneScale, BudgetPicksAWholeDivisorAndARequestIsKept) {
    const double budget = 540.0 * 960.0;
    const ScaleCase cases[] = {
        {{540, 960}, 0.f, 1.f},          // within the budget: full size
        {{1080, 1920}, 0.f, 0.5f},       // exactly four times the budget
        {{1080, 2400}, 0.f, 1.f / 3.f},  // a little over four times: the next divisor
        {{1440, 3120}, 0.f, 1.f / 3.f}, {{1080, 1920}, 0.7f, 0.7f},  // asked for: used as it is
        {{1080, 1920}, 1.f, 1.f},       {{1080, 1920}, 1.5f, 0.5f},  // out of range: the budget decides
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(sceneScale(c.screen, c.requested, budget), c.expected)
            << c.screen.x << " x " << c.screen.y << " asked " << c.requested;
}

TEST(SceneScale, SoftwareRasterisersAreToldFromTheirNames) {
    EXPECT_TRUE(isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRenderer("softpipe"));
    EXPECT_TRUE(isSoftwareRenderer("Google SwiftShader"));
    EXPECT_FALSE(isSoftwareRenderer("Mali-G57 MC2"));
    EXPECT_FALSE(isSoftwareRenderer("Adreno (TM) 610"));
    EXPECT_FALSE(isSoftwareRenderer(""));
}

}  // namespace
}  // namespace bw::gl
