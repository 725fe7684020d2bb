// The game's own costs on its largest level: racing frames, every frame of
// whole levels with their percentiles, the cost of resting bricks, opening the
// level scene, a whole level played by the bot, and the peak memory of a
// headless run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_engine.h"
#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "runners/ai_script.h"
#include "runners/player_script.h"
#include "tests/support/spawn.h"

namespace bw {
namespace {

constexpr int kLargestLevel = 31;  // build index of level30, the most brick spawners (592)
constexpr int kFirstLevel = 2, kLastLevel = 31;
constexpr float kFrame = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

// All four runners still on the course: no one has reached the finish, no
// stack has been scattered, no result screen is up.
bool racing(Engine& e) {
    ContextScope scope(e.context());
    int computers = 0;
    const PlayerScript* player = nullptr;
    e.world().visit([&](Node& n) {
        if (!n.activeInHierarchy()) return true;
        if (auto* ai = n.getComponent<aiScript>(); ai && !ai->isRemoved()) ++computers;
        if (auto* p = n.getComponent<PlayerScript>()) player = p;
        return true;
    });
    return computers == 3 && player && !player->finishReached && currentOutcome(e) == "running";
}

// The largest level opened, the bot playing, run until the race is on.
std::unique_ptr<Engine> raceUnderway(uint64_t seed = 1) {
    auto engine = bench::gameEngine(seed);
    if (engine->scenes().openNow(kLargestLevel)) return nullptr;
    engine->setInputSource(makeAutoplayBot(*engine, seed));
    for (int i = 0; i < 240; ++i) engine->frame(kFrame);
    return engine;
}

// Not inlined, so an instruction count can be limited to the frames.
[[gnu::noinline]] double frameSeconds(Engine& e) {
    const auto t0 = Clock::now();
    e.frame(kFrame);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, as the peer reports its p99.
    size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Racing frames only: each iteration is one frame with all four runners on
// the course. The finish, the result screen and the reload are left out; a
// decided race is started again untimed.
void BM_LevelFrame_Racing(benchmark::State& state) {
    auto engine = raceUnderway();
    if (!engine || !racing(*engine)) {
        state.SkipWithError("the race did not start");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        const double s = frameSeconds(*engine);
        state.SetIterationTime(s);
        frames.push_back(s);
        if (!racing(*engine)) engine = raceUnderway();
    }
    state.counters["median_us"] = percentile(frames, 0.5) * 1e6;
    state.counters["p99_us"] = percentile(frames, 0.99) * 1e6;
}
BENCHMARK(BM_LevelFrame_Racing)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The level's manager: a new one means the frame opened the scene again.
const GameManager* levelManager(Engine& e) {
    ContextScope scope(e.context());
    return GameManager::Instance.get();
}

// Whole levels played by the bot, every frame timed on its own: the race, the
// finish with its scattered stacks, the result screen. The first frame after
// opening (the spawners make the field) is a scene load and not counted, nor
// is the frame the bot's Retry opens the level again in. The racing frames of
// the same runs are the reference the percentiles are compared with.
void BM_LevelFrame_WholeLevel(benchmark::State& state) {
    std::vector<double> all, race;
    uint64_t seed = 1;
    int loads = 0;
    for (auto _ : state) {
        auto engine = bench::gameEngine(seed);
        engine->scenes().openNow(kLargestLevel);
        engine->setInputSource(makeAutoplayBot(*engine, seed++));
        engine->frame(kFrame);
        double spent = 0;
        for (int f = 1; f < 60 * 300 && currentOutcome(*engine) == "running"; ++f) {
            const bool wasRacing = racing(*engine);
            const double s = frameSeconds(*engine);
            spent += s;
            all.push_back(s);
            if (wasRacing) race.push_back(s);
        }
        // Some frames after the decision, as a player sees the result screen.
        for (int f = 0; f < 120; ++f) {
            const GameManager* before = levelManager(*engine);
            const double s = frameSeconds(*engine);
            spent += s;
            if (levelManager(*engine) != before)
                ++loads;
            else
                all.push_back(s);
        }
        state.SetIterationTime(spent);
    }
    const double median = percentile(race, 0.5);
    const double p99 = percentile(all, 0.99);
    state.counters["frames"] = double(all.size());
    state.counters["scene_loads_left_out"] = loads;
    state.counters["racing_median_us"] = median * 1e6;
    state.counters["p50_us"] = percentile(all, 0.5) * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["max_us"] = percentile(all, 1.0) * 1e6;
    state.counters["p99_per_racing_median"] = median > 0 ? p99 / median : 0;
    state.counters["frames_over_1ms"] =
        double(std::count_if(all.begin(), all.end(), [](double s) { return s > 1e-3; }));
}
BENCHMARK(BM_LevelFrame_WholeLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Resting things should cost next to nothing: the same race with three more
// copies of every field brick laid out beside the course, where no runner
// comes, against the plain race, frames interleaved in one run.
void BM_LevelFrame_FourTimesTheBricks(benchmark::State& state) {
    auto plain = raceUnderway();
    auto heavy = raceUnderway();
    if (!plain || !heavy || !racing(*plain) || !racing(*heavy)) {
        state.SkipWithError("the race did not start");
        return;
    }
    auto crowd = [](Engine& e) {
        ContextScope scope(e.context());
        GameManager* gm = GameManager::Instance.get();
        if (!gm || !gm->_PlatFormSpawn) return 0;
        std::vector<Node*> field = e.world().findWithTag("brick");
        for (Node* b : field)
            for (int k = 1; k <= 3; ++k)
                e.scenes().instantiate(*gm->_PlatFormSpawn,
                                       b->worldPosition() + Vec3(60.f * float(k), 0.f, 0.f),
                                       b->worldRotation());
        return int(field.size());
    };
    const int bricks = crowd(*heavy);
    heavy->frame(kFrame);
    std::vector<double> a, b;
    for (auto _ : state) {
        const double s = frameSeconds(*heavy);
        state.SetIterationTime(s);
        b.push_back(s);
        a.push_back(frameSeconds(*plain));
        if (!racing(*plain) || !racing(*heavy)) {
            state.PauseTiming();
            plain = raceUnderway();
            heavy = raceUnderway();
            crowd(*heavy);
            heavy->frame(kFrame);
            state.ResumeTiming();
        }
    }
    const double pm = percentile(a, 0.5), hm = percentile(b, 0.5);
    state.counters["field_bricks"] = bricks;
    state.counters["plain_median_us"] = pm * 1e6;
    state.counters["four_times_median_us"] = hm * 1e6;
    state.counters["ratio"] = pm > 0 ? hm / pm : 0;
}
BENCHMARK(BM_LevelFrame_FourTimesTheBricks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every level by build index: each must open within 6 ms.
void BM_OpenLevelScene(benchmark::State& state) {
    auto engine = bench::gameEngine();
    const int index = int(state.range(0));
    for (auto _ : state) {
        auto err = engine->scenes().openNow(index);
        if (err) state.SkipWithError(err->message().c_str());
        // The spawners make their bricks in the first frame's start phase.
        engine->frame(kFrame);
    }
}
BENCHMARK(BM_OpenLevelScene)->DenseRange(kFirstLevel, kLastLevel)->Unit(benchmark::kMillisecond);

// A whole level, bot against the three computer runners, until it is decided.
void BM_WholeLevelPlayedByTheBot(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        auto engine = bench::gameEngine(seed);
        engine->scenes().openNow(kLargestLevel);
        engine->setInputSource(makeAutoplayBot(*engine, seed++));
        auto t0 = std::chrono::steady_clock::now();
        int f = 0;
        for (; f < 60 * 300 && std::string_view(currentOutcome(*engine)) == "running"; ++f)
            engine->frame(kFrame);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += f * double(kFrame);
    }
    state.counters["times_real_time"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_WholeLevelPlayedByTheBot)->Unit(benchmark::kMillisecond)->Iterations(10);

// Peak resident memory of a whole headless autoplay run of the largest level.
void BM_PeakMemoryHeadlessRun(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "brickway-bench-mem";
    std::filesystem::create_directories(dir);
    long peakKb = 0;
    for (auto _ : state) {
        auto run = test::runQuiet({BRICKWAY_BINARY, "--headless", "--scene", std::to_string(kLargestLevel),
                                   "--autoplay", "--data-dir", dir.string()});
        if (!run) {
            state.SkipWithError("cannot start brickway");
            break;
        }
        peakKb = std::max(peakKb, run->peakKb);
    }
    std::filesystem::remove_all(dir);
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_PeakMemoryHeadlessRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bw
