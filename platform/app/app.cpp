// The app: the command line, then a headless or a windowed run of the game,
// then one JSON line about the run.
#include "platform/app/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/cli.h"
#include "platform/app/run_report.h"
#include "platform/app/start.h"
#include "platform/app/window_loop.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"

namespace bw {

namespace {

// A run with no length given stops after ten minutes of game time at most,
// or two seconds after its level was decided (the coin burst has landed by then).
constexpr int64_t kMaxUnboundedTicks = 10 * 60 * 60;
constexpr int64_t kSettleTicks = 2 * 60;

bool hasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (d && *d);
}

int runHeadless(const Options& opt, const GameDef& game, std::chrono::steady_clock::time_point started) {
    StartedEngine s = startEngine(opt, game);
    if (s.status) return *s.status;
    Engine& engine = *s.engine;
    if (opt.autoplay) engine.setInputSource(game.makeBot(engine, opt.seed));

    const std::optional<int64_t> limit = tickLimit(opt);
    const bool untilDecided = !limit;
    auto outcome = [&] { return game.outcome ? game.outcome(engine) : std::string("running"); };
    int64_t decidedAt = -1;
    std::string decidedOutcome;
    int decidedScene = -1;
    // Headless, real time is game time: every frame is exactly one tick, so a
    // run is repeatable.
    for (int64_t f = 0; f < limit.value_or(kMaxUnboundedTicks); ++f) {
        engine.advance(Engine::kTick);
        // With no length given, a run ends once the level is decided and the
        // win or lose screen has settled (the coin burst has landed), or as
        // soon as that screen is left.
        if (untilDecided) {
            const std::string now = outcome();
            const bool decided = now != "running";
            if (decided && decidedAt < 0) {
                decidedAt = f;
                decidedOutcome = now;
                decidedScene = engine.scenes().activeIndex();
            }
            if (decidedAt >= 0 && (!decided || f - decidedAt >= kSettleTicks)) break;
        }
    }
    engine.store().checkpoint();
    std::puts(runReportJson(engine, game, msSince(started), decidedOutcome, decidedScene).c_str());
    return 0;
}

}  // namespace

int runApp(int argc, char** argv, const GameDef& game) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseCommandLine(args);
    if (parsed.error.empty() && !parsed.options.help) parsed.error = checkOptions(parsed.options);
    const std::string usage = usageText(game.name, game.reportFields);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", game.name.c_str(), parsed.error.c_str(), usage.c_str());
        return 2;
    }
    const Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (opt.autoplay && !game.makeBot) {
        std::fprintf(stderr, "%s: --autoplay: this game has no bot\n", game.name.c_str());
        return 2;
    }
    if (opt.headless) return runHeadless(opt, game, started);
    if (!hasDisplay()) {
        std::fprintf(stderr, "%s: no display found; run with --headless to play without a window\n",
                     game.name.c_str());
        return 1;
    }
    return runWindowed(opt, game, started);
}

}  // namespace bw
