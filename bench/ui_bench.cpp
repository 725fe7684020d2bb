// The UI layout pass over the largest level's canvas (some 140 elements), as
// every tick runs it: a still UI (most racing frames: nothing but the
// runner's tag moves, and only while it is shown), one element moved each
// time (the tag following its runner), and the whole tree placed afresh (a
// screen-size change). `elements` is how many RectTransforms it walks.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/game_engine.h"
#include "levels/game.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace bw {
namespace {

constexpr int kLargestLevel = 31;

struct OpenLevel {
    std::unique_ptr<Engine> engine;
    RectTransform* tag = nullptr;
    int elements = 0;
};

OpenLevel openLevel() {
    OpenLevel out;
    out.engine = bench::gameEngine();
    if (out.engine->scenes().openNow(kLargestLevel)) return {};
    out.engine->frame(1.f / 60.f);
    World& world = out.engine->world();
    world.visit([&](Node& n) {
        if (auto* rt = n.getComponent<RectTransform>()) {
            ++out.elements;
            if (n.name() == "Tag") out.tag = rt;
        }
        return true;
    });
    return out;
}

void BM_UiLayout(benchmark::State& state) {
    OpenLevel level = openLevel();
    if (!level.engine || !level.tag) {
        state.SkipWithError("the level or its runner's tag did not open");
        return;
    }
    ContextScope scope(level.engine->context());
    World& world = level.engine->world();
    const int mode = int(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        int w = 1080, h = 1920;
        if (mode == 1) level.tag->anchoredPosition.x = float(frame % 2);
        if (mode == 2 && frame % 2 == 1) w = 1079;  // every element's parent rectangle changes
        layoutCanvases(world, w, h);
    }
    state.counters["elements"] = level.elements;
}
BENCHMARK(BM_UiLayout)
    ->ArgName("case")  // 0 still, 1 one element moved, 2 every element placed afresh
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
