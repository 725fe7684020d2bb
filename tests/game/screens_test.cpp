// The game screens controller (scene game_screens): labels, outcome screens,
// the moves between level scenes, and the coin burst of a win.
#include <map>
#include <vector>

#include "game/game_fixture.h"

namespace bw::test {
namespace {

// Drives the screens controller through its public methods and checks what follows: labels,
// panels, the music voice, stored keys, ad requests and the scene that opens. Stored values have
// to be put before the scene opens, since the labels are filled when it starts. Scene changes and
// the coin flight need further frames, so a check made before the next frames() call sees only
// what the method did at once. The coin burst tests count reads of the "coins" key to learn when
// coins arrive.
class GameScreens : public GameFixture {
protected:
    void openScreens() {
        open("game_screens");
        frames(1);
    }
    canvasManager& screens() { return comp<canvasManager>("UI"); }
    bool shown(const char* panel) { return at(std::string("UI/") + panel).activeSelf(); }
    std::string label(const char* path) { return comp<Text>(std::string("UI/") + path).text; }
    ParticleSystem& emitter() { return comp<ParticleSystem>("Coins"); }
    // Looks the voice up afresh on each call. The result is null when no sound named "bg" has a
    // source, which is why the label test asserts it before reading the state.
    const VoiceRecord* music() {
        for (const Sound& s : comp<AudioManager>("Audio").sounds)
            if (s.name == "bg" && s.source) return audio().voice(s.source->voice());
        return nullptr;
    }
};

// --- Labels ---

struct LabelCase {
    const char* name;
    // An empty optional leaves the key unwritten, which is a different case from storing 0.
    std::optional<int32_t> levelshow, coins;
    const char* level;
    const char* balance;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class Labels : public GameScreens, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, ShowTheStoredLevelBalanceAndReward) {
    const LabelCase& c = GetParam();
    if (c.levelshow) put("levelshow", *c.levelshow);
    if (c.coins) put("coins", *c.coins);
    openScreens();
    EXPECT_EQ(label("GamePanel/Level"), c.level);
    EXPECT_EQ(label("GamePanel/Coins"), c.balance);
    EXPECT_EQ(label("Shop/Coins"), c.balance);
    EXPECT_EQ(label("GamePanel/Reward"), "+ 25");
    ASSERT_NE(music(), nullptr);
    EXPECT_EQ(music()->state, VoiceRecord::State::Playing) << "the music starts with the screens";
}

// With nothing stored the labels fall back to level 1 and a balance of 0. The negative balance
// lies only 299 above the lowest int32_t, and the label still has to read 0.
INSTANTIATE_TEST_SUITE_P(Game, Labels,
                         ::testing::Values(LabelCase{"NothingStored", {}, {}, "Level 1", "0"},
                                           LabelCase{"Stored", 7, 120, "Level 7", "120"},
                                           LabelCase{"NegativeBalanceCountsAsNone", 7, -2147483349, "Level 7",
                                                     "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Moves between scenes ---

struct MoveCase {
    const char* name;
    // A pointer to member lets one test body run NextLevel, loopmethod and RetryMethod alike.
    void (canvasManager::*op)();
    int from;                                      // build index of the open scene
    int32_t levelshow;                             // stored before
    std::optional<int32_t> level, levelshowAfter;  // stored after (level: nothing stored when empty)
    int opens;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class Moves : public GameScreens, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, StoreTheProgressRequestAnAdAndOpenTheScene) {
    const MoveCase& c = GetParam();
    // Six entries: 0 splash, 1 loader, 2 … 5 levels (all the same fixture here).
    engine->scenes().setBuildList(std::vector<std::string>(6, "game_screens"));
    put("levelshow", c.levelshow);
    ASSERT_FALSE(engine->scenes().openNow(c.from));
    frames(1);
    ASSERT_EQ(screens().sceneIndex, c.from);
    // Counted after the scene has started, so that requests made during the start do not enter the
    // difference.
    const int requests = ads().calls().interstitialRequests;
    (screens().*c.op)();
    // The stored values and the ad request are checked before another frame runs, so the method
    // itself must have made them. The opened scene is looked at only after the next frame.
    EXPECT_EQ(stored("level"), c.level);
    EXPECT_EQ(stored("levelshow"), c.levelshowAfter);
    EXPECT_EQ(ads().calls().interstitialRequests - requests, 1);
    frames(1);
    EXPECT_EQ(engine->scenes().activeIndex(), c.opens);
    EXPECT_EQ(screens().sceneIndex, c.opens) << "the new scene's screens registered";
    // This label belongs to the newly opened scene, so it also shows that "levelshow" was stored
    // before that scene started. The optional is dereferenced, so each case must give a value for
    // it.
    EXPECT_EQ(label("GamePanel/Level"), "Level " + std::to_string(*c.levelshowAfter));
}

// With six entries the last index is 5. NextLevel from 4 stores and opens 5, while from 5 it goes
// to 2, past the splash and the loader. "levelshow" counts on regardless, 9 to 10, and stays at
// INT32_MAX rather than overflowing. Retry opens the index it came from and leaves "level"
// unwritten.
INSTANTIATE_TEST_SUITE_P(
    Game, Moves,
    ::testing::Values(MoveCase{"NextLevel", &canvasManager::NextLevel, 4, 3, 5, 4, 5},
                      // Past the last scene the cycle goes on at the first level (docs/DECISIONS.md).
                      MoveCase{"NextLevelOnTheLastScene", &canvasManager::NextLevel, 5, 9, 2, 10, 2},
                      MoveCase{"Loop", &canvasManager::loopmethod, 3, 20, 2, 21, 2},
                      MoveCase{"NextLevelAtTheLargestLevelNumber", &canvasManager::NextLevel, 4, INT32_MAX, 5,
                               INT32_MAX, 5},
                      MoveCase{"Retry", &canvasManager::RetryMethod, 3, 7, {}, 7, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScreens, RetryWritesNothingAtAll) {
    // Installed before the scene opens, so writes made while it starts are counted as well and end
    // up in `before`.
    engine->setStore(std::make_unique<CountingStore>());
    engine->scenes().setBuildList(std::vector<std::string>(6, "game_screens"));
    ASSERT_FALSE(engine->scenes().openNow(3));
    frames(1);
    auto& store = dynamic_cast<CountingStore&>(engine->store());
    const int before = store.writes("level") + store.writes("levelshow") + store.writes("coins");
    screens().RetryMethod();
    frames(1);
    EXPECT_EQ(store.writes("level") + store.writes("levelshow") + store.writes("coins"), before);
    // No earlier count is subtracted, so this covers the first opening and the retry together.
    EXPECT_EQ(log().count("show banner Top"), 1);
}

// --- Outcome screens ---

TEST_F(GameScreens, FailMethodShowsTheLoseScreenPausesTheMusicAndRequestsAnAd) {
    openScreens();
    const int requests = ads().calls().interstitialRequests;
    screens().FailMethod();
    EXPECT_TRUE(shown("LosePanel"));
    EXPECT_FALSE(shown("GamePanel"));
    EXPECT_EQ(music()->state, VoiceRecord::State::Paused);
    EXPECT_EQ(ads().calls().interstitialRequests - requests, 1);
}

struct ScreenCase {
    int width, height;
    Vec3 centre;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class WinCentre : public GameScreens, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WinCentre, TheBurstStartsAtTheScreenCentreInWholePixels) {
    openScreens();
    // The size changes after the scene has started, so the centre must come from the size at the
    // moment of the win.
    device().setScreenSize(GetParam().width, GetParam().height);
    const int requests = ads().calls().interstitialRequests;
    screens().WinMethod();
    EXPECT_EQ(at("Coins").worldPosition(), GetParam().centre);
    EXPECT_TRUE(shown("WinPanel"));
    EXPECT_FALSE(shown("GamePanel"));
    EXPECT_EQ(music()->state, VoiceRecord::State::Paused);
    EXPECT_EQ(comp<ParticleControlScript>("Coins").coinsCount, 5);
    EXPECT_EQ(ads().calls().interstitialRequests, requests) << "a win requests no ad";
}

// For 1081 x 1921 the exact centre is (540.5, 960.5). The halves are dropped, which gives the same
// (540, 960) as 1080 x 1920.
INSTANTIATE_TEST_SUITE_P(Game, WinCentre,
                         ::testing::Values(ScreenCase{1080, 1920, {540, 960, 0}},
                                           ScreenCase{1081, 1921, {540, 960, 0}},
                                           ScreenCase{720, 1280, {360, 640, 0}}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// --- The coin burst ---

class GameCoinBurst : public GameScreens {
protected:
    void SetUp() override {
        // The order matters: the counting store must be in place before put() writes the balance,
        // and the balance must be there before the screens fill their labels.
        engine->setStore(std::make_unique<CountingStore>());
        put("coins", 300);
        openScreens();
    }
    // A refresh of the balance reads the "coins" key once, so the number of reads stands for the
    // number of refreshes.
    int refreshes() { return dynamic_cast<CountingStore&>(engine->store()).reads("coins"); }
    Vec3 target() { return at("UI/CoinTarget").worldPosition(); }
};

TEST_F(GameCoinBurst, EveryCoinArrivingRefreshesTheBalanceOnceAndOneSoundPlays) {
    put("coins", 450);  // what the finish steps stored
    const int before = refreshes();
    screens().WinMethod();
    EXPECT_EQ(plays("coinRelease"), 1);
    // Only frames with at least one refresh get an entry, so a single entry holding 5 means that
    // five refreshes fell in the same frame.
    std::map<int, int> refreshesByFrame;
    bool arrived = false;
    for (int f = 0; f < 240; ++f) {
        const int r = refreshes();
        frames(1);
        if (refreshes() > r) refreshesByFrame[f] = refreshes() - r;
        // Updated from the frame just run before the label is checked, so the frame in which the
        // balance changes is not held to the old text.
        if (!arrived) {
            arrived = refreshes() > before;
            // Until the first coin arrives the labels keep the old balance.
            if (!arrived) {
                EXPECT_EQ(label("GamePanel/Coins"), "300") << "frame " << f;
            }
        }
    }
    ASSERT_EQ(refreshesByFrame.size(), 1u) << "the five coins, started together, arrive in one pass";
    EXPECT_EQ(refreshesByFrame.begin()->second, 5);
    EXPECT_EQ(label("GamePanel/Coins"), "450");
    EXPECT_EQ(label("Shop/Coins"), "450");
    EXPECT_EQ(plays("coinArrive"), 1);
    EXPECT_EQ(world().scheduler().liveRoutines(), 0) << "the flight never ended";
    EXPECT_FALSE(emitter().isEmitting());
}

TEST_F(GameCoinBurst, WithNoCoinsNothingRefreshesAndTheFlightStillEnds) {
    screens().coinsNo = 0;
    const int before = refreshes();
    screens().WinMethod();
    frames(60);
    EXPECT_TRUE(emitter().isEmitting()) << "the emitter runs for about a second of passes";
    // 60 + 180 makes 240 frames, the same span the test above gives the whole flight.
    frames(180);
    EXPECT_EQ(refreshes(), before);
    EXPECT_EQ(plays("coinArrive"), 0);
    EXPECT_EQ(emitter().particleCount(), 0);
    EXPECT_FALSE(emitter().isEmitting());
    EXPECT_EQ(world().scheduler().liveRoutines(), 0);
}

TEST_F(GameCoinBurst, ACoinCoversItsStartingDistanceInPTimeOfFlight) {
    const Vec3 goal = target();
    const int before = refreshes();
    screens().WinMethod();
    // Read after WinMethod, because that call moves the emitter to the screen centre.
    const Vec3 start = at("Coins").worldPosition();
    ASSERT_NEAR(glm::distance(start, goal), 800.f, 1e-3f)
        << "the fixture puts the target 800 px above the centre";
    std::vector<Particle> coins;
    // Frames of 0.05 s: a pass moves a coin 1600 × 0.05 = 80 px.
    std::vector<float> left;
    // Frames before the coin first moves are not recorded: a distance is kept once it drops below
    // 800. Recording stops at exactly 0, after 800 / 80 = 10 passes or 0.5 s, and the limit of 60
    // frames ends the loop if the coin never lands.
    for (int f = 0; f < 60 && (left.empty() || left.back() > 0.f); ++f) {
        frames(1, 0.05f);
        emitter().getParticles(coins);
        ASSERT_EQ(coins.size(), 5u);
        // Distance is taken in x and y alone, so a difference in depth does not count.
        const float d = glm::distance(Vec2(coins[0].position), Vec2(goal));
        if (d < 800.f - 1e-3f || !left.empty()) left.push_back(d);
    }
    const std::vector<float> expected = {720, 640, 560, 480, 400, 320, 240, 160, 80, 0};
    ASSERT_EQ(left.size(), expected.size()) << "the coin took " << left.size() << " passes";
    for (size_t i = 0; i < left.size(); ++i) EXPECT_NEAR(left[i], expected[i], 1e-2f) << "pass " << i + 1;
    EXPECT_EQ(refreshes(), before) << "counted only on the pass after it lands";
    frames(1, 0.05f);
    EXPECT_EQ(refreshes(), before + 5);
    emitter().getParticles(coins);
    EXPECT_EQ(coins[0].color, Color(0.f)) << "an arrived coin turns invisible";
}

}  // namespace
}  // namespace bw::test
