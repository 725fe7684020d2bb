// The race does not depend on the display: a seed and its input give the
// same outcome, coins and moment of decision whether the frames come 20,
// 30, 60 or 144 times a second, in the window as headless. And two engines in
// one process keep their own single instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "screens/canvas_manager.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

constexpr int kFirstLevel = 2;

std::unique_ptr<Engine> levelEngine(uint64_t seed) {
    EngineDef def;
    def.seed = seed;
    def.assetDir = BRICKWAY_ASSET_DIR;
    auto engine = std::make_unique<Engine>(def);
    engine->log().setQuiet(true);
    installGame(*engine);
    EXPECT_FALSE(engine->scenes().loadBuildList());
    EXPECT_FALSE(engine->scenes().openNow(kFirstLevel));
    engine->setInputSource(makeAutoplayBot(*engine, seed));
    return engine;
}

struct Race {
    std::string outcome;
    int32_t coins = 0;
    int64_t decidedAtTick = -1;
    bool operator==(const Race&) const = default;
};

// Plays the first level as a display of `fps` frames a second would, until
// the level is decided (or a minute of game time has passed).
Race play(uint64_t seed, double fps) {
    auto engine = levelEngine(seed);
    Race r;
    while (engine->frames() < 60 * 60) {
        engine->advance(1.0 / fps);
        r.outcome = currentOutcome(*engine);
        if (r.outcome != "running") break;
    }
    r.coins = engine->store().read(keys::kCoins, keys::kCoinsFallback);
    r.decidedAtTick = engine->frames();
    return r;
}

class DisplayRate : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DisplayRate, SameSeedSameRaceAtEveryFrameRate) {
    const Race headless = play(GetParam(), 60.0);
    ASSERT_NE(headless.outcome, "running") << "the level was never decided";
    for (double fps : {20.0, 30.0, 144.0}) {
        const Race shown = play(GetParam(), fps);
        // Several ticks a frame at 20 and 30: the decision is seen at the end of its frame.
        EXPECT_EQ(shown.outcome, headless.outcome) << fps << " fps";
        EXPECT_EQ(shown.coins, headless.coins) << fps << " fps";
        EXPECT_NEAR(double(shown.decidedAtTick), double(headless.decidedAtTick), 2.0) << fps << " fps";
    }
}

// Seed 1 wins the first level, seed 4 loses it.
INSTANTIATE_TEST_SUITE_P(Seeds, DisplayRate, ::testing::Values(1u, 4u));

// The window at 20 frames a second ends where the headless run does.
TEST(DisplayRate, TheWindowPlaysTheHeadlessRace) {
    TempDir dir;
    const std::string args = "--scene 2 --autoplay --seed 1 --seconds 10 --data-dir ";
    Outcome headless = runBinary("", "--headless " + args + (dir.path() / "h").string(), false);
    Outcome window = runBinary(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 "
        "ASAN_OPTIONS=detect_leaks=0",
        "--fps 20 " + args + (dir.path() / "w").string(), false);
    if (window.out.find("no OpenGL ES 3.0 context") != std::string::npos) GTEST_SKIP() << window.out;
    ASSERT_EQ(headless.status, 0) << headless.out;
    ASSERT_EQ(window.status, 0) << window.out;
    // Everything but the wall time.
    auto fields = [](const std::string& line) { return line.substr(0, line.find(",\"wall_ms\"")); };
    EXPECT_THAT(headless.out, ::testing::HasSubstr(R"("outcome":"won","coins":450)"));
    EXPECT_EQ(fields(window.out), fields(headless.out));
}

TEST(TwoEngines, EachKeepsItsOwnSingleInstances) {
    auto a = levelEngine(1);
    auto b = levelEngine(4);
    for (int i = 0; i < 120; ++i) {
        a->advance(Engine::kTick);
        b->advance(Engine::kTick);
    }
    GameManager* managerA = nullptr;
    GameManager* managerB = nullptr;
    {
        ContextScope scope(a->context());
        managerA = GameManager::Instance.get();
        ASSERT_TRUE(canvasManager::Instance);
        EXPECT_EQ(&canvasManager::Instance->engine(), a.get());
    }
    {
        ContextScope scope(b->context());
        managerB = GameManager::Instance.get();
        EXPECT_EQ(&canvasManager::Instance->engine(), b.get());
    }
    ASSERT_TRUE(managerA && managerB);
    EXPECT_NE(managerA, managerB);
    EXPECT_EQ(&managerA->engine(), a.get());
    EXPECT_EQ(&managerB->engine(), b.get());
    // Both races started on their own: each bot pressed its own engine's play.
    EXPECT_TRUE(managerA->startGame);
    EXPECT_TRUE(managerB->startGame);
    // An engine that ends takes its instances with it; the other keeps its own.
    a.reset();
    {
        ContextScope scope(b->context());
        EXPECT_EQ(GameManager::Instance.get(), managerB);
    }
    // Outside every scope no engine is current, not even the one alive on
    // this thread: a lookup reads empty and a use fails loudly.
    EXPECT_EQ(Context::current(), nullptr);
    EXPECT_EQ(GameManager::Instance.get(), nullptr);
    static bool failed;
    failed = false;
    FailHandler old = setFailHandler([](std::string_view) {
        failed = true;
        throw std::runtime_error("no instance");
    });
    EXPECT_THROW((void)GameManager::Instance->startGame, std::runtime_error);
    setFailHandler(old);
    EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace bw::test
