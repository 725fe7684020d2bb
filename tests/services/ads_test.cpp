// The offline ad package: initialised once, one banner at a time, nothing
// shown when nothing is ready, rewarded callbacks delivered once from a later
// tick, and the scene paused while a full-screen ad is up.
#include "platform/services/ads.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/store/memory_store.h"
#include "support/case_name.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

// Drives an OfflineAds by hand: a test makes one from a definition, calls initialize(), asks for
// ads and lets time pass through tick(), then reads the outcome from showing(), banner() and the
// calls() counters. Requests made before initialize() put nothing on screen. Settings can change
// on a live package, and consent goes through the fixture's store, so it outlasts the package that
// wrote it. The last case takes the package out of a running engine instead, where frames drive
// it.
class Ads : public ::testing::Test {
protected:
    // The lambda captures the fixture and returns its store by reference, so packages made one
    // after another in a test share their settings, and none may be used after the fixture is
    // gone.
    OfflineAds make(OfflineAdsDef def = {}) {
        return OfflineAds([this]() -> SettingsStore& { return store; }, def);
    }
    // GoogleTest builds a new fixture for each test, so the store starts empty every time; the
    // size check in the consent test relies on that.
    MemoryStore store;
};

TEST_F(Ads, InitialisesOnceAndOffersNothingBefore) {
    OfflineAds ads = make();
    EXPECT_FALSE(ads.isInterstitialReady());
    EXPECT_FALSE(ads.isRewardedVideoReady());
    ads.showBanner(BannerPosition::Top, BannerKind::Smart);
    EXPECT_FALSE(ads.banner());
    ads.initialize();
    ads.initialize();  // the placement component repeats the splash's request
    // Two counters: one for the calls made, one for those that took effect.
    EXPECT_EQ(ads.calls().initialize, 2);
    EXPECT_EQ(ads.calls().initializations, 1);
    EXPECT_TRUE(ads.isInterstitialReady());
    EXPECT_TRUE(ads.isRewardedVideoReady());
}

TEST_F(Ads, ConsentLivesInTheSettingsStoreUnderItsOwnKey) {
    {
        OfflineAds ads = make();
        // An empty optional keeps "never asked" apart from a refusal, which reads back as false.
        EXPECT_EQ(ads.consent(), std::nullopt);
        ads.setConsent(true);
        EXPECT_EQ(store.read("ads.consent", -1), 1);
    }
    OfflineAds next = make();  // the next run reads the stored answer
    EXPECT_EQ(next.consent(), true);
    next.setConsent(false);
    EXPECT_EQ(next.consent(), false);
    // The second answer overwrites the first under the same key, so one value remains.
    EXPECT_EQ(store.size(), 1u);
}

TEST_F(Ads, SwitchingBannerEdgesLeavesOneBannerAtTheNewEdge) {
    OfflineAds ads = make();
    ads.initialize();
    ads.hideBanner();  // harmless with none on screen
    ads.showBanner(BannerPosition::Top, BannerKind::Smart);
    ads.hideBanner();
    ads.showBanner(BannerPosition::Bottom, BannerKind::Smart);
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(ads.banner());
    EXPECT_EQ(ads.banner()->position, BannerPosition::Bottom);
    EXPECT_EQ(ads.banner()->kind, BannerKind::Smart);
    ads.showBanner(BannerPosition::Top, BannerKind::Adaptive);  // a new one takes the old one's place
    EXPECT_EQ(ads.banner()->position, BannerPosition::Top);
    ads.hideBanner();
    EXPECT_FALSE(ads.banner());
    EXPECT_EQ(ads.calls().bannerShows, 3);
    // The three hides are the explicit calls, including the first one with nothing on screen. The
    // Adaptive banner replacing the Smart one is not counted as a hide.
    EXPECT_EQ(ads.calls().bannerHides, 3);
    ads.settings().bannerFill = false;
    ads.showBanner(BannerPosition::Bottom, BannerKind::Smart);
    EXPECT_FALSE(ads.banner());
}

TEST_F(Ads, InterstitialWhenNoneIsReadyShowsNothing) {
    OfflineAds ads = make({.interstitialFill = false});
    ads.initialize();
    EXPECT_FALSE(ads.isInterstitialReady());
    ads.showInterstitial();
    ads.showInterstitial();
    EXPECT_FALSE(ads.showing());
    // Requests are counted even when nothing can be shown, so the two counters differ.
    EXPECT_EQ(ads.calls().interstitialRequests, 2);
    EXPECT_EQ(ads.calls().interstitialsShown, 0);
}

struct RewardCase {
    const char* what;
    bool fill;
    RewardedOutcome outcome;
    std::vector<bool> expected;  ///< the callback's arguments, in order
};

// Ads is not parameterised itself, so the parameter interface is added here while make() and the
// store are inherited.
class Rewarded : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewarded, CallbackComesOnceWhenTheVideoClosesOnALaterTick) {
    const RewardCase& c = GetParam();
    OfflineAds ads = make({.rewardedFill = c.fill, .rewardedOutcome = c.outcome, .adFrames = 3});
    ads.initialize();
    std::vector<bool> got;
    // Collecting the arguments in a vector checks value and count together: a repeated callback
    // would leave two elements.
    ads.showRewardedVideo([&](bool completed) { got.push_back(completed); });
    EXPECT_TRUE(got.empty()) << c.what << ": never inside the request";
    EXPECT_EQ(ads.showing(), c.fill);
    for (int i = 0; i < 3; ++i) {
        ads.tick();
        EXPECT_TRUE(got.empty()) << c.what << ": still up after tick " << i + 1;
    }
    // With adFrames at 3 the ad is still up after three ticks and closes on the fourth, the first
    // of this loop. The other four would expose a second callback.
    for (int i = 0; i < 5; ++i) ads.tick();
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_FALSE(ads.showing());
}

// The "none ready" row expects an empty list: without a video the callback never runs, whatever
// the outcome setting says.
INSTANTIATE_TEST_SUITE_P(Outcomes, Rewarded,
                         ::testing::Values(RewardCase{"watched", true, RewardedOutcome::Watched, {true}},
                                           RewardCase{
                                               "closed early", true, RewardedOutcome::ClosedEarly, {false}},
                                           RewardCase{"none ready", false, RewardedOutcome::Watched, {}}),
                         CaseName());

TEST_F(Ads, NoSecondAdWhileOneShowsAndTheCallbackMayAskForTheNext) {
    // With no frames to stay up, an ad closes on the first tick after it was shown.
    OfflineAds ads = make({.adFrames = 0});
    ads.initialize();
    int first = 0, second = 0, third = 0;
    // The package must take the ad down before it runs the callback, or the nested request would
    // be ignored like the two below.
    ads.showRewardedVideo([&](bool) {
        ++first;
        ads.showRewardedVideo([&](bool) { ++third; });  // the ad has closed: this one shows
    });
    EXPECT_FALSE(ads.isRewardedVideoReady());
    ads.showRewardedVideo([&](bool) { ++second; });  // ignored: one is up
    ads.showInterstitial();                          // ignored too
    ads.tick();
    EXPECT_EQ(first, 1);
    // True because of the nested video, which went up during the tick that closed the first.
    EXPECT_TRUE(ads.showing());
    ads.tick();
    EXPECT_EQ(third, 1);
    // Extra ticks, so a request that had been queued instead of dropped would show up in the
    // counts.
    for (int i = 0; i < 3; ++i) ads.tick();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(ads.calls().rewardedShown, 2);
    EXPECT_EQ(ads.calls().interstitialsShown, 0);
    EXPECT_EQ(ads.calls().callbacks, 2);
}

// Interstitials held for natural breaks: what a sequence of requests, breaks
// and frames of play shows.
TEST_F(Ads, AtBreaksOnlyAnInterstitialWaitsForTheNextBreakAndKeepsItsPace) {
    struct Step {
        const char* what;
        int playFrames;  // ticks of play before the step
        bool request;    // an interstitial asked for
        bool atBreak;    // then the game moves on
        bool shows;      // a full-screen ad goes up in this step
    };
    // All steps share one package, so each starts where the last one ended. The ad goes up in step
    // two; step four comes only some 40 ticks later, short of the interval of 100, so its request
    // is dropped. Step five is past the interval but has no request, and step six has both.
    const Step steps[] = {
        {"asked for at a fall: nothing during play", 0, true, false, false},
        {"asked again at the retry: one ad at the break", 0, true, true, true},
        {"a break nobody asked for shows nothing", 20, false, true, false},
        {"asked for within the interval: held back at the break", 20, true, true, false},
        {"held back, it is not owed to the next break", 100, false, true, false},
        {"once the interval has passed", 100, true, true, true},
    };
    OfflineAds ads = make({.adFrames = 2, .interstitialInterval = 100, .atBreaksOnly = true});
    ads.initialize();
    for (const Step& s : steps) {
        for (int i = 0; i < s.playFrames; ++i) ads.tick();
        if (s.request) ads.showInterstitial();
        EXPECT_FALSE(ads.showing()) << s.what << ": never on the request itself";
        // The && skips naturalBreak() in steps without a break, so the request of step one is
        // still waiting when step two begins.
        const bool shown = s.atBreak && ads.naturalBreak();
        EXPECT_EQ(shown, s.shows) << s.what;
        // Checked before the loop below runs the ad out, which lets the next step begin in play.
        EXPECT_EQ(ads.showing(), s.shows) << s.what;
        while (ads.showing()) ads.tick();
    }
    EXPECT_EQ(ads.calls().interstitialsShown, 2);
    EXPECT_EQ(ads.calls().shownAtBreaks, 2);
}

class AdsInEngine : public EngineFixture {};

TEST_F(AdsInEngine, FullScreenAdPausesTheSceneForItsFrames) {
    // A cast to a reference throws std::bad_cast if the engine runs another ad package, so the
    // test fails here.
    auto& ads = dynamic_cast<OfflineAds&>(engine->ads());
    ads.settings().adFrames = 10;
    ads.initialize();
    frames(1);
    const double before = engine->time().time();
    ads.showInterstitial();
    frames(10);
    // Exact equality of doubles is right here: the clock must not move at all. The eleventh frame
    // both closes the ad and moves time on.
    EXPECT_EQ(engine->time().time(), before) << "no game time while the ad is up";
    EXPECT_TRUE(ads.showing());
    frames(1);
    EXPECT_FALSE(ads.showing());
    EXPECT_GT(engine->time().time(), before);
}

}  // namespace
}  // namespace bw::test
