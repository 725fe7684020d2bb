// The game's own costs on its largest level: one headless frame with all four
// runners racing, opening the level scene, a whole level played by the bot,
// and the peak memory of a headless run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "spawn.h"

namespace bw {
namespace {

constexpr int kLargestLevel = 31;  // build index of level30, the most brick spawners (592)
constexpr int kFirstLevel = 2, kLastLevel = 31;
constexpr float kFrame = 1.f / 60.f;

std::unique_ptr<Engine> makeEngine(uint64_t seed = 1) {
    EngineDef def;
    def.seed = seed;
    def.assetDir = BRICKWAY_ASSET_DIR;
    auto e = std::make_unique<Engine>(def);
    e->log().setQuiet(true);
    installGame(*e);
    e->scenes().loadBuildList();
    return e;
}

void BM_LevelFrame_FourRunnersRacing(benchmark::State& state) {
    auto engine = makeEngine();
    if (auto err = engine->scenes().openNow(kLargestLevel)) {
        state.SkipWithError(err->message().c_str());
        return;
    }
    engine->setInputSource(makeAutoplayBot(*engine, 1));
    // The bot presses play; run into the race so all four are moving and stacking.
    for (int i = 0; i < 240; ++i) engine->frame(kFrame);
    if (!GameManager::Instance || !GameManager::Instance->startGame)
        state.SkipWithError("the race did not start");
    int frames = 0;
    for (auto _ : state) {
        engine->frame(kFrame);
        // Keep measuring the race, not the result screen: start it again when decided.
        if (++frames % 600 == 0 && std::string_view(currentOutcome(*engine)) != "running") {
            state.PauseTiming();
            engine->scenes().openNow(kLargestLevel);
            for (int i = 0; i < 240; ++i) engine->frame(kFrame);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LevelFrame_FourRunnersRacing)->Unit(benchmark::kMicrosecond);

// Every level by build index: each must open within 6 ms.
void BM_OpenLevelScene(benchmark::State& state) {
    auto engine = makeEngine();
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
        auto engine = makeEngine(seed);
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
        auto run = bench::runQuiet({BRICKWAY_BINARY, "--headless", "--scene", std::to_string(kLargestLevel),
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
