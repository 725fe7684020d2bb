// What the OS's reachability answer costs per call: the window's device asks
// it at most four times a second, however often the offline notice looks.
#include <benchmark/benchmark.h>

#include "platform/services/device.h"

namespace bw {
namespace {

void BM_SystemReachability(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(systemReachability());
}
BENCHMARK(BM_SystemReachability)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
