// Generated meshes and textures: every shape is well formed, faces outward
// and encloses the volume it should; textures paint what they promise.
#include "platform/render/shapes.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

namespace bw::test {
namespace {

constexpr float kPi = 3.14159265f;

// The mesh is held as a factory, so it is built inside the test body and not while the parameter
// list is being set up.
struct ShapeCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vec3 extent;   // expected bounds size
    float volume;  // enclosed volume; 0 for an open surface
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

/// Minkowski sum of a box with a sphere: the rounded box's exact volume.
float roundedBoxVolume(Vec3 s, float r) {
    // `c` is the box left after taking the radius off both ends of each side. The sum adds that
    // core, its six face slabs, twelve quarter cylinders along the edges and eight sphere octants
    // at the corners. For {2, 1, 3} and 0.25, `c` is {1.5, 0.5, 2.5} and the parts are 1.875 +
    // 2.875 + 0.884 + 0.065, about 5.70.
    Vec3 c = s - Vec3(2 * r);
    return c.x * c.y * c.z + 2 * r * (c.x * c.y + c.y * c.z + c.z * c.x) + kPi * r * r * (c.x + c.y + c.z) +
           4.f / 3 * kPi * r * r * r;
}

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, WellFormedOutwardAndTheRightSize) {
    auto mesh = GetParam().make();
    ASSERT_EQ(mesh->validate(), "");
    ASSERT_GT(mesh->triangleCount(), 0);
    // These must stop the test on failure, because the triangle loop reads normals with the same
    // indices as positions.
    ASSERT_EQ(mesh->normals().size(), mesh->positions().size());
    ASSERT_EQ(mesh->uvs().size(), mesh->positions().size());
    for (const Vec3& n : mesh->normals()) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);
    for (const Vec2& uv : mesh->uvs()) {
        ASSERT_GE(uv.x, -1e-5f);
        ASSERT_LE(uv.x, 1 + 1e-5f);
        ASSERT_GE(uv.y, -1e-5f);
        ASSERT_LE(uv.y, 1 + 1e-5f);
    }
    const Vec3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, GetParam().extent.x, 1e-3f);
    EXPECT_NEAR(size.y, GetParam().extent.y, 1e-3f);
    EXPECT_NEAR(size.z, GetParam().extent.z, 1e-3f);
    EXPECT_LT(glm::length(mesh->bounds().center()), 1e-4f);

    const auto& p = mesh->positions();
    const auto& nrm = mesh->normals();
    const auto& idx = mesh->indices();
    double volume = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        Vec3 face = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area, so a repeated or collinear
        // corner gives about zero.
        ASSERT_GT(glm::length(face), 1e-9f) << "degenerate triangle " << t / 3;
        // Winding agrees with the vertex normals: the face normal points the same way.
        ASSERT_GT(glm::dot(face, nrm[idx[t]] + nrm[idx[t + 1]] + nrm[idx[t + 2]]), 0.f)
            << "triangle " << t / 3;
        // Signed volume of the tetrahedron from the origin to this triangle. Over a closed surface
        // the parts outside the shape cancel; a mesh wound inward would sum to a negative volume.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    // Flat facets cut inside a curved surface, hence the 3% slack: a 48-sided prism inscribed in a
    // cylinder loses about 0.3%.
    if (GetParam().volume > 0) {
        EXPECT_NEAR(volume, GetParam().volume, GetParam().volume * 0.03);
    }
}

// The capsule's height of 3 includes both caps, so its straight part is 3 - 2 * 0.5 = 2 long. The
// names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    All, Shapes,
    ::testing::Values(
        ShapeCase{"box",
                  [] {
                      return makeBox("b", {1, 2, 3});
                  },
                  {1, 2, 3},
                  6},
        ShapeCase{"roundedBox",
                  [] {
                      return makeRoundedBox("r", {2, 1, 3}, 0.25f);
                  },
                  {2, 1, 3},
                  roundedBoxVolume({2, 1, 3}, 0.25f)},
        ShapeCase{"roundedBoxAllRound",
                  [] {
                      // A radius of half the side leaves no flat part, so the result is a sphere
                      // of diameter 1.
                      return makeRoundedBox("r", {1, 1, 1}, 0.5f, 6);
                  },
                  {1, 1, 1},
                  4.f / 3 * kPi / 8},
        ShapeCase{"cylinder", [] { return makeCylinder("c", 0.5f, 2, 48); }, {1, 2, 1}, kPi * 0.25f * 2},
        ShapeCase{"sphere", [] { return makeSphere("s", 1, 48, 24); }, {2, 2, 2}, 4.f / 3 * kPi},
        ShapeCase{"capsule",
                  [] { return makeCapsule("k", 0.5f, 3, 48, 24); },
                  {1, 3, 1},
                  kPi * 0.25f * 2 + 4.f / 3 * kPi * 0.125f},
        ShapeCase{"plane",
                  [] {
                      return makePlane("p", {4, 6}, 3);
                  },
                  {4, 0, 6},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneShape, FacesUpAndCoversItsArea) {
    auto plane = makePlane("water", {4, 6}, 5);
    float area = 0;
    const auto& p = plane->positions();
    const auto& idx = plane->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        EXPECT_GT(face.y, 0.f);
        area += glm::length(face) / 2;
    }
    EXPECT_NEAR(area, 24.f, 1e-3f);
    // Five divisions a side need 6 x 6 grid points, shared between neighbouring triangles.
    EXPECT_EQ(plane->vertexCount(), 36);
}

// Red sits in the top byte. The casts come before the shifts because 255 << 24 does not fit a
// signed int.
constexpr uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
}

TEST(ProceduralTextures, SolidCheckerAndGradientPaintTheirPattern) {
    auto solid = makeSolidTexture("s", 3, 2, {1, 0.5f, 0, 1});
    ASSERT_EQ(solid->pixels().size(), 3u * 2 * 4);
    // The last pixel of the 3 x 2 texture; 0.5 * 255 = 127.5 is expected to round up to 128.
    EXPECT_EQ(solid->pixel(2, 1), rgba(255, 128, 0, 255));

    // Four cells across 8 pixels make each cell 2 pixels wide: (1, 1) is still in the first cell,
    // (2, 0) is in the next, and (7, 7) is in cell (3, 3), an even sum and so white.
    auto checker = makeCheckerTexture("c", 8, 8, 4, {1, 1, 1, 1}, {0, 0, 0, 1});
    const uint32_t white = rgba(255, 255, 255, 255), black = rgba(0, 0, 0, 255);
    EXPECT_EQ(checker->pixel(0, 0), white);
    EXPECT_EQ(checker->pixel(1, 1), white);
    EXPECT_EQ(checker->pixel(2, 0), black);
    EXPECT_EQ(checker->pixel(0, 2), black);
    EXPECT_EQ(checker->pixel(7, 7), white);

    auto gradient = makeGradientTexture("g", 2, 5, {0, 0, 0, 1}, {1, 1, 1, 1});
    EXPECT_EQ(gradient->pixel(0, 0), black);
    // Row 2 of rows 0 to 4 is exactly halfway; both end rows carry the pure end colours.
    EXPECT_EQ(gradient->pixel(1, 2), rgba(128, 128, 128, 255));
    EXPECT_EQ(gradient->pixel(0, 4), white);
}

int red(const Texture& t, int x, int y) {
    return int(t.pixel(x, y) >> 24);
}

TEST(ProceduralTextures, NoiseIsSeededVariedAndTiles) {
    const Color dark{0, 0, 0, 1}, light{1, 1, 1, 1};
    auto a = makeNoiseTexture("a", 64, 64, dark, light, 11);
    auto b = makeNoiseTexture("b", 64, 64, dark, light, 11);
    auto c = makeNoiseTexture("c", 64, 64, dark, light, 12);
    // Only the names differ here, so the pixels must depend on the seed and not on the name.
    EXPECT_EQ(a->pixels(), b->pixels());
    EXPECT_NE(a->pixels(), c->pixels());

    int lo = 255, hi = 0, seam = 0, step = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            lo = std::min(lo, red(*a, x, y));
            hi = std::max(hi, red(*a, x, y));
            if (x > 0) step = std::max(step, std::abs(red(*a, x, y) - red(*a, x - 1, y)));
        }
        // Wrapping from the last column to the first is no bigger a jump than any inner step.
        seam = std::max(seam, std::abs(red(*a, 0, y) - red(*a, 63, y)));
        // `y` serves as the column here, which works because the texture is square.
        seam = std::max(seam, std::abs(red(*a, y, 0) - red(*a, y, 63)));
    }
    // A flat texture would pass the seam check with zero jumps, so real contrast is required
    // first.
    EXPECT_GT(hi - lo, 80);
    EXPECT_LE(seam, step + 1);
}

}  // namespace
}  // namespace bw::test
