// What the twelve characters cost: making one character's mesh (done for all
// twelve at start-up, headless too), and painting one shop portrait (done
// only when a renderer first draws the shop's icons).
//
// Targets: all twelve meshes within 10 ms of start-up; a portrait within 5 ms,
// so opening the shop the first time costs well under a second.
#include <benchmark/benchmark.h>

#include "runners/characters.h"

namespace {

void BM_CharacterMesh(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        auto mesh = bw::makeCharacterMesh(i++ % bw::kCharacterCount);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_CharacterMesh)->Unit(benchmark::kMillisecond);

void BM_CharacterPortrait(benchmark::State& state) {
    auto mesh = bw::makeCharacterMesh(int(state.range(0)));
    for (auto _ : state) {
        auto pixels = bw::paintCharacterPortrait(*mesh, 128);
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(BM_CharacterPortrait)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
