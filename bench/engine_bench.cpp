// The engine's own costs: one headless frame of a busy physics scene, loading
// that scene from its file, and a whole process up to its first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/spawn.h"

namespace bw {
namespace {

/// Drives a body round a circle in the physics step, as the runners do.
class BenchMover final : public Component {
public:
    float radius = 4;
    static void describe(TypeBuilder<BenchMover>& b) {
        b.name("BenchMover").field("radius", &BenchMover::radius);
    }
    void start() override { centre_ = node().worldPosition(); }
    void fixedUpdate() override {
        angle_ += 0.05f;
        if (auto* rb = node().getComponent<Rigidbody>())
            rb->movePosition(centre_ + Vec3(std::cos(angle_), 0, std::sin(angle_)) * radius);
    }

private:
    Vec3 centre_{0.f};
    float angle_ = 0;
};

std::filesystem::path benchScene() {
    return std::filesystem::path(BRICKWAY_BENCH_DATA) / "scenes" / "bench_field.json";
}

std::unique_ptr<Engine> makeEngine() {
    EngineDef def;
    def.assetDir = BRICKWAY_BENCH_DATA;
    auto e = std::make_unique<Engine>(def);
    e->log().setQuiet(true);
    e->types().add<BenchMover>();
    return e;
}

void BM_HeadlessFrame_400Static100Triggers4Bodies(benchmark::State& state) {
    auto engine = makeEngine();
    if (auto err = engine->scenes().openFile(benchScene())) {
        state.SkipWithError(err->message().c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) engine->frame(1.f / 60.f);  // settle: starts done, pairs known
    for (auto _ : state) engine->frame(1.f / 60.f);
}
BENCHMARK(BM_HeadlessFrame_400Static100Triggers4Bodies)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFile_400Static100Triggers4Bodies(benchmark::State& state) {
    auto engine = makeEngine();
    for (auto _ : state) {
        auto err = engine->scenes().openFile(benchScene());
        if (err) state.SkipWithError(err->message().c_str());
    }
}
BENCHMARK(BM_LoadSceneFile_400Static100Triggers4Bodies)->Unit(benchmark::kMillisecond);

// The whole binary: process start, asset and build-list set-up, the first
// scene and one headless frame, then exit.
void BM_ProcessStartToFirstHeadlessFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "brickway-bench-start";
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        if (!test::runQuiet({BRICKWAY_BINARY, "--headless", "--frames", "1", "--data-dir", dir.string()})) {
            state.SkipWithError("cannot start brickway");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProcessStartToFirstHeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bw
