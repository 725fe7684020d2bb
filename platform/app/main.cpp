// brickway: opens the build list and runs frames, in a window or headless,
// then prints one JSON line about the run.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/cli.h"
#include "platform/app/start_scene.h"
#include "platform/app/demo.h"
#include "platform/app/game_hooks.h"
#include "platform/app/run_report.h"
#include "platform/app/window.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// A run with no length given stops after ten minutes of game time at most,
// or two seconds after its level was decided (the coin burst has landed by then).
constexpr int64_t kMaxUnboundedFrames = 10 * 60 * 60;
constexpr int64_t kSettleFrames = 2 * 60;

std::filesystem::path assetDir() {
    if (const char* env = std::getenv("BRICKWAY_ASSETS")) return env;
    return BRICKWAY_ASSET_DIR;
}

// The same folder SDL's pref path gives on desktop Linux, without needing SDL headless.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "brickway";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "brickway";
    return std::filesystem::temp_directory_path() / "brickway";
}

bool hasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#else
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (d && *d);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    bw::ParseResult parsed = bw::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "brickway: %s\n%s", parsed.error.c_str(), bw::usageText());
        return 2;
    }
    const bw::Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(bw::usageText(), stdout);
        return 0;
    }
    if (!opt.headless) {
        if (!hasDisplay()) {
            std::fprintf(stderr, "brickway: no display found; run with --headless to play without a window\n");
            return 1;
        }
        const std::filesystem::path dataDir =
            opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir);
        return bw::runWindowed(opt, {assetDir(), dataDir, started});
    }

    bw::EngineDef def;
    def.seed = opt.seed;
    def.assetDir = assetDir();
    def.logFile = opt.logFile;
    bw::Engine engine(def);
    engine.types().add<bw::DemoProbe>();
    bw::registerGameTypes(engine.types());
    bw::registerGameAssets(engine.assets());
    std::filesystem::path dataDir = opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir);
    engine.setStore(bw::SqliteStore::open(dataDir, engine.log()));

    if (auto status = bw::openStartScene(engine, opt.scene)) return *status;

    if (opt.autoplay) engine.setInputSource(bw::makeAutoplayBot(engine, opt.seed));

    // Headless frames are a fixed 1/60 s, so a run is repeatable.
    constexpr float kFrame = 1.f / 60.f;
    const bool untilDecided = !opt.frames && !opt.seconds;
    int64_t limit = opt.frames ? *opt.frames
                               : opt.seconds ? int64_t(std::ceil(*opt.seconds / kFrame - 1e-9))
                                             : kMaxUnboundedFrames;
    int64_t decidedAt = -1;
    std::string decidedOutcome;
    int decidedScene = -1;
    for (int64_t f = 0; f < limit; ++f) {
        engine.frame(kFrame);
        // With no length given, a run ends once the level is decided and the
        // win or lose screen has settled (the coin burst has landed), or as
        // soon as that screen is left.
        if (untilDecided) {
            bool decided = std::string_view(bw::currentOutcome(engine)) != "running";
            if (decided && decidedAt < 0) {
                decidedAt = f;
                decidedOutcome = bw::currentOutcome(engine);
                decidedScene = engine.scenes().activeIndex();
            }
            if (decidedAt >= 0 && (!decided || f - decidedAt >= kSettleFrames)) break;
        }
    }
    engine.store().checkpoint();

    std::string extra;
    if (auto* probe = engine.world().findObjectOfType<bw::DemoProbe>()) extra = probe->report();
    double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::puts(bw::runReportJson(engine, wallMs, extra, decidedOutcome, decidedScene).c_str());
    return 0;
}
