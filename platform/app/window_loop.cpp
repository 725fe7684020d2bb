#include "platform/app/window_loop.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/cli.h"
#include "platform/app/run_report.h"
#include "platform/app/start.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/engine/stores.h"
#include "platform/engine/window.h"
#include "platform/input/input.h"

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

// While paused the loop only waits for the app to come back, checking this often.
[[maybe_unused]] constexpr int kPausedWaitMs = 100;

#ifdef __EMSCRIPTEN__
// The page has no threads: std::async would abort. Deferred, the engine starts
// on this thread when the window asks for it.
constexpr std::launch kEngineLaunch = std::launch::deferred;
#else
constexpr std::launch kEngineLaunch = std::launch::async;
#endif

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The app's lifecycle as the window events tell it.
enum class Lifecycle { None, Pause, Resume, Quit };

Lifecycle lifecycleOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return Lifecycle::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
            return Lifecycle::Pause;
        case SDL_APP_DIDENTERFOREGROUND:
            return Lifecycle::Resume;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    return Lifecycle::Pause;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    return Lifecycle::Resume;
#ifdef __EMSCRIPTEN__
                // The page's visibilitychange: a hidden tab gets no frames, and
                // the time it spends away is not game time.
                case SDL_WINDOWEVENT_HIDDEN:
                    return Lifecycle::Pause;
                case SDL_WINDOWEVENT_SHOWN:
                    return Lifecycle::Resume;
#endif
                case SDL_WINDOWEVENT_CLOSE:
                    return Lifecycle::Quit;
                default:
                    return Lifecycle::None;
            }
        default:
            return Lifecycle::None;
    }
}

// Ends the process after the last frame. What must outlive the process is
// finished properly: the frame is drawn to the end, the progress store runs
// its full checkpoint and closes its file, and every stdio stream (the exit
// line, a --log file) is flushed. The rest is left to the OS, which takes
// back the GL context and the driver's threads, the window, SDL and the
// engine's memory at once. Most of an exit is that memory being freed, which
// happens either way; skipping the destructors (every node, the physics
// world, the context and llvmpipe's thread joins) saves about 10 ms after a
// level and keeps nothing back: no component saves anything on destruction.
[[noreturn]] void endProcess(Engine& engine, Window& window, int status) {
    window.finish();
    engine.setStore(memoryStore());  // the SQLite store's destructor checkpoints and closes
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int runWindowed(const Options& opt, const GameDef& game, Clock::time_point started) {
    // The engine starts on a second thread while this one opens the window:
    // creating the GL context loads and relocates the driver and LLVM, tens
    // of milliseconds in which the engine's set-up (physics, the generated
    // meshes, the store, the first scene) costs nothing extra. Nothing of it
    // touches SDL or GL; this thread takes the engine over once both are done.
    // Once started, that thread also makes the first scene's pixels and
    // sounds, which the first frame would otherwise make here.
    std::future<StartedEngine> engineStarted = std::async(kEngineLaunch, [&opt, &game] {
        StartedEngine s = startEngine(opt, game);
        if (!s.status) Window::prepare(*s.engine);
        return s;
    });
#ifdef __EMSCRIPTEN__
    // One thread: the engine starts first. The page may still be starting the
    // browser's GPU side of WebGL (web/main.js), which the window's context
    // then waits for; the engine's set-up is done by then instead of after.
    engineStarted.wait();
#endif

    std::string error;
    std::unique_ptr<Window> window = Window::open(game.title, error, opt.window ? opt.window->width : 0,
                                                  opt.window ? opt.window->height : 0);
    if (!window) {
        std::fprintf(stderr, "%s: no window could be opened (%s); run with --headless to play without one\n",
                     game.name.c_str(), error.c_str());
        return 1;
    }
    // The engine lives inside the window's lifetime: its renderer frees GL
    // objects on the way out, which needs the context.
    StartedEngine s = engineStarted.get();
    if (s.status) return *s.status;
    Engine& engine = *s.engine;
    if (!window->attach(engine, game.name, opt.autoplay ? game.makeBot(engine, opt.seed) : nullptr, error)) {
        std::fprintf(stderr, "%s: the renderer could not start (%s); run with --headless\n",
                     game.name.c_str(), error.c_str());
        return 1;
    }

    RunLength length(tickLimit(opt));
    bool quitAsked = false;
    Clock::time_point last = Clock::now();
    bool measured = false;  // a previous frame to measure against
    // One pass of the loop: the window's events, the ticks the time since the
    // last pass holds, one drawn frame. False once the run is over.
    auto pass = [&]() -> bool {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (lifecycleOf(e)) {
                case Lifecycle::Quit:
                    quitAsked = true;
                    break;
                case Lifecycle::Pause:
                    if (!engine.paused()) {
                        engine.setPaused(true);
                        engine.store().checkpoint();
                    }
                    break;
                case Lifecycle::Resume:
                    if (engine.paused()) {
                        engine.setPaused(false);
                        measured = false;
                    }
                    break;
                case Lifecycle::None:
                    break;
            }
            if (window->handle(e)) quitAsked = true;
        }
        // A screenshot asked for is still taken when the window is closed
        // early: one more frame is drawn to be captured.
        if (quitAsked && (opt.screenshot.empty() || engine.paused())) return false;
        if (engine.paused()) {
            // Ticks still run (no game time passes) so audio stays suspended
            // and ads close; nothing is drawn while the app is away. The
            // browser paces a hidden page itself and cannot block.
            engine.runTicks(0);
#ifndef __EMSCRIPTEN__
            SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
#endif
            const Clock::time_point now = Clock::now();
            length.away(std::chrono::duration<double>(now - last).count());
            last = now;
            return !length.over(engine.frames());
        }
        // The real time since the last frame, or a display of `--fps` frames a
        // second; the first frame has no previous one to measure against: one tick.
        const Clock::time_point now = Clock::now();
        const double dt = opt.fps    ? 1.0 / *opt.fps
                          : measured ? std::chrono::duration<double>(now - last).count()
                                     : double(Engine::kTick);
        last = now;
        measured = true;
        engine.runTicks(dt, int(length.left(engine.frames(), Engine::kMaxTicksPerFrame)));
        const bool final = quitAsked || length.over(engine.frames());
        if (final && !opt.screenshot.empty()) window->captureNextFrame();
        engine.draw();
        return !final;
    };

    // The end of the run: the screenshot, the exit line, the process's end.
    // The store is checkpointed and closed as the process ends (endProcess).
    auto finish = [&]() -> int {
        int status = 0;
        if (!opt.screenshot.empty()) {
            const std::vector<uint8_t> png = window->takeCapturePng();
            if (png.empty() || !writeBytes(opt.screenshot, png)) {
                std::fprintf(stderr, "%s: the screenshot could not be written to %s\n", game.name.c_str(),
                             opt.screenshot.c_str());
                status = 1;
            }
        }
        std::puts(runReportJson(engine, game, msSince(started)).c_str());
        return status;
    };

#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls one pass per animation frame, and a
    // blocking loop would never let it draw. With the simulated infinite loop
    // the call does not return, so this function's locals live for every pass.
    struct PageLoop {
        decltype(pass)& pass;
        decltype(finish)& finish;
        Engine& engine;
        Window& window;
    };
    static PageLoop* page = new PageLoop{pass, finish, engine, *window};
    emscripten_set_main_loop(
        [] {
            if (page->pass()) return;
            emscripten_cancel_main_loop();
            endProcess(page->engine, page->window, page->finish());
        },
        0, true);
#endif
    while (pass()) {
    }
    endProcess(engine, *window, finish());
}

}  // namespace bw
