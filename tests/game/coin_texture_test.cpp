// The generated coin sprite: a round, opaque coin on a transparent square, its
// face lighter than its rim, and no dark fringe for filtering to pull in.
#include "screens/coin_texture.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "platform/core/texture.h"

namespace bw::test {
namespace {

struct Px {
    int r, g, b, a;
    int brightness() const { return r + g + b; }
};

Px at(const Texture& t, int x, int y) {
    const uint32_t v = t.pixel(x, y);
    return {int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

const Color kGold{1.f, 0.78f, 0.16f, 1.f};

TEST(CoinTexture, IsARoundOpaqueCoinOnATransparentSquare) {
    for (int size : {16, 64, 128}) {
        SCOPED_TRACE(size);
        auto t = makeCoinTexture("coin", size, kGold);
        ASSERT_EQ(t->width(), size);
        ASSERT_EQ(t->height(), size);
        ASSERT_EQ(t->pixels().size(), size_t(size) * size_t(size) * 4);
        const int c = size / 2;
        // Opaque from the middle out to a pixel from the edge, along both axes
        // and the diagonals, and clear beyond the disc; so it is round.
        const int in = c - 2;
        const int diag = int(float(c - 2) * 0.7071f);
        for (auto [dx, dy] : {std::pair{in, 0}, {-in, 0}, {0, in}, {0, -in}, {diag, diag}, {-diag, -diag}})
            EXPECT_EQ(at(*t, c + dx - (dx > 0 ? 1 : 0), c + dy - (dy > 0 ? 1 : 0)).a, 255) << dx << "," << dy;
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            const Px p = at(*t, x, y);
            EXPECT_EQ(p.a, 0) << "corner " << x << "," << y;
            EXPECT_GT(p.r, 80) << "a clear pixel keeps a gold colour, so filtering draws no dark fringe";
        }
        // Some pixel on the edge is neither clear nor opaque: the edge is soft.
        int soft = 0;
        for (int x = 0; x < c; ++x) {
            const int a = at(*t, x, c).a;
            if (a > 0 && a < 255) ++soft;
        }
        EXPECT_GE(soft, 1);
    }
}

TEST(CoinTexture, HasALighterFaceInsideADarkerRimInTheGivenGold) {
    auto t = makeCoinTexture("coin", 128, kGold);
    const Px face = at(*t, 64, 80);  // below the shine, inside the engraved ring
    const Px rim = at(*t, 64, 122);  // the lower rim, turned from the light
    EXPECT_GT(face.brightness(), rim.brightness() + 60);
    for (const Px& p : {face, rim}) {
        // Gold: red over green over blue, with little blue.
        EXPECT_GT(p.r, p.g);
        EXPECT_GT(p.g, p.b + 60);
    }
    // The shine, up and to the left, is the brightest part of the face.
    const Px shine = at(*t, 45, 42);
    EXPECT_GT(shine.brightness(), face.brightness() + 40);
}

}  // namespace
}  // namespace bw::test
