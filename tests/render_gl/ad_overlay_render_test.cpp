// The ad overlay in pixels: the banner bar at the edge asked for, and a
// full-screen ad over the frozen game, including over the game's own canvas.
#include "platform/services/ads.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "render_gl/gl_fixture.h"

namespace bw::test {
namespace {

class GlAdOverlay : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!surface) return;
        camera();  // clears to rgb(51, 76, 127)
        // A game screen filling the screen in pure green, at a high sorting order of its own.
        Node& c = engine->world().createNode("Game");
        c.addComponent<Canvas>().sortingOrder = 100;
        Node& fill = engine->world().createNode("Fill");
        fill.setParent(&c, false);
        auto& rt = fill.addComponent<RectTransform>();
        rt.anchorMin = Vec2(0.f);
        rt.anchorMax = Vec2(1.f);
        rt.sizeDelta = Vec2(0.f);
        fill.addComponent<Image>().color = Color(0.f, 1.f, 0.f, 1.f);
        engine->setAdOverlay(true);
        ads().initialize();
    }
    OfflineAds& ads() { return dynamic_cast<OfflineAds&>(engine->ads()); }
    static bool green(Rgb c) { return near(c, {0, 255, 0}, 30); }
};

TEST_F(GlAdOverlay, TheBannerCoversItsEdgeAndLeavesTheRestOfTheGame) {
    frames();
    EXPECT_TRUE(green(atFraction(0.5f, 0.97f))) << "no ad yet: " << atFraction(0.5f, 0.97f);
    ads().showBanner(BannerPosition::Bottom, BannerKind::Smart);
    frames();
    EXPECT_FALSE(green(atFraction(0.5f, 0.98f))) << "the bar at the bottom";
    EXPECT_TRUE(green(atFraction(0.5f, 0.5f)));
    EXPECT_TRUE(green(atFraction(0.5f, 0.02f)));
    ads().showBanner(BannerPosition::Top, BannerKind::Smart);
    frames();
    EXPECT_FALSE(green(atFraction(0.5f, 0.02f))) << "moved to the top";
    EXPECT_TRUE(green(atFraction(0.5f, 0.98f)));
}

TEST_F(GlAdOverlay, AFullScreenAdCoversEverythingWhileTheGameIsHeld) {
    ads().settings().adFrames = 30;
    frames();
    ads().showInterstitial();
    frames(3);
    ASSERT_TRUE(ads().showing());
    for (float y : {0.05f, 0.5f, 0.95f}) EXPECT_FALSE(green(atFraction(0.03f, y))) << y;
    frames(40);
    EXPECT_FALSE(ads().showing());
    EXPECT_TRUE(green(atFraction(0.03f, 0.5f))) << "the game shows again";
}

}  // namespace
}  // namespace bw::test
