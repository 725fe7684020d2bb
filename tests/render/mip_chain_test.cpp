/*
 * Checks the halving of RGBA images used for mip levels, and the power-of-two test. Each case
 * lists only red values: image() expands them to four channels, halveRgba() shrinks the result,
 * and reds() reduces it to red again while checking the other channels.
 */
#include "platform/render/gl/mip_chain.h"

#include <gtest/gtest.h>

namespace bw::gl {
namespace {

// One channel shown; the other three carry the same values shifted, to see
// that channels stay apart.
std::vector<uint8_t> image(std::initializer_list<int> red) {
    std::vector<uint8_t> px;
    for (int v : red)
        for (int k = 0; k < 4; ++k) px.push_back(uint8_t(v + k));
    return px;
}

// Adding the same k to all texels adds k to their rounded mean, so the shift must survive halving.
std::vector<int> reds(const std::vector<uint8_t>& px) {
    std::vector<int> r;
    for (size_t i = 0; i < px.size(); i += 4) {
        r.push_back(px[i]);
        for (int k = 1; k < 4; ++k) EXPECT_EQ(px[i + size_t(k)], px[i] + k);
    }
    return r;
}

struct HalveCase {
    const char* what;
    int width, height;
    std::initializer_list<int> in;
    std::vector<int> out;
};

// Rounding happens twice: {0, 0, 0, 1} gives row means 0 and 0.5, rounded to 1, then 0.5 again, so
// 1, where a single mean of 0.25 would give 0.
TEST(MipChain, EachTexelIsItsBlocksMeanRowsFirstRoundedHalfUp) {
    const HalveCase cases[] = {
        {"a flat block stays", 2, 2, {7, 7, 7, 7}, {7}},
        {"means round half up, rows first", 2, 2, {0, 1, 1, 1}, {1}},
        {"rounding twice", 2, 2, {0, 0, 0, 1}, {1}},
        {"a checker", 2, 2, {0, 250, 250, 0}, {125}},
        {"4 x 2 gives two texels", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, {35, 55}},
        {"a row of one texel's height", 4, 1, {0, 10, 100, 200}, {5, 150}},
        {"a column", 1, 4, {0, 10, 100, 200}, {5, 150}},
        {"1 x 1 stays", 1, 1, {42}, {42}},
    };
    for (const auto& c : cases) EXPECT_EQ(reds(halveRgba(image(c.in), c.width, c.height)), c.out) << c.what;
}

TEST(MipChain, PowersOfTwo) {
    for (int n : {1, 2, 64, 1024}) EXPECT_TRUE(isPowerOfTwo(n)) << n;
    for (int n : {0, -2, 3, 96, 1000}) EXPECT_FALSE(isPowerOfTwo(n)) << n;
}

}  // namespace
}  // namespace bw::gl
