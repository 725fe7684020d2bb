// The race does not depend on the display: a seed and its input give the
// same outcome, coins and moment of decision whether the frames come 20,
// 30, 60 or 144 times a second, in the window as headless. And two engines in
// one process keep their own single instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/events.h"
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
Race play(uint64_t seed, const std::function<double()>& frameSeconds) {
    auto engine = levelEngine(seed);
    Race r;
    while (engine->frames() < 60 * 60) {
        engine->advance(frameSeconds());
        r.outcome = currentOutcome(*engine);
        if (r.outcome != "running") break;
    }
    r.coins = engine->store().read(keys::kCoins, keys::kCoinsFallback);
    r.decidedAtTick = engine->frames();
    return r;
}

Race play(uint64_t seed, double fps) {
    return play(seed, [fps] { return 1.0 / fps; });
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

// Real-time pacing, as the window without --fps and the page run: every frame
// as long as the wall clock says, from a fast display's to a stall that
// drops game time (more than the ticks a frame may run).
TEST_P(DisplayRate, SameSeedSameRaceAtFramesOfAnyLength) {
    const Race headless = play(GetParam(), 60.0);
    uint64_t state = GetParam();
    int frame = 0;
    const Race paced = play(GetParam(), [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(state >> 11) / double(1ull << 53);
        return ++frame % 97 == 0 ? 0.5 : 1.0 / 144.0 + u * (1.0 / 12.0 - 1.0 / 144.0);
    });
    EXPECT_EQ(paced.outcome, headless.outcome);
    EXPECT_EQ(paced.coins, headless.coins);
    EXPECT_NEAR(double(paced.decidedAtTick), double(headless.decidedAtTick),
                double(Engine::kMaxTicksPerFrame));
}

// Seed 1 wins the first level, seed 4 loses it.
INSTANTIATE_TEST_SUITE_P(Seeds, DisplayRate, ::testing::Values(1u, 4u));

// --- The real binary: headless and in the window, compared by their events ---

// The game's binary in a window on the offscreen driver. One llvmpipe thread a
// run: the suite runs many at once, and a thread each costs less in all.
constexpr const char* kWindowEnv =
    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 "
    "LP_NUM_THREADS=1 ASAN_OPTIONS=detect_leaks=0";

struct GameRun {
    Outcome exit;
    std::vector<GameEvent> events;
    bool noGl = false;  // the window could not get a GL context here
};

// One run of the binary with `args`, its events written to a file of its own.
GameRun runGame(const std::string& env, const std::string& args, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path events = dir / "events.jsonl";
    GameRun r;
    r.exit = runBinary(env, args + " --events " + events.string() + " --data-dir " + (dir / "data").string(),
                       false);
    r.noGl = r.exit.out.find("no OpenGL ES 3.0 context") != std::string::npos;
    std::ifstream in(events);
    std::stringstream text;
    text << in.rdbuf();
    // The offline notice follows the machine's network in the window and a
    // device that is always online headless: the machine's news, not the race's
    // (the notice takes no presses).
    for (GameEvent& e : parseEventLines(text.str()))
        if (e.name != "offline_notice") r.events.push_back(std::move(e));
    return r;
}

// The exit line's field `key` (a number), or -1.
int64_t exitField(const std::string& out, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const size_t at = out.find(k);
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + k.size());
}

// Where two traces first part, for the failure message.
std::string firstDifference(const std::vector<GameEvent>& a, const std::vector<GameEvent>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? eventJson(a[i]) : "(none)";
        const std::string y = i < b.size() ? eventJson(b[i]) : "(none)";
        if (x != y) return "event " + std::to_string(i) + ": headless " + x + "\n        window   " + y;
    }
    return "";
}

// The level ends of a trace: outcome, step, coins and decision tick.
std::vector<GameEvent> levelEnds(const std::vector<GameEvent>& trace) {
    std::vector<GameEvent> out;
    for (const GameEvent& e : trace)
        if (e.name == "level_end") out.push_back(e);
    return out;
}

// Plays build index `scene` with seed `seed` headless until its level is
// decided, then in the window to the tick of that decision at each drawn rate
// of `fps`, and fails on any difference in the events up to it: the level's
// start, every screen, every ad, its end with outcome, step, coins and tick.
// `ends` gets the headless run's first level end.
void expectTheSameRace(int scene, uint64_t seed, const std::string& windowArgs,
                       std::initializer_list<int> fps, GameEvent* end = nullptr) {
    TempDir dir;
    const std::string args =
        "--scene " + std::to_string(scene) + " --autoplay --seed " + std::to_string(seed);
    const GameRun headless = runGame("", "--headless " + args, dir.path() / "headless");
    ASSERT_EQ(headless.exit.status, 0) << headless.exit.out;
    const std::vector<GameEvent> ends = levelEnds(headless.events);
    ASSERT_FALSE(ends.empty()) << "the level was never decided\n" << headless.exit.out;
    const GameEvent& decided = ends.front();
    if (end) *end = decided;
    // What the window must have sent by then (the headless run settles on after it).
    std::vector<GameEvent> expected;
    for (const GameEvent& e : headless.events)
        if (e.tick <= decided.tick) expected.push_back(e);
    for (int rate : fps) {
        const std::string shown = "window at " + std::to_string(rate) + " fps";
        const GameRun window = runGame(kWindowEnv,
                                       args + " --frames " + std::to_string(decided.tick) + " --fps " +
                                           std::to_string(rate) + " " + windowArgs,
                                       dir.path() / ("fps" + std::to_string(rate)));
        if (window.noGl) GTEST_SKIP() << window.exit.out;
        ASSERT_EQ(window.exit.status, 0) << shown << "\n" << window.exit.out;
        EXPECT_EQ(window.events, expected)
            << shown << " parts from headless at\n        " << firstDifference(expected, window.events);
        EXPECT_EQ(exitField(window.exit.out, "coins"), decided.number("coins"))
            << shown << ": the balance kept is the one the level ended with";
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Every level scene of the build list, the first level scene on. Under a
// sanitizer, which looks for faults of memory and threads and not of play,
// every sixth of them and one seed each: five levels of the curve.
std::vector<int> levelScenes() {
    std::ifstream in(std::filesystem::path(BRICKWAY_ASSET_DIR) / "build.json");
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    const int count = list.is_object() && list["scenes"].is_array() ? int(list["scenes"].size()) : 0;
    std::vector<int> scenes;
    for (int i = keys::kFirstLevelScene; i < count; i += kSanitized ? 6 : 1) scenes.push_back(i);
    return scenes;
}

// Two seeds a level scene, other ones from scene to scene, so the build list
// as a whole meets every temper of the twenty seeds (scene 2 plays the
// reference player, seed 1).
constexpr int kSeedsPerScene = kSanitized ? 1 : 2;
constexpr int kSeedCycle = 20;

uint64_t seedFor(int scene, int k) {
    return uint64_t((scene - keys::kFirstLevelScene + k * kSeedCycle / 2) % kSeedCycle + 1);
}

class OneRace : public ::testing::TestWithParam<int> {};

// Two drawn rates that cut the ticks differently: five whole ticks a frame,
// and two and a half (a frame now with two ticks, now with three). At the
// window's own size and at 60 fps the race is checked once below; the race
// does not depend on the size, so here the window is small (llvmpipe's cost
// is per frame and per pixel).
TEST_P(OneRace, HeadlessAndTheWindowAtTwoRatesPlayTheSameLevel) {
    const int scene = GetParam();
    for (int k = 0; k < kSeedsPerScene; ++k) {
        SCOPED_TRACE("scene " + std::to_string(scene) + ", seed " + std::to_string(seedFor(scene, k)));
        expectTheSameRace(scene, seedFor(scene, k), "--size 72x128", {12, 24});
        if (HasFatalFailure() || IsSkipped()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, OneRace, ::testing::ValuesIn(levelScenes()),
                         [](const auto& info) { return "scene" + std::to_string(info.param); });

// At the window's real size (540 × 960 points) and 20 frames a second, the window
// ends where the headless run does: the first level won with 450 coins.
TEST(DisplayRate, TheWindowPlaysTheHeadlessRace) {
    GameEvent end;
    expectTheSameRace(keys::kFirstLevelScene, 1, "", {20}, &end);
    EXPECT_EQ(end.text("outcome"), "won");
    EXPECT_EQ(end.number("coins"), 450);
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
