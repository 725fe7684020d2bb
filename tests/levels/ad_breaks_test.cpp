// The game's interstitials in a session played by the autoplay bot, headless:
// every one goes up at a natural break (a scene change the result screen's
// button asked for, the screen left frozen under it), none between a level's
// end and its result screen's button, and none within a minute of play of
// another.
#include <gtest/gtest.h>

#include <vector>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "screens/canvas_manager.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

// Paced as the game ships, and with the pacing off, so that every request at
// a fall or a finish would show at once if it were not held for the break.
class AdBreaks : public ::testing::TestWithParam<bool> {};

TEST_P(AdBreaks, ABotsSessionMeetsInterstitialsOnlyAtBreaksAMinuteApart) {
    const bool paced = GetParam();
    EngineDef def;
    def.assetDir = kShippedAssets;
    def.seed = 3;
    Engine engine(def);
    ContextScope scope(engine.context());
    engine.log().capture(true);
    engine.log().setQuiet(true);
    installGame(engine);
    auto& ads = dynamic_cast<OfflineAds&>(engine.ads());
    if (!paced) ads.settings().firstInterstitialAfter = ads.settings().interstitialInterval = 0;
    ads.initialize();
    ASSERT_FALSE(engine.scenes().loadBuildList());
    auto e = engine.scenes().openFile(kShippedAssets / "scenes" / "level1.json", 2);
    ASSERT_FALSE(e) << e->message();
    engine.setInputSource(makeAutoplayBot(engine, 3));  // it reads the open scene

    constexpr int kTicks = 60 * 60 * 5;  // five minutes of frames
    std::vector<int64_t> shownAt;        // ticks of play when each went up
    int64_t play = 0;
    int levelsEnded = 0;
    bool wasShowing = false, resultUp = false;
    for (int i = 0; i < kTicks; ++i) {
        engine.frame(1.f / 60.f);
        const bool showing = ads.showing();
        if (!showing) ++play;
        if (showing && !wasShowing) {
            shownAt.push_back(play);
            EXPECT_TRUE(engine.scenes().hasPending()) << "an ad at tick " << i << " outside a break";
        }
        // The result screen up and no scene asked for: the reward moment.
        canvasManager* screens = canvasManager::Instance.get();
        const bool result = screens && ((screens->winPanel && screens->winPanel->activeSelf()) ||
                                        (screens->LoosePanel && screens->LoosePanel->activeSelf()));
        if (result && !engine.scenes().hasPending()) {
            EXPECT_FALSE(showing) << "an ad over the result screen at tick " << i;
        }
        if (result && !resultUp) ++levelsEnded;
        resultUp = result;
        wasShowing = showing;
    }
    ASSERT_GE(levelsEnded, 6) << "the session played too few levels to tell";
    ASSERT_GE(shownAt.size(), 2u) << "the policy showed next to nothing";
    EXPECT_LE(int(shownAt.size()), levelsEnded) << "at most one a level";
    if (!paced) return;
    EXPECT_LT(int(shownAt.size()), levelsEnded) << "a minute apart: not every level";
    EXPECT_GE(shownAt.front(), 60 * 60) << "a new player's first minute runs without one";
    for (size_t i = 1; i < shownAt.size(); ++i) EXPECT_GE(shownAt[i] - shownAt[i - 1], 60 * 60) << i;
}

// A scene asked for while the ad at its break is up opens once the ad has
// gone: the frozen frame under the ad is the screen the player left, with
// its labels and counter, not a scene that has not started yet.
class BreakFrame : public ShippedLevel {};

TEST_P(BreakFrame, TheSceneAfterABreakOpensWhenItsAdCloses) {
    ASSERT_FALSE(engine->scenes().loadBuildList());
    auto& ads = dynamic_cast<OfflineAds&>(engine->ads());
    ads.settings().firstInterstitialAfter = 0;
    ads.settings().adFrames = 5;
    ads.initialize();
    canvasManager* left = canvasManager::Instance.get();
    left->FailMethod();
    left->RetryMethod();
    frames(1);
    ASSERT_TRUE(ads.showing()) << "the retry is the break";
    EXPECT_EQ(canvasManager::Instance.get(), left) << "the lose screen stays under the ad";
    EXPECT_TRUE(left->LoosePanel->activeSelf());
    EXPECT_TRUE(engine->scenes().hasPending());
    for (int i = 0; i < 20 && ads.showing(); ++i) frames(1);
    ASSERT_FALSE(ads.showing());
    frames(1);
    EXPECT_FALSE(engine->scenes().hasPending());
    EXPECT_NE(canvasManager::Instance.get(), left) << "the level opened again once the ad closed";
}

INSTANTIATE_TEST_SUITE_P(Levels, BreakFrame, ::testing::Values("level1"));

INSTANTIATE_TEST_SUITE_P(Pacing, AdBreaks, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
    return i.param ? "Paced" : "Unpaced";
});

}  // namespace
}  // namespace bw::test
