// The stand-in ads as a player sees them in the window: the overlay's banner
// bar and full-screen ads, closed by a press on their close button, and the
// pacing that keeps interstitials away from a new player's first level.
#include "platform/engine/ad_overlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/window_keys.h"
#include "platform/input/sdl_input.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

class AdOverlayTest : public EngineFixture {
protected:
    AdOverlayTest() {
        engine->setAdOverlay(true);
        ads().settings().playerCloses = true;
        ads().settings().adFrames = 60;  // one second
        ads().initialize();
    }
    OfflineAds& ads() { return dynamic_cast<OfflineAds&>(engine->ads()); }
    Node* overlay() { return engine->adOverlay()->root(); }
    Node& part(const char* path) { return *overlay()->findPath(path); }
    bool shown(const char* path) { return overlay() && overlay()->findPath(path)->activeInHierarchy(); }
    // A press and release at the middle of the close button as it was laid out last.
    void pressClose() {
        const Rect r = part("FullScreen/Close").getComponent<RectTransform>()->rect();
        PointerState s;
        s.released = true;
        s.position = r.center();
        input->push(s);
        frames(1);
    }
};

TEST_F(AdOverlayTest, NothingIsMadeUntilAnAdShowsAndTheBannerSitsAtItsEdge) {
    frames(2);
    EXPECT_EQ(overlay(), nullptr) << "no ad, no overlay";
    const int h = engine->device().screenHeight();
    for (BannerPosition at : {BannerPosition::Top, BannerPosition::Bottom, BannerPosition::Top}) {
        ads().showBanner(at, BannerKind::Smart);
        frames(1);
        ASSERT_TRUE(shown("Banner"));
        EXPECT_FALSE(shown("FullScreen"));
        const Rect r = part("Banner").getComponent<RectTransform>()->rect();
        EXPECT_FLOAT_EQ(r.size.x, float(engine->device().screenWidth())) << "across the whole width";
        if (at == BannerPosition::Top)
            EXPECT_FLOAT_EQ(r.max().y, float(h));
        else
            EXPECT_FLOAT_EQ(r.min.y, 0.f);
    }
    ads().hideBanner();
    frames(1);
    EXPECT_FALSE(overlay()->activeSelf());
}

TEST_F(AdOverlayTest, AnInterstitialCountsDownThenClosesOnlyByItsButton) {
    frames(1);
    const double before = engine->time().time();
    ads().showInterstitial();
    frames(1);
    ASSERT_TRUE(shown("FullScreen"));
    EXPECT_FALSE(shown("FullScreen/Close")) << "no way out during the countdown";
    EXPECT_EQ(part("FullScreen/Countdown").getComponent<Text>()->text, "Close in 1");
    EXPECT_FALSE(ads().closeFullScreen());
    frames(120);
    EXPECT_TRUE(ads().showing()) << "it waits for the player";
    ASSERT_TRUE(shown("FullScreen/Close"));
    EXPECT_EQ(engine->time().time(), before) << "the game is held the whole time";

    PointerState miss;  // a press elsewhere on the ad does nothing
    miss.released = true;
    miss.position = Vec2(5.f, 5.f);
    input->push(miss);
    frames(2);
    EXPECT_TRUE(ads().showing());

    pressClose();
    frames(1);
    EXPECT_FALSE(ads().showing());
    EXPECT_FALSE(shown("FullScreen"));
    frames(1);
    EXPECT_GT(engine->time().time(), before) << "the game goes on";
}

TEST_F(AdOverlayTest, ARewardedVideoPaysOnlyWhenClosedAfterItsEnd) {
    struct Case {
        const char* what;
        int watchFrames;
        bool paid;
    };
    for (const Case c : {Case{"closed early", 20, false}, Case{"watched to the end", 70, true}}) {
        std::vector<bool> results;
        ads().showRewardedVideo([&](bool completed) { results.push_back(completed); });
        frames(1);
        ASSERT_TRUE(shown("FullScreen/Close")) << c.what << ": a video can always be left";
        frames(c.watchFrames);
        pressClose();
        frames(1);
        EXPECT_FALSE(ads().showing()) << c.what;
        EXPECT_EQ(results, std::vector<bool>{c.paid}) << c.what;
    }
}

TEST_F(AdOverlayTest, InterstitialsWaitForTheFirstLevelAndKeepTheirDistance) {
    OfflineAdsDef& def = ads().settings();
    def.playerCloses = false;  // closing by itself, as headless, keeps the count simple
    def.adFrames = 0;
    def.firstInterstitialAfter = 100;
    def.interstitialInterval = 50;
    frames(10);
    ads().showInterstitial();  // a scene that asks for one at its start, on a first launch
    EXPECT_FALSE(ads().showing());
    EXPECT_FALSE(ads().isInterstitialReady());
    frames(100);
    ads().showInterstitial();
    EXPECT_TRUE(ads().showing()) << "after the first level's worth of play";
    frames(2);
    ads().showInterstitial();
    EXPECT_FALSE(ads().showing()) << "too soon after the last";
    frames(50);
    ads().showInterstitial();
    EXPECT_TRUE(ads().showing());
    EXPECT_EQ(ads().calls().interstitialsShown, 2);
    EXPECT_EQ(ads().calls().interstitialsHeldBack, 2);

    frames(2);
    ads().settings().playerCloses = true;  // a rewarded video is not paced: the player asked for it
    bool called = false;
    ads().showRewardedVideo([&](bool) { called = true; });
    EXPECT_TRUE(ads().showing());
    frames(1);
    pressClose();
    frames(1);
    EXPECT_TRUE(called);
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// Counts the ticks that read it; plays nothing.
class CountingInput final : public InputSource {
public:
    explicit CountingInput(int& polls) : polls_(polls) {}
    PointerState poll() override {
        ++polls_;
        return {};
    }

private:
    int& polls_;
};

// Whether an overlay draws the ad or not (the window, a headless run), the
// input source lives through the ad's ticks alike: a bot that played on in
// one and stood still in the other would play two races from the same seed.
TEST(AdTicks, TheInputIsReadUnderAnAdWithOrWithoutAnOverlay) {
    int polls[2] = {0, 0};
    for (bool overlay : {false, true}) {
        EngineDef def;
        def.assetDir = dataDir();
        Engine engine(def);
        engine.log().setQuiet(true);
        engine.setInputSource(std::make_unique<CountingInput>(polls[overlay]));
        engine.setAdOverlay(overlay);
        auto& ads = dynamic_cast<OfflineAds&>(engine.ads());
        ads.settings().adFrames = 30;
        ads.initialize();
        ads.showInterstitial();
        for (int i = 0; i < 60; ++i) engine.frame(Engine::kTick);
        EXPECT_FALSE(ads.showing()) << "overlay " << overlay;
    }
    EXPECT_EQ(polls[0], 60) << "every tick reads the pointer, the ad's included";
    EXPECT_EQ(polls[1], polls[0]);
}

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(AdOverlayTest, BackOrEscapeClosesAnAdThatMayBeClosedAndOtherwiseQuits) {
    SdlInput pointer;
    ads().showRewardedVideo([](bool) {});
    frames(1);
    EXPECT_FALSE(handleKey(keyDown(SDLK_AC_BACK), *engine, pointer)) << "the ad takes the back button";
    frames(1);
    EXPECT_FALSE(ads().showing());

    ads().showInterstitial();
    frames(1);
    EXPECT_TRUE(handleKey(keyDown(SDLK_ESCAPE), *engine, pointer))
        << "during the countdown Escape still quits";
    frames(70);
    EXPECT_FALSE(handleKey(keyDown(SDLK_RETURN), *engine, pointer));
    frames(1);
    EXPECT_FALSE(ads().showing());
    EXPECT_TRUE(handleKey(keyDown(SDLK_ESCAPE), *engine, pointer)) << "no ad: Escape quits";
}

}  // namespace
}  // namespace bw::test
