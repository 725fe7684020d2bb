// Loading cost against nesting: the same 4,096 nodes as flat roots, as chains
// 8 deep and as chains as deep as a file may nest. Loading stays linear when
// the time per node does not grow with the depth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace bw
