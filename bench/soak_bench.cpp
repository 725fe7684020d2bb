// A long headless session: the bot plays 1,000 levels in one process, moving on
// from each win and retrying each loss, as a phone left running would. Resident
// memory is taken once the first levels have warmed every cache and again at
// the end; it must stay flat (within 1 MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"

namespace bw {
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kLevels = 1000;
constexpr int kWarmUpLevels = 10;  // every level scene opened once (and the cycle begun again)
constexpr double kFlatMb = 1.0;

// Resident memory of this process now, MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SoakThousandLevelsHeadless(benchmark::State& state) {
    double startMb = 0, level100Mb = 0, endMb = 0;
    int levels = 0;
    for (auto _ : state) {
        EngineDef def;
        def.seed = 1;
        def.assetDir = BRICKWAY_ASSET_DIR;
        Engine engine(def);
        engine.log().setQuiet(true);
        installGame(engine);
        engine.scenes().loadBuildList();
        if (auto err = engine.scenes().openNow(2)) {
            state.SkipWithError(err->message().c_str());
            return;
        }
        engine.setInputSource(makeAutoplayBot(engine, 1));
        bool decided = false;
        // A level is counted when the next one (or the retry) starts running after a decided one.
        for (int64_t f = 0; levels < kLevels && f < int64_t(kLevels) * 60 * 120; ++f) {
            engine.frame(kFrame);
            const bool now = std::string_view(currentOutcome(engine)) != "running";
            if (decided && !now) {
                ++levels;
                if (levels == kWarmUpLevels) startMb = residentMb();
                // The allocator and the bounded records of the headless backends settle by about here.
                if (levels == 100) level100Mb = residentMb();
            }
            decided = now;
        }
        endMb = residentMb();
    }
    state.counters["levels"] = levels;
    state.counters["rss_start_MB"] = startMb;
    state.counters["rss_level100_MB"] = level100Mb;
    state.counters["rss_end_MB"] = endMb;
    state.counters["rss_growth_MB"] = endMb - startMb;
    // A failed run prints no counters, so the message carries the figures.
    char why[160];
    if (levels < kLevels) {
        std::snprintf(why, sizeof why, "the bot stopped getting through levels (%d of %d)", levels, kLevels);
        state.SkipWithError(why);
    } else if (endMb - startMb > kFlatMb) {
        std::snprintf(why, sizeof why,
                      "resident memory grew by %.2f MB (%.2f MB at level %d, %.2f MB at level 100, "
                      "%.2f MB at the end)",
                      endMb - startMb, startMb, kWarmUpLevels, level100Mb, endMb);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_SoakThousandLevelsHeadless)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace bw
