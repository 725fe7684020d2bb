// Cost of the physics step in a level-sized scene: 400 static boxes, 100
// static triggers and 4 runners (dynamic, locked rotation, no gravity, driven
// by movePosition) each carrying a trigger. In the level the boxes are floor
// tiles the runners stand on and the triggers are zones they run through; in
// the crowded one the boxes are solid bricks the runners plough into all the
// time. The level step should stay around 10–20 µs so a frame fits in 40 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using bw::Vec3;

constexpr int kGroundLayer = 0;
constexpr int kBrickLayer = 8;
constexpr int kRunnerLayer = 9;
constexpr int kZoneLayer = 10;

/// Drives its runner round a circle through the brick field, one move per step.
class Circler final : public bw::Component {
public:
    float radius = 5;
    float phase = 0;
    static void describe(bw::TypeBuilder<Circler>& b) { b.name("BenchCircler"); }
    void fixedUpdate() override { advance(); }
    void advance() {
        phase += 0.02f * 0.8f;  // about 4 m/s on a 5 m circle
        body->movePosition({radius * std::cos(phase), 0.9f, radius * std::sin(phase)});
    }
    bw::Rigidbody* body = nullptr;
};

// On a shared machine the fastest repetition is the steadiest figure; the
// median is reported beside it.
double minOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

enum class Layout { Level, Crowded };

class Level {
public:
    explicit Level(Layout layout) {
        engine.log().setQuiet(true);
        if (layout == Layout::Level) {
            // A 40 × 40 m floor of 2 m tiles, top at y = 0.
            for (int i = 0; i < 400; ++i)
                staticBox("tile", {float(i % 20) * 2 - 19, -0.25f, float(i / 20) * 2 - 19}, {2, 0.5f, 2},
                          false, kGroundLayer);
        } else {
            // Bricks meet only runners; a 20 × 20 field of them on a 1 m grid.
            bw::PhysicsWorld& physics = engine.physics();
            for (int layer = 0; layer < 32; ++layer)
                if (layer != kRunnerLayer) physics.setLayersCollide(kBrickLayer, layer, false);
            for (int i = 0; i < 400; ++i)
                staticBox("brick", {float(i % 20) - 9.5f, 0.1f, float(i / 20) - 9.5f}, {0.4f, 0.2f, 0.6f},
                          false, kBrickLayer);
        }
        // Zones on a 4 m grid, some on the runners' circles.
        for (int i = 0; i < 100; ++i)
            staticBox("zone", {float(i % 10) * 4 - 18, 0.5f, float(i / 10) * 4 - 18}, {1, 1, 1}, true,
                      kZoneLayer);
        for (int r = 0; r < 4; ++r) runner(r);
        // Let the pairs settle so the measured steps are the steady state.
        for (int i = 0; i < 20; ++i) step();
    }
    void step() {
        for (Circler* c : circlers) c->advance();
        engine.physics().step(0.02f);
        engine.physics().dispatchTriggerEnters();
    }
    bw::Engine engine;
    std::vector<Circler*> circlers;

private:
    void staticBox(const std::string& name, Vec3 pos, Vec3 size, bool trigger, int layer) {
        auto n = engine.world().createDetached(name);
        n->setLocalPosition(pos);
        n->setLayer(layer);
        auto& c = n->addComponent<bw::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        engine.world().attach(std::move(n));
    }
    void runner(int index) {
        // A capsule standing on the floor, with a chest-high sensor ahead.
        auto n = engine.world().createDetached("runner");
        n->setLayer(kRunnerLayer);
        n->setLocalPosition({0, 0.9f, 0});
        auto& body = n->addComponent<bw::CapsuleCollider>();
        body.radius = 0.4f;
        body.height = 1.8f;
        auto& rb = n->addComponent<bw::Rigidbody>();
        rb.freezeRotation = true;
        rb.useGravity = false;
        auto& circ = n->addComponent<Circler>();
        circ.radius = 3.f + 4.f * float(index);
        circ.phase = float(index) * 1.5f;
        circ.body = &rb;
        auto sensor = engine.world().createDetached("sensor");
        sensor->setLayer(kRunnerLayer);
        sensor->setLocalPosition({0, 0.2f, 0.5f});
        auto& t = sensor->addComponent<bw::BoxCollider>();
        t.isTrigger = true;
        t.size = {0.8f, 0.8f, 0.6f};
        bw::Node& node = engine.world().attach(std::move(n));
        engine.world().attach(std::move(sensor), &node);
        circlers.push_back(&circ);
    }
};

// One physics step with its trigger dispatch, runners moved before it.
void BM_PhysicsStep(benchmark::State& state) {
    Level level(Layout(state.range(0)));
    for (auto _ : state) level.step();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgName("crowded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", minOf);

// A whole headless engine frame of exactly one step; the runners are moved
// from their fixedUpdate as game code would.
void BM_EngineFrameOneStep(benchmark::State& state) {
    Level level(Layout::Level);
    for (auto _ : state) level.engine.frame(0.02f);
}
BENCHMARK(BM_EngineFrameOneStep)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minOf);

// A ground probe as runners cast it every step (short ray down).
void BM_GroundRay(benchmark::State& state) {
    Level level(Layout::Level);
    for (auto _ : state)
        benchmark::DoNotOptimize(level.engine.physics().raycast({2, 0.5f, 0}, {0, -1, 0}, 1.f));
}
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minOf);

// A solid box standing in for a platform or a finish step.
void addSolid(bw::World& world, Vec3 pos, Vec3 size) {
    auto n = world.createDetached("solid");
    n->setLocalPosition(pos);
    n->addComponent<bw::BoxCollider>().size = size;
    world.attach(std::move(n));
}

// Stacks of `height` bricks on their bases, carried (kinematic) and then
// thrown all at once as a finish throws them: every brick turned simulated
// and given the same impulse.
void throwStacks(bw::World& world, std::initializer_list<Vec3> bases, int height) {
    std::vector<bw::Rigidbody*> bricks;
    for (const Vec3& at : bases) {
        bw::Node& base = world.createNode("stack");
        base.setLocalPosition(at);
        for (int i = 1; i <= height; ++i) {
            auto b = world.createDetached("brick");
            b->setLocalPosition({0, 0.25f * float(i), 0});
            auto& rb = b->addComponent<bw::Rigidbody>();
            rb.isKinematic = true;
            b->addComponent<bw::BoxCollider>().size = {1, 0.25f, 1};
            bricks.push_back(world.attach(std::move(b), &base).getComponent<bw::Rigidbody>());
        }
    }
    for (bw::Rigidbody* rb : bricks) {
        rb->setKinematic(false);
        rb->addImpulse({0, 5, 10});
    }
}

// Three stacks of 55 bricks thrown off as a finish scatters them (every
// brick turned simulated and given the same impulse): one column lands on a
// step ahead, two fly past the edge. Every step until the last brick rests
// or is lost below is timed; the counters give the steps while the columns
// fly, the whole throw's median and p99, and the steps still busy after 5 s.
void BM_PhysicsThrownStacks(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> flying, all;
    double late = 0;
    for (auto _ : state) {
        bw::Engine engine;
        engine.log().setQuiet(true);
        bw::World& world = engine.world();
        addSolid(world, {0, -1, 0}, {9, 2, 12});      // where the runners stand
        addSolid(world, {-3, -0.5f, 12}, {3, 1, 2});  // a step ahead of one of them
        throwStacks(world, {{-3.f, 0.8f, 0}, {0.f, 0.8f, 0}, {3.f, 0.8f, 0}}, 55);
        for (int step = 0; step < 50 * 8; ++step) {
            const auto t0 = Clock::now();
            engine.physics().step(0.02f);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            all.push_back(us);
            if (step < 40) flying.push_back(us);
            if (step >= 250) late += us;
        }
    }
    auto pct = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    };
    state.counters["flying_median_us"] = pct(flying, 0.5);
    state.counters["median_us"] = pct(all, 0.5);
    state.counters["p99_us"] = pct(all, 0.99);
    state.counters["after_5s_us_per_step"] = late / double(state.iterations()) / 150.0;
}
BENCHMARK(BM_PhysicsThrownStacks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The finish of the largest level as its computer runners reach it: two
// stacks of 80 bricks (20 units tall) thrown off at the line come down
// against the side of a finish step and pour over the steps and through the
// gaps between them. Every step of 4 s is timed: the bricks are not at rest
// in that time, so this is the cost of contacts between moving bricks.
void BM_PhysicsThrownColumnsPour(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> all;
    for (auto _ : state) {
        bw::Engine engine;
        engine.log().setQuiet(true);
        bw::World& world = engine.world();
        addSolid(world, {0, -1, 0}, {9, 2, 12});  // the last platform, the line near its end
        for (int i = 0; i < 10; ++i)
            addSolid(world, {0, -0.4f, 11.8f + 3.8f * float(i)}, {6, 0.8f, 2});  // the steps
        throwStacks(world, {{-2.8f, 0.75f, 5}, {1.5f, 0.75f, 5}}, 80);
        for (int step = 0; step < 50 * 4; ++step) {
            const auto t0 = Clock::now();
            engine.physics().step(0.02f);
            all.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
    state.counters["median_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = all.back();
}
BENCHMARK(BM_PhysicsThrownColumnsPour)->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory the process holds now, in MB.
double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
    return double(kb) / 1024.0;
}

// Boxes piled on one spot (as a scene whose copies all stand at one place
// makes them) for 20 steps: what the pile costs to hold and to step. The
// pairs between them are held to the world's budget, so the memory grows
// with the boxes, not with their square.
void BM_PhysicsBodiesPiledOnOneSpot(benchmark::State& state) {
    const int count = int(state.range(0));
    double heldMb = 0, stepMs = 0;
    int pairs = 0;
    for (auto _ : state) {
        const double before = residentMb();
        bw::Engine engine;
        engine.log().setQuiet(true);
        bw::World& world = engine.world();
        addSolid(world, {0, -1, 0}, {40, 2, 40});
        for (int i = 0; i < count; ++i) {
            auto b = world.createDetached("box");
            b->setLocalPosition({0, 0.5f, 0});
            b->addComponent<bw::BoxCollider>();
            b->addComponent<bw::Rigidbody>();
            world.attach(std::move(b));
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (int step = 0; step < 20; ++step) engine.physics().step(0.02f);
        stepMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 20;
        heldMb = residentMb() - before;
        pairs = engine.physics().bodyPairs();
    }
    state.counters["held_MB"] = heldMb;
    state.counters["step_ms"] = stepMs;
    state.counters["body_pairs"] = pairs;
}
BENCHMARK(BM_PhysicsBodiesPiledOnOneSpot)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
