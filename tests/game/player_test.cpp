// The player's runner: the start, steering, falling out, the finish steps and
// their coins, the win on the stairs, and losing at the finish line.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/level_bed.h"

namespace bw::test {
namespace {

class GamePlayer : public LevelBed {
protected:
    void SetUp() override { openLevel(); }
    float yaw() {
        Vec3 f = at("Player").forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    /// Runs frames until `done` holds or `seconds` of game time have passed.
    template <class F>
    void runUntil(F done, double seconds) {
        const double end = now() + seconds;
        while (!done() && now() < end) frames(1);
    }
};

TEST_F(GamePlayer, WaitsForTheStartThenStartsExactlyOnce) {
    const Vec3 where = at("Player").worldPosition();
    const float initial = player().stack.speed;
    frames(60);
    EXPECT_TRUE(Near(at("Player").worldPosition(), where)) << "moved before the start";
    EXPECT_GT(player().stack.speed, initial) << "the speed settles toward 10 before the start as well";
    EXPECT_EQ(playerAnim().writeCount("RunningSpeed"), 0);
    EXPECT_EQ(anim("Player/CameraRig/Camera").triggerCount("Go"), 0);

    screens().playButton();
    EXPECT_EQ(log().count("hide banner Top"), 1);
    EXPECT_EQ(log().count("show banner bottom "), 1);
    frames(60);
    EXPECT_EQ(playerAnim().writeCount("RunningSpeed"), 1);
    EXPECT_EQ(playerAnim().getFloat("RunningSpeed"), 10.f);
    EXPECT_EQ(anim("Player/CameraRig/Camera").triggerCount("Go"), 1);
    EXPECT_GT(at("Player").worldPosition().z, where.z + 3.f) << "did not run forward";
}

// --- Steering ---

struct SteerCase {
    const char* name;
    int startBefore;                  // frame index before which the race starts (0: already started)
    std::vector<PointerState> input;  // one per frame of 0.02 s
    std::vector<float> yawAfter;      // degrees after each frame; positive is to the right
};

void PrintTo(const SteerCase& c, std::ostream* os) {
    *os << c.name;
}

const PointerState kRight = pointer(true, false, 5.f);
const PointerState kLeft = pointer(true, false, -5.f);
const PointerState kLift = pointer(false, true, 5.f);

class Steering : public GamePlayer, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, DragsTurnOnlyAfterTheTouchIsHeldForMoreThanFiftyMilliseconds) {
    const SteerCase& c = GetParam();
    ASSERT_EQ(c.input.size(), c.yawAfter.size());
    for (const PointerState& s : c.input) input->push(s);
    std::vector<float> seen;
    for (size_t f = 0; f < c.input.size(); ++f) {
        if (int(f) == c.startBefore) gm().startGame = true;
        step();
        seen.push_back(std::round(yaw() * 1000.f) / 1000.f);
    }
    EXPECT_EQ(seen, c.yawAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Game, Steering,
    ::testing::Values(
        // rotSpeed 2: a drag of 5 turns 10° a frame once steering.
        SteerCase{"HeldTouchSteersFromItsFourthFrame",
                  0,
                  {kRight, kRight, kRight, kRight, kRight, kRight},
                  {0, 0, 0, 10, 20, 30}},
        SteerCase{"LeftDragTurnsLeft", 0, {kLeft, kLeft, kLeft, kLeft, kLeft}, {0, 0, 0, -10, -20}},
        SteerCase{"ShortTapsNeverSteer",
                  0,
                  {kRight, kRight, kLift, kRight, kRight, kLift, kRight, kRight, kLift},
                  {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        SteerCase{"ReleaseStartsTheHoldAgain",
                  0,
                  {kRight, kRight, kLift, kRight, kRight, kRight, kRight},
                  {0, 0, 0, 0, 0, 0, 10}},
        SteerCase{"HoldBuiltBeforeTheStartSteersAtOnce",
                  4,
                  {kRight, kRight, kRight, kRight, kRight, kRight},
                  {0, 0, 0, 0, 10, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Falling out ---

TEST_F(GamePlayer, FallingIntoTheWaterLosesWithTheCameraLeftBehind) {
    const Vec3 fall = inWater();
    const Vec3 rigOffset = at("Player/CameraRig").localPosition();
    const int requests = ads().calls().interstitialRequests;
    place("Player", fall);
    step();  // the contact comes in this frame's physics step

    EXPECT_FALSE(at("Player").activeSelf());
    EXPECT_EQ(log().count("GameOver!!"), 1);
    EXPECT_EQ(ads().calls().interstitialRequests - requests, 2)
        << "both requests come in the contact's frame";
    EXPECT_EQ(plays("dead"), 1);
    EXPECT_TRUE(shown("LosePanel"));
    EXPECT_FALSE(shown("GamePanel"));
    EXPECT_FALSE(shown("WinPanel"));
    ASSERT_NE(music(), nullptr);
    EXPECT_EQ(music()->state, VoiceRecord::State::Paused);

    Node& rig = at("CameraRig");
    EXPECT_EQ(rig.parent(), nullptr) << "the camera rig should be left at the root";
    EXPECT_TRUE(rig.activeInHierarchy());
    Node& fx = at("DeadFx");
    EXPECT_TRUE(Near(fx.worldPosition(), fall));
    EXPECT_EQ(fx.getComponent<ParticleSystem>()->particleCount(), 1) << "the dead effect did not play";

    // A second on, the camera looks at where the runner went down (at the
    // course's height, the edge it fell from), not out over the sea.
    frames(60);
    const Vec3 fellAt(fall.x, 0.f, fall.z);
    const Vec3 toFall = glm::normalize(fellAt - rig.worldPosition());
    EXPECT_GT(glm::dot(rig.forward(), toFall), std::cos(glm::radians(8.f))) << "looks away from the fall";
    EXPECT_LT(glm::distance(rig.worldPosition(), fellAt), glm::length(rigOffset) + 1.f) << "drifted off";
    const Vec3 settled = rig.worldPosition();
    frames(30);
    EXPECT_TRUE(Near(rig.worldPosition(), settled, 0.05f)) << "the camera drifts after the fall";
    EXPECT_EQ(log().count("GameOver!!"), 1);
    EXPECT_EQ(currentOutcome(*engine), "lost");
}

// --- Finish steps ---

TEST_F(GamePlayer, EachFinishStepStoresTheHeldBalancePlusFiftyTimesItsNumber) {
    put("coins", 300);
    openLevel();  // the screens read the balance at their start
    ASSERT_EQ(screens().coins, 300);
    for (int n = 1; n <= 3; ++n) {
        place("Player", onStep(n));
        step();
        EXPECT_EQ(stored("coins"), 300 + 50 * n) << "after step " << n;
        EXPECT_EQ(player().lastPos.get(), &stepNode(n));
        EXPECT_EQ(log().count(std::to_string(300 + 50 * n)), 1);
        EXPECT_EQ(log().count(std::to_string(n)), 1) << "the step's name";
    }
    EXPECT_EQ(screens().coins, 300) << "the steps must not change the screens' balance";
    EXPECT_EQ(log().count("addPos!"), 3);
    EXPECT_EQ(plays("final"), 3);
    EXPECT_FALSE(player().isStopped) << "no hop, so no stop";
}

TEST_F(GamePlayer, AFinishStepOnABalanceNearTheTopStoresTheTop) {
    put("coins", INT32_MAX - 10);
    openLevel();
    for (int n = 1; n <= 2; ++n) {
        place("Player", onStep(n));
        step();
        EXPECT_EQ(stored("coins"), INT32_MAX) << "after step " << n;
    }
    EXPECT_EQ(log().count(std::to_string(INT32_MAX)), 2);
}

// A store that notes each write in the log, so a test can see where the write
// fell among the game's own lines.
class WriteNotingStore final : public SettingsStore {
public:
    explicit WriteNotingStore(Log& log) : log_(log) {}
    int32_t read(std::string_view key, int32_t fallback) const override { return inner_.read(key, fallback); }
    void write(std::string_view key, int32_t value) override {
        inner_.write(key, value);
        log_.info("wrote " + std::string(key) + "=" + std::to_string(value));
    }

private:
    Log& log_;
    MemoryStore inner_;
};

TEST_F(GamePlayer, TheCoinTotalIsLoggedOnlyOnceItIsWritten) {
    engine->setStore(std::make_unique<WriteNotingStore>(log()));
    openLevel();
    log().clearCaptured();
    place("Player", onStep(2));
    step();
    std::vector<std::string> lines;
    for (const LogLine& line : log().captured()) lines.push_back(line.text);
    const auto wrote = std::find(lines.begin(), lines.end(), "wrote coins=100");
    const auto total = std::find(lines.begin(), lines.end(), "100");
    ASSERT_NE(wrote, lines.end());
    ASSERT_NE(total, lines.end());
    EXPECT_LT(wrote, total) << "a process killed between the two would have logged a total it never stored";
}

TEST_F(GamePlayer, AStepAfterTheHopOnTheStairsStopsTheRunnerAndWins) {
    player().endMethod();
    place("Player", onStep(1));
    step();
    ASSERT_EQ(stored("coins"), 50);
    // Between steps 1 and 2 the probe finds nothing: the empty-handed hop.
    place("Player", onStep(1) + Vec3(0, 0, 0.3f));
    frames(1);
    ASSERT_TRUE(player().stairsEnded);
    ASSERT_TRUE(ads().banner().has_value()) << "the fixture level shows a banner";
    const AdCalls before = ads().calls();

    place("Player", onStep(2));
    step();
    const double stop = now();
    EXPECT_EQ(stored("coins"), 100);
    EXPECT_TRUE(player().isStopped);
    EXPECT_TRUE(comp<Rigidbody>("Player").isKinematic);
    EXPECT_FALSE(ads().banner().has_value());
    EXPECT_EQ(ads().calls().bannerHides - before.bannerHides, 1);
    EXPECT_EQ(ads().calls().interstitialRequests - before.interstitialRequests, 1);

    runUntil([&] { return now() >= stop + 0.45; }, 1.0);
    EXPECT_EQ(playerAnim().triggerCount("Win"), 0) << "won before the half-second move ended";
    EXPECT_FALSE(shown("WinPanel"));
    runUntil([&] { return playerAnim().triggerCount("Win") > 0; }, 0.1);
    EXPECT_EQ(playerAnim().triggerCount("Win"), 1);
    EXPECT_TRUE(Near(at("Player").worldPosition(), stepNode(2).worldPosition()));
    EXPECT_TRUE(shown("WinPanel"));
    EXPECT_FALSE(shown("GamePanel"));
    EXPECT_EQ(music()->state, VoiceRecord::State::Paused);
    EXPECT_TRUE(comp<ParticleSystem>("Coins").isEmitting()) << "no coin burst";
    EXPECT_EQ(ads().calls().interstitialRequests - before.interstitialRequests, 1) << "a win requests no ad";
    EXPECT_EQ(currentOutcome(*engine), "won");
}

// The player's own effects answer what it does: a sparkle where a brick is
// collected, speed lines only while the bridging boost lasts, confetti from
// the first frame of the win.
TEST_F(GamePlayer, ACollectSparklesTheBoostLeavesSpeedLinesAndTheWinThrowsConfetti) {
    auto live = [&](const char* name) {
        int n = 0;
        for (const auto& c : at("Player").children())
            if (c->name() == name) n += c->getComponent<ParticleSystem>()->particleCount();
        return n;
    };
    gm().startGame = true;
    frames(10);
    EXPECT_EQ(live("Sparkle") + live("SpeedLines") + live("Confetti"), 0)
        << "effects before anything happened";
    give(1);
    EXPECT_GT(live("Sparkle"), 0) << "a collect without a sparkle";
    frames(30);
    EXPECT_EQ(live("SpeedLines"), 0) << "speed lines without a boost";
    player().stack.boostTime = 1.f;
    frames(10);
    EXPECT_GT(live("SpeedLines"), 0) << "a boost without speed lines";

    player().endMethod();
    place("Player", inWater());
    step();
    runUntil([&] { return playerAnim().triggerCount("Win") > 0; }, 1.2);
    EXPECT_GT(live("Confetti"), 30) << "a win without confetti";
}

TEST_F(GamePlayer, FallingOutAfterTheFinishLineMovesOntoTheFirstStepAndWins) {
    player().endMethod();
    const AdCalls before = ads().calls();
    place("Player", inWater());
    step();
    // The contact itself: no fall-out and no ad.
    EXPECT_TRUE(at("Player").activeSelf());
    EXPECT_TRUE(player().isStopped);
    EXPECT_EQ(log().count("GameOver!!"), 0);
    EXPECT_EQ(plays("dead"), 0);
    EXPECT_FALSE(shown("LosePanel"));
    EXPECT_EQ(ads().calls().interstitialRequests, before.interstitialRequests);
    EXPECT_EQ(ads().calls().bannerHides, before.bannerHides);

    // The move may restart once on the way (see the next test), so allow two.
    runUntil([&] { return playerAnim().triggerCount("Win") > 0; }, 1.2);
    EXPECT_EQ(playerAnim().triggerCount("Win"), 1);
    EXPECT_TRUE(shown("WinPanel"));
    runUntil([&] { return engine->tweens().active() == 0; }, 1.0);
    EXPECT_TRUE(Near(at("Player").worldPosition(), stepNode(1).worldPosition()));
}

// In the water the probe finds no ground, so the runner hops, and after the
// finish line a hop sets stairsEnded; the move back then carries it into the
// first step's trigger, a finish-step contact that restarts the move (and asks
// for its ads). The restarted move replaces the first, so the race is won once.
TEST_F(GamePlayer, FallingOutAfterTheFinishLineWinsOnce) {
    player().endMethod();
    place("Player", inWater());
    step();
    frames(60);
    EXPECT_EQ(playerAnim().triggerCount("Win"), 1);
    EXPECT_TRUE(shown("WinPanel"));
    EXPECT_EQ(engine->tweens().active(), 0);
}

// --- Losing at the finish line ---

struct FailCase {
    const char* name;
    float facing;  // degrees of yaw
    int bricks;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class LostAtTheLine : public GamePlayer, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LostAtTheLine, ScattersTheStackTowardWorldForwardAndShowsTheLosePanelLater) {
    const FailCase& c = GetParam();
    give(c.bricks);
    at("Player").rotateYaw(c.facing);
    Node& base = at("Player/Stack");
    std::vector<Ref<Node>> bricks;
    for (int i = 0; i < base.childCount(); ++i) bricks.emplace_back(base.child(i));
    const AdCalls before = ads().calls();

    std::vector<Vec3> from;
    for (const Ref<Node>& b : bricks) from.push_back(b->worldPosition());
    player().failMethod();
    EXPECT_EQ(player().stack.speed, 0.f);
    for (const Ref<Node>& b : bricks) {
        auto* body = b->getComponent<Rigidbody>();
        EXPECT_FALSE(body->isKinematic);
        EXPECT_TRUE(Near(body->velocity(), Vec3(0, 5, 10)))
            << "thrown along the runner's facing, not world +z";
    }
    EXPECT_EQ(playerAnim().triggerCount("idle"), 1);
    EXPECT_TRUE(player().isStopped);

    frames(7, 0.05f);  // 0.35 s
    EXPECT_FALSE(shown("LosePanel")) << "the lose panel came early";
    frames(2, 0.05f);  // 0.45 s
    EXPECT_TRUE(shown("LosePanel"));
    EXPECT_TRUE(shown("GamePanel")) << "this path leaves the in-play screen up";
    EXPECT_EQ(music()->state, VoiceRecord::State::Playing);
    EXPECT_EQ(ads().calls().interstitialRequests, before.interstitialRequests);
    for (size_t i = 0; i < bricks.size(); ++i) {
        EXPECT_EQ(bricks[i]->parent(), &base) << "scattered bricks stay on the stack base";
        EXPECT_GT(bricks[i]->worldPosition().z, from[i].z + 2.f) << "brick " << i << " did not fly toward +z";
    }
    const Vec3 where = at("Player").worldPosition();
    frames(20);
    EXPECT_TRUE(Near(at("Player").worldPosition(), where)) << "moved after losing";
}

INSTANTIATE_TEST_SUITE_P(Game, LostAtTheLine,
                         ::testing::Values(FailCase{"FacingForward", 0, 3}, FailCase{"FacingRight", 90, 3},
                                           FailCase{"FacingBack", 180, 3}, FailCase{"FacingLeft", 270, 2},
                                           FailCase{"EmptyStack", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::test
