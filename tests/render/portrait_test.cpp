// The software portrait: what it covers, what is in front, and how edges blend.
#include "platform/render/portrait.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

// A quad facing the viewer (+z) from x0 to x1 and y0 to y1 at depth z.
void addQuad(std::vector<Vec3>& pos, std::vector<Color>& col, std::vector<uint32_t>& idx, float x0, float x1,
             float y0, float y1, float z, Color c) {
    const auto base = uint32_t(pos.size());
    for (Vec3 p : {Vec3(x0, y0, z), Vec3(x1, y0, z), Vec3(x1, y1, z), Vec3(x0, y1, z)}) {
        pos.push_back(p);
        col.push_back(c);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
}

TEST(Portrait, NearerTrianglesCoverFartherOnesAndEdgesBlendByCover) {
    // An 8 × 8 picture of the window x −0.5 … 0.5, y 0 … 1: a red quad over
    // the left half, a green one in front of it over the middle; the red
    // one's left edge runs through the middle of pixel column 1.
    std::vector<Vec3> pos;
    std::vector<Color> col;
    std::vector<uint32_t> idx;
    addQuad(pos, col, idx, -0.5f + 1.5f / 8, 0.f, 0.f, 1.f, 0.f, Color(0.8f, 0, 0, 1));
    addQuad(pos, col, idx, -0.125f, 0.125f, 0.f, 1.f, 0.1f, Color(0, 0.8f, 0, 1));
    Mesh mesh("quads");
    mesh.setPositions(pos);
    mesh.setNormals(std::vector<Vec3>(pos.size(), Vec3(0, 0, 1)));
    mesh.setColors(col);
    mesh.setIndices(idx);
    PortraitView view;
    const std::vector<uint8_t> px = paintPortrait(mesh, view, 8);
    ASSERT_EQ(px.size(), size_t(8 * 8 * 4));
    auto at = [&](int x, int y, int channel) {
        return int(px[(size_t(y) * 8 + size_t(x)) * 4 + size_t(channel)]);
    };
    EXPECT_EQ(at(0, 4, 3), 0) << "nothing covers the left edge";
    EXPECT_EQ(at(7, 4, 3), 0) << "nor the right";
    EXPECT_EQ(at(1, 4, 3), 127) << "an edge through a pixel's middle covers half of it";
    EXPECT_EQ(at(2, 4, 3), 255);
    EXPECT_GT(at(2, 4, 0), 200) << "red where only the red quad is";
    EXPECT_EQ(at(2, 4, 1), 0);
    EXPECT_EQ(at(4, 4, 3), 255);
    EXPECT_GT(at(4, 4, 1), 200) << "the nearer green quad in front of the red";
    EXPECT_EQ(at(4, 4, 0), 0);
    // Facing away from the light it is dimmer, though never dark.
    view.light = Vec3(0, 0, -1);
    const std::vector<uint8_t> away = paintPortrait(mesh, view, 8);
    EXPECT_LT(away[(4 * 8 + 2) * 4], px[(4 * 8 + 2) * 4]);
    EXPECT_GT(away[(4 * 8 + 2) * 4], 100);
}

}  // namespace
}  // namespace bw::test
