// Loading cost against nesting: the same 4,096 nodes as flat roots, as chains
// 8 deep and as chains as deep as a file may nest. Loading stays linear when
// the time per node does not grow with the depth. Then the shipped levels:
// the biggest one opened again and again, and every level, reporting the
// slowest (each must open within 6 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/game_engine.h"
#include "levels/game.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"

namespace bw {
namespace {

constexpr int kNodes = 4096;

// Plain nodes, so what is measured is the loader and not the physics world.
std::filesystem::path writeNested(int depth) {
    std::string text = "{\"nodes\": [";
    for (int c = 0; c < kNodes / depth; ++c) {
        if (c) text += ",";
        for (int i = 1; i < depth; ++i) text += R"({"name": "N", "position": [0, 1, 0], "children": [)";
        text += R"({"name": "Leaf", "position": [0, 1, 0]})";
        for (int i = 1; i < depth; ++i) text += "]}";
    }
    text += "]}";
    auto file =
        std::filesystem::temp_directory_path() / ("brickway-bench-nested-" + std::to_string(depth) + ".json");
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void BM_LoadNestedScene_4096Nodes(benchmark::State& state) {
    const int depth = int(state.range(0));
    const auto file = writeNested(depth);
    Engine engine;
    engine.log().setQuiet(true);
    for (auto _ : state) {
        if (auto err = engine.scenes().openFile(file)) state.SkipWithError(err->message().c_str());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadNestedScene_4096Nodes)->Arg(1)->Arg(8)->Arg(kMaxNodeDepth)->Unit(benchmark::kMillisecond);

constexpr int kFirstLevel = 2, kLastLevel = 31;  // build indices of level1 … level30
constexpr int kBiggestLevel = 31;                // level30: the most brick spawners

// A level's open as the player meets it: the scene file read, checked and
// built, then its first frame, whose start phase has the spawners make their
// bricks. Not inlined, so an instruction count can be limited to it
// (`valgrind --tool=callgrind --toggle-collect='*openLevel*'`).
[[gnu::noinline]] bool openLevel(Engine& engine, int index) {
    if (engine.scenes().openNow(index)) return false;
    engine.frame(1.f / 60.f);
    return true;
}

// The game has opened a scene before it opens a level (the splash, the
// loader), so the level's templates are known: one untimed open first.
void BM_OpenBiggestLevel(benchmark::State& state) {
    auto engine = bench::gameEngine();
    if (!openLevel(*engine, kBiggestLevel)) {
        state.SkipWithError("the biggest level does not open");
        return;
    }
    for (auto _ : state) openLevel(*engine, kBiggestLevel);
}
BENCHMARK(BM_OpenBiggestLevel)->Unit(benchmark::kMillisecond);

// Each iteration opens every level once; the counters give the median open
// of the slowest level and of the fastest, and which levels they are.
void BM_OpenEveryLevel(benchmark::State& state) {
    auto engine = bench::gameEngine();
    std::vector<std::vector<double>> seconds(size_t(kLastLevel + 1));
    for (int i = kFirstLevel; i <= kLastLevel; ++i)
        if (!openLevel(*engine, i)) {
            state.SkipWithError(("level at build index " + std::to_string(i) + " does not open").c_str());
            return;
        }
    for (auto _ : state) {
        for (int i = kFirstLevel; i <= kLastLevel; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            openLevel(*engine, i);
            seconds[size_t(i)].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    int slowest = kFirstLevel, fastest = kFirstLevel;
    std::vector<double> median(seconds.size(), 0.0);
    for (int i = kFirstLevel; i <= kLastLevel; ++i) {
        std::vector<double>& v = seconds[size_t(i)];
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        median[size_t(i)] = v[v.size() / 2];
        if (median[size_t(i)] > median[size_t(slowest)]) slowest = i;
        if (median[size_t(i)] < median[size_t(fastest)]) fastest = i;
    }
    state.counters["slowest_ms"] = median[size_t(slowest)] * 1e3;
    state.counters["slowest_level"] = slowest - 1;  // level N has build index N + 1
    state.counters["fastest_ms"] = median[size_t(fastest)] * 1e3;
    state.counters["fastest_level"] = fastest - 1;
}
BENCHMARK(BM_OpenEveryLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
