// The canvas pass seen in pixels: images, fills, text and canvas particles,
// placed by the layout's screen rectangles.
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "render_gl/gl_fixture.h"

namespace bw::test {
namespace {

class GlCanvas : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!surface) return;
        camera();
        Node& c = engine->world().createNode("Canvas");
        auto& canvas = c.addComponent<Canvas>();
        // One reference pixel is one screen pixel on the test surface.
        canvas.referenceResolution = {float(kWidth), float(kHeight)};
        root = &c;
    }
    // An element anchored at the canvas's lower-left corner: rectangle in pixels.
    Node& element(const char* name, Vec2 min, Vec2 size) {
        Node& n = engine->world().createNode(name);
        n.setParent(root, false);
        auto& rt = n.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.f);
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        return n;
    }
    Image& image(const char* name, Vec2 min, Vec2 size, Color c) {
        auto& img = element(name, min, size).addComponent<Image>();
        img.color = c;
        return img;
    }
    // The pixel at (x, y) in canvas pixels: from the bottom-left, y up.
    Rgb canvasAt(int x, int y) const { return at(x, picture.height - 1 - y); }
    Node* root = nullptr;
};

TEST_F(GlCanvas, ImagesCoverTheirRectangles) {
    image("Red", {10, 20}, {60, 40}, {1, 0, 0, 1});
    frames();
    EXPECT_TRUE(near(canvasAt(40, 40), {255, 0, 0})) << canvasAt(40, 40);
    EXPECT_FALSE(near(canvasAt(80, 40), {255, 0, 0}, 60)) << canvasAt(80, 40);
    EXPECT_FALSE(near(canvasAt(40, 65), {255, 0, 0}, 60)) << canvasAt(40, 65);
}

TEST_F(GlCanvas, AnImageWithoutASpriteShowsItsColourAsGiven) {
    // Its empty sprite slot samples the renderer's white texture, filtered
    // and mip-mapped as any sprite is: a level missing or a texel not white
    // would darken the colour (an incomplete texture samples black).
    image("Flat", {10, 20}, {60, 40}, {200.f / 255.f, 100.f / 255.f, 50.f / 255.f, 1});
    image("Small", {100, 150}, {3, 3}, {1, 1, 1, 1});
    frames();
    EXPECT_TRUE(near(canvasAt(40, 40), {200, 100, 50}, 1)) << canvasAt(40, 40);
    EXPECT_TRUE(near(canvasAt(12, 40), {200, 100, 50}, 1)) << canvasAt(12, 40);
    EXPECT_TRUE(near(canvasAt(40, 58), {200, 100, 50}, 1)) << canvasAt(40, 58);
    EXPECT_TRUE(near(canvasAt(101, 151), {255, 255, 255}, 1)) << canvasAt(101, 151);
}

TEST_F(GlCanvas, HorizontalAndVerticalFillsShowTheFilledShare) {
    Image& h = image("Bar", {0, 200}, {160, 20}, {0, 1, 0, 1});
    h.fillMethod = FillMethod::Horizontal;
    h.setFillAmount(0.5f);
    Image& v = image("Gauge", {20, 20}, {40, 100}, {0, 0, 1, 1});
    v.fillMethod = FillMethod::Vertical;
    v.setFillAmount(0.25f);
    frames();
    EXPECT_TRUE(near(canvasAt(40, 210), {0, 255, 0})) << canvasAt(40, 210);
    EXPECT_FALSE(near(canvasAt(120, 210), {0, 255, 0}, 60)) << canvasAt(120, 210);
    EXPECT_TRUE(near(canvasAt(40, 30), {0, 0, 255})) << canvasAt(40, 30);
    EXPECT_FALSE(near(canvasAt(40, 100), {0, 0, 255}, 60)) << canvasAt(40, 100);
}

TEST_F(GlCanvas, RadialFillSweepsClockwiseFromTheTop) {
    Image& r = image("Timer", {30, 70}, {100, 100}, {1, 1, 0, 1});
    r.fillMethod = FillMethod::Radial360;
    r.setFillAmount(0.25f);
    frames();
    // Centre (80, 120): the quarter from twelve to three o'clock is filled.
    EXPECT_TRUE(near(canvasAt(100, 140), {255, 255, 0})) << canvasAt(100, 140);
    EXPECT_FALSE(near(canvasAt(60, 140), {255, 255, 0}, 60)) << canvasAt(60, 140);
    EXPECT_FALSE(near(canvasAt(100, 100), {255, 255, 0}, 60)) << canvasAt(100, 100);
    EXPECT_FALSE(near(canvasAt(60, 100), {255, 255, 0}, 60)) << canvasAt(60, 100);
}

TEST_F(GlCanvas, TextIsDrawnInsideItsRectangle) {
    image("Backdrop", {0, 0}, {160, 240}, {0, 0, 0, 1});
    Node& label = element("Label", {10, 150}, {140, 60});
    auto& t = label.addComponent<Text>();
    t.text = "HIT";
    t.fontSize = 48;
    t.color = {1, 1, 1, 1};
    frames();
    EXPECT_GE(renderer->stats().glyphs, 3);
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (canvasAt(x, y).luma() < 200) continue;
            const bool in = x >= 10 && x < 150 && y >= 150 && y < 210;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlCanvas, CanvasParticlesAreDiscsInScreenPixels) {
    Node& burst = engine->world().createNode("CoinBurst");
    burst.setParent(root, false);
    auto& ps = burst.addComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.simulationSpace = "world";
    ps.startSpeed = 0;
    ps.startSize = 30;
    ps.startColor = {1, 0.8f, 0.2f, 1};
    ps.material = std::make_shared<Material>("coin", "particle");
    frames();
    ps.emit(1);
    std::vector<Particle> live;
    ps.getParticles(live);
    ASSERT_EQ(live.size(), 1u);
    live[0].position = {50, 60, 0};
    ps.setParticles(live);
    frames();
    EXPECT_EQ(renderer->stats().particles, 1);
    const Rgb c = canvasAt(50, 60);
    EXPECT_GT(c.r, 200) << c;
    EXPECT_LT(c.b, 120) << c;
    // A disc: its corners stay clear.
    EXPECT_FALSE(near(canvasAt(50 + 14, 60 + 14), c, 40)) << canvasAt(64, 74);
}

// An opaque flat image over the whole screen is the frame's clear: the 3D
// picture and what the canvas drew before it are not drawn, what lies above
// it is. An image that lets anything through hides nothing.
TEST_F(GlCanvas, AnOpaqueFullScreenImageHidesWhatLiesBelowIt) {
    image("Below", {10, 10}, {40, 40}, {1, 0, 0, 1});
    Image& cover = image("Cover", {0, 0}, {float(kWidth), float(kHeight)}, {0, 0.5f, 1, 1});
    image("Above", {100, 100}, {40, 40}, {0, 1, 0, 1});
    frames();
    EXPECT_TRUE(near(canvasAt(30, 30), {0, 128, 255}, 1)) << canvasAt(30, 30);
    EXPECT_TRUE(near(canvasAt(5, 230), {0, 128, 255}, 1)) << canvasAt(5, 230);
    EXPECT_TRUE(near(canvasAt(120, 120), {0, 255, 0}, 1)) << canvasAt(120, 120);
    EXPECT_EQ(renderer->stats().drawCalls, 1);  // "Above" alone

    struct Case {
        const char* what;
        float alpha;
        FillMethod fill;
        float height;
    };
    for (const Case& c : {Case{"translucent", 0.5f, FillMethod::None, float(kHeight)},
                          Case{"filled, even in full", 1.f, FillMethod::Vertical, float(kHeight)},
                          Case{"a row short of the screen", 1.f, FillMethod::None, float(kHeight - 1)}}) {
        cover.color.a = c.alpha;
        cover.fillMethod = c.fill;
        cover.node().getComponent<RectTransform>()->sizeDelta.y = c.height;
        frames();
        if (c.alpha < 1.f) {
            EXPECT_GT(canvasAt(30, 30).r, 100) << c.what << " " << canvasAt(30, 30);
        }
        EXPECT_GE(renderer->stats().drawCalls, 2) << c.what;  // the sky and the canvas at least
    }
}

}  // namespace
}  // namespace bw::test
