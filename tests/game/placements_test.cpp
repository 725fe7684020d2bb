// The ad placements: banner policy at start and the coin reward of a video.
#include <optional>

#include "game/game_fixture.h"

namespace bw::test {
namespace {

// --- Banner policy, on a component made from code in an empty world ---

struct BannerCase {
    const char* name;
    bool useBanner, topBanner;
    // The edge where a banner must be after the start, or empty when none may remain on screen.
    std::optional<BannerPosition> after;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.name;
}

class BannerPolicy : public GameFixture, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerPolicy, StartShowsASmartBannerAtTheChosenEdgeOrHidesTheOneLeftOver) {
    const BannerCase& c = GetParam();
    // A banner left on screen by an earlier scene.
    ads().initialize();
    // The leftover is a plain banner at the top, so in the "Top" case the position alone proves
    // nothing; only the change of kind to Smart shows that a new banner replaced it.
    ads().showBanner(BannerPosition::Top, BannerKind::Banner);
    // The flags are set after the component is added but before the first frame, so this relies on
    // the component reading them at its start in that frame.
    auto& placements = world().createNode("Ads").addComponent<Implementation>();
    placements.useBanner = c.useBanner;
    placements.topBanner = c.topBanner;
    frames(1);
    // Fatal on a mismatch, since the checks below dereference the banner.
    ASSERT_EQ(ads().banner().has_value(), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(ads().banner()->position, *c.after);
        EXPECT_EQ(ads().banner()->kind, BannerKind::Smart);
    }
    EXPECT_EQ(ads().calls().interstitialRequests, 0);
    EXPECT_EQ(ads().calls().rewardedRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Game, BannerPolicy,
                         ::testing::Values(BannerCase{"NoBanner", false, false, std::nullopt},
                                           BannerCase{"NoBannerWhateverTheEdge", false, true, std::nullopt},
                                           BannerCase{"Top", true, true, BannerPosition::Top},
                                           BannerCase{"Bottom", true, false, BannerPosition::Bottom}),
                         [](const auto& info) { return std::string(info.param.name); });

class GamePlacements : public GameFixture {
protected:
    // The scene's first frame runs here, so each test begins after the start code of the scene's
    // own components.
    void SetUp() override {
        open("game_screens");
        frames(1);
    }
    Implementation& placements() { return comp<Implementation>("Ads"); }
    std::string balance() { return comp<Text>("UI/GamePanel/Coins").text; }
    /// Frames until the full-screen ad on screen has closed.
    void watchToTheEnd() {
        // The `f == 0` part runs at least one frame even if no ad is showing yet, and the limit of
        // 100 keeps an ad that never closes from hanging the test.
        for (int f = 0; f < 100 && (ads().showing() || f == 0); ++f) frames(1);
        frames(1);
    }
};

TEST_F(GamePlacements, TopThenBottomLeavesOneBannerAtTheBottom) {
    // Opening the scene may already have moved the counters, so the test compares differences from
    // this copy.
    const AdCalls before = ads().calls();
    placements().ShowBannerTop();
    placements().ShowBannerBottom();
    ASSERT_TRUE(ads().banner().has_value());
    EXPECT_EQ(ads().banner()->position, BannerPosition::Bottom);
    EXPECT_EQ(ads().calls().bannerShows - before.bannerShows, 2);
    EXPECT_EQ(ads().calls().bannerHides - before.bannerHides, 2) << "each banner request hides first";
}

TEST_F(GamePlacements, AVideoForCoinsWatchedToTheEndPaysTheRewardFromNothing) {
    ASSERT_FALSE(stored("coins").has_value());
    placements().ShowRewardedVideoForCoins();
    watchToTheEnd();
    // Checked apart from the coins, so a wrong balance can be told from a callback that ran twice
    // or not at all.
    EXPECT_EQ(ads().calls().callbacks, 1);
    EXPECT_EQ(stored("coins"), 25);
    EXPECT_EQ(balance(), "25");
    // The shop has its own label for the same balance, and a payment has to reach both.
    EXPECT_EQ(comp<Text>("UI/Shop/Coins").text, "25");
    // Nothing limits the rewards.
    placements().ShowRewardedVideoForCoins();
    watchToTheEnd();
    EXPECT_EQ(stored("coins"), 50);
}

TEST_F(GamePlacements, TheRewardStopsAtTheLargestBalanceAndANegativeOneCountsAsNone) {
    struct Case {
        // With 25 coins a video, INT32_MAX - 5 has room for only 5 and must stop at the maximum
        // instead of overflowing. A balance of -100 counts as 0, so it becomes 25 and not -75.
        int32_t before, after;
    } cases[] = {{INT32_MAX - 5, INT32_MAX}, {INT32_MAX, INT32_MAX}, {-100, 25}, {INT32_MIN, 25}};
    for (const Case& c : cases) {
        put("coins", c.before);
        placements().ShowRewardedVideoForCoins();
        watchToTheEnd();
        EXPECT_EQ(stored("coins"), c.after) << c.before;
        EXPECT_EQ(balance(), std::to_string(c.after)) << c.before;
    }
}

TEST_F(GamePlacements, AVideoClosedEarlyPaysNothing) {
    ads().settings().rewardedOutcome = RewardedOutcome::ClosedEarly;
    placements().ShowRewardedVideoForCoins();
    watchToTheEnd();
    // The callback comes for a video closed early too, so the payment must depend on the reported
    // outcome and not on the callback alone.
    EXPECT_EQ(ads().calls().callbacks, 1);
    // The key must stay unwritten; a stored 0 would fail here although the label would read the
    // same.
    EXPECT_FALSE(stored("coins").has_value());
    EXPECT_EQ(balance(), "0");
}

TEST_F(GamePlacements, APlainVideoRequestedWhileOneForCoinsShowsCancelsThePay) {
    // The stand-in package ignores a second request while a video shows, so the
    // plain request only clears the flag; the flag is read when the first closes.
    ads().settings().adFrames = 5;
    // The order matters: the request for coins marks the video as paid, and the plain request made
    // while it shows takes that mark away before the callback reads it.
    placements().ShowRewardedVideoForCoins();
    ASSERT_TRUE(ads().showing());
    placements().ShowRewardedVideo();
    EXPECT_EQ(ads().calls().rewardedRequests, 2);
    EXPECT_EQ(ads().calls().rewardedShown, 1);
    watchToTheEnd();
    EXPECT_EQ(ads().calls().callbacks, 1);
    EXPECT_FALSE(stored("coins").has_value());
    EXPECT_EQ(balance(), "0");
}

TEST_F(GamePlacements, TheVideoOfTheSceneStartPaysNothingAndTheLaterComponentIsRegistered) {
    auto& later = world().createNode("MoreAds").addComponent<Implementation>();
    // No frame has run since the component was added, so `instance` must already point to the
    // newer one at this moment.
    EXPECT_EQ(Implementation::instance.get(), &later);
    // Set before the next frame, in which the component's start requests the video; that request
    // is not one for coins, so its callback must leave "coins" unwritten.
    later.rewardWhenOpen = true;
    frames(1);
    EXPECT_EQ(ads().calls().rewardedShown, 1);
    watchToTheEnd();
    EXPECT_EQ(ads().calls().callbacks, 1);
    EXPECT_FALSE(stored("coins").has_value());
}

TEST_F(GamePlacements, ReadinessIsMirroredEveryFrame) {
    frames(1);
    EXPECT_TRUE(placements().interstitialIsReady);
    EXPECT_TRUE(placements().rewardIsReady);
    // Only the interstitial supply is cut, so the next frame must clear one flag and leave the
    // other, which shows that the two are copied separately.
    ads().settings().interstitialFill = false;
    frames(1);
    EXPECT_FALSE(placements().interstitialIsReady);
    EXPECT_TRUE(placements().rewardIsReady);
}

}  // namespace
}  // namespace bw::test
