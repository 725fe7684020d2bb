// The shipped splash (after its fade) and loader drawn by the GL renderer at
// the window's 540 × 960 and at 1080 × 1920: sky above, sea below, the name
// in white, an arch holding all four brick colours, and the loader's row laid
// up to its sixth brick. Checked at places of the 1080 × 1920 reference
// layout, given as fractions of the screen.
//
// With BRICKWAY_SCREENS_OUT set to a folder, the pictures are written there
// as PNG files (docs/screens/splash.png and loader.png are made this way).
#include <cstdlib>
#include <fstream>
#include <string>

#include "gl_fixture.h"
#include "levels/game.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"

namespace bw::test {
namespace {

struct Size {
    int w, h;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

// The runners' brick colours as drawn (8-bit).
const Rgb kBricks[4] = {{51, 140, 255}, {255, 89, 77}, {77, 217, 89}, {255, 204, 51}};

class LaunchScreens : public GlFixture, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        width = GetParam().w;
        height = GetParam().h;
        assetDir = BRICKWAY_ASSET_DIR;
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        installGame(*engine);
        engine->setStore(std::make_unique<MemoryStore>());
        ASSERT_FALSE(engine->scenes().loadBuildList());
    }
    void save(const std::string& name) {
        const char* out = std::getenv("BRICKWAY_SCREENS_OUT");
        if (!out) return;
        const std::vector<uint8_t> png = encodePng(picture);
        std::ofstream(std::string(out) + "/" + name + "_" + std::to_string(width) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Share of the pixels between the fractions (from the top-left) that pass `test`.
    template <class F>
    double share(float x0, float y0, float x1, float y1, F test) {
        const int ax = int(x0 * float(picture.width)), bx = int(x1 * float(picture.width));
        const int ay = int(y0 * float(picture.height)), by = int(y1 * float(picture.height));
        int hits = 0;
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x) hits += test(at(x, y)) ? 1 : 0;
        return double(hits) / double((bx - ax) * (by - ay));
    }
    void expectPicture() {
        const Rgb sky = atFraction(0.5f, 0.02f);
        EXPECT_TRUE(sky.b > 220 && sky.r < 120) << "sky at the top: " << sky;
        const Rgb sea = atFraction(0.5f, 0.97f);
        EXPECT_TRUE(sea.b > 170 && sea.r < 60 && sea.g < 140) << "sea at the bottom: " << sea;
        // The name: white letters in the band above the arch.
        EXPECT_GT(share(0.1f, 0.17f, 0.9f, 0.25f, [](Rgb c) { return c.luma() > 235; }), 0.1) << "the name";
        for (const Rgb& brick : kBricks)
            EXPECT_GT(share(0.05f, 0.35f, 0.95f, 0.66f, [&](Rgb c) { return near(c, brick, 16); }), 0.004)
                << "the arch holds " << brick;
    }
};

TEST_P(LaunchScreens, TheSplashAfterItsFadeShowsThePicture) {
    ASSERT_FALSE(engine->scenes().openNow(0));
    // Half-second frames take the fade through 0.75, 0.5, 0.25 and 0 well
    // before the loader's four seconds.
    for (int i = 0; i < 6; ++i) engine->frame(0.5f);
    frames(1);
    ASSERT_EQ(engine->scenes().activeIndex(), 0);
    save("splash");
    expectPicture();
}

TEST_P(LaunchScreens, TheLoaderAddsItsRowLaidToTheSixthBrick) {
    ASSERT_FALSE(engine->scenes().openNow(1));
    frames(1);
    ASSERT_EQ(engine->scenes().activeIndex(), 1);
    save("loader");
    expectPicture();
    // Slot i's middle: the tray starts 150 reference pixels in, slots are 84
    // wide with 12 between; the row sits 340 up from the bottom.
    const auto slot = [&](int i) {
        return atFraction((204.f + 96.f * float(i)) / 1080.f, 1.f - 340.f / 1920.f);
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(near(slot(i), kBricks[i % 4], 16)) << "brick " << i << ": " << slot(i);
    EXPECT_LT(slot(7).luma(), 80) << "the last slot is still empty: " << slot(7);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LaunchScreens, ::testing::Values(Size{540, 960}, Size{1080, 1920}));

}  // namespace
}  // namespace bw::test
