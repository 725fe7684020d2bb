#include "platform/app/window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/cli.h"
#include "platform/app/start_scene.h"
#include "platform/app/demo.h"
#include "platform/app/game_hooks.h"
#include "platform/app/run_report.h"
#include "platform/app/sdl_device.h"
#include "platform/app/window_keys.h"
#include "platform/core/engine.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/store/settings_store.h"
#include "platform/store/sqlite_store.h"

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

// The first frame has no previous one to measure against.
constexpr float kFirstFrame = 1.f / 60.f;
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

// The engine with its types, assets, progress store and first scene: all of
// the start-up that touches neither SDL nor GL.
struct StartedEngine {
    std::unique_ptr<Engine> engine;
    std::optional<int> status;  ///< set when the first scene did not open: the exit status
};

StartedEngine startEngine(const Options& opt, const WindowRunDef& def) {
    EngineDef engineDef;
    engineDef.seed = opt.seed;
    engineDef.assetDir = def.assetDir;
    engineDef.logFile = opt.logFile;
    StartedEngine s{std::make_unique<Engine>(engineDef), std::nullopt};
    Engine& engine = *s.engine;
    engine.types().add<DemoProbe>();
    registerGameTypes(engine.types());
    registerGameAssets(engine.assets());
    engine.setStore(SqliteStore::open(def.dataDir, engine.log()));
    // The scene wakes before the window's device, renderer and input are set:
    // no awake() reads those (they are used from the first frame on).
    s.status = openStartScene(engine, opt.scene);
    return s;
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
[[noreturn]] void endProcess(Engine& engine, gl::GlSurface& surface, int status) {
    surface.finish();
    engine.setStore(std::make_unique<MemoryStore>());  // the SQLite store's destructor checkpoints and closes
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int runWindowed(const Options& opt, const WindowRunDef& def) {
    // The engine starts on a second thread while this one opens the window:
    // creating the GL context loads and relocates the driver and LLVM, tens
    // of milliseconds in which the engine's set-up (physics, the generated
    // meshes, the store, the first scene) costs nothing extra. Nothing of it
    // touches SDL or GL; this thread takes the engine over once both are done.
    std::future<StartedEngine> engineStarted =
        std::async(kEngineLaunch, [&opt, &def] { return startEngine(opt, def); });

    std::string error;
    gl::GlSurfaceDef surfaceDef;
    auto surface = gl::GlSurface::create(surfaceDef, error);
    if (!surface) {
        std::fprintf(stderr,
                     "brickway: no window could be opened (%s); run with --headless to play without one\n",
                     error.c_str());
        return 1;
    }

    // The engine lives inside the surface's lifetime: its renderer frees GL
    // objects on the way out, which needs the context.
    const StartedEngine started = engineStarted.get();
    if (started.status) return *started.status;
    Engine& engine = *started.engine;
    engine.setDevice(std::make_unique<SdlDevice>(*surface));

    // The screenshot is read in the last frame's present, after the canvas
    // and the end-of-frame routines and before the buffers swap.
    bool captureThisFrame = false;
    std::optional<RgbImage> shot;
    GlRendererDef rendererDef;
    rendererDef.present = [&] {
        if (captureThisFrame) shot = engine.device().captureFrame();
        surface->swap();
    };
    auto renderer = GlRenderer::create(std::move(rendererDef), error);
    if (!renderer) {
        std::fprintf(stderr, "brickway: the renderer could not start (%s); run with --headless\n",
                     error.c_str());
        return 1;
    }
    engine.setRenderer(std::move(renderer));

    auto input = std::make_unique<SdlInput>();
    SdlInput& pointer = *input;
    if (opt.autoplay)
        engine.setInputSource(makeAutoplayBot(engine, opt.seed));
    else
        engine.setInputSource(std::move(input));

    double gameTime = 0;
    int64_t framesRun = 0;
    bool running = true;
    bool quitAsked = false;
    // The previous frame's time, once there is one (a flag, not an optional:
    // g++ 12 takes an optional read inside the loop's lambda as maybe unset).
    Clock::time_point last{};
    bool lastSet = false;
    auto lastFrameReached = [&] {
        if (opt.frames) return framesRun + 1 >= *opt.frames;
        return false;
    };
    // One pass of the loop; false once the run is over.
    auto step = [&]() -> bool {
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
                        // Time spent away is not game time.
                        lastSet = false;
                    }
                    break;
                case Lifecycle::None:
                    break;
            }
            if (handleKey(e, engine, pointer)) quitAsked = true;
            pointer.handle(e, surface->windowSize(), surface->drawableSize());
        }
        // A screenshot asked for is still taken when the window is closed
        // early: one more frame runs to be captured.
        if (quitAsked && (opt.screenshot.empty() || engine.paused())) return false;
        if (engine.paused()) {
            // Frames still run (no game time passes) so audio stays suspended
            // and ads close; nothing is drawn while the app is away. The
            // browser paces a hidden page itself and cannot block.
            engine.frame(0.f);
#ifndef __EMSCRIPTEN__
            SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
#endif
            return true;
        }
        const Clock::time_point now = Clock::now();
        const float dt = lastSet ? std::chrono::duration<float>(now - last).count() : kFirstFrame;
        last = now;
        lastSet = true;
        const bool final = quitAsked || lastFrameReached() || (opt.seconds && gameTime + dt >= *opt.seconds);
        captureThisFrame = final && !opt.screenshot.empty();
        engine.frame(dt);
        ++framesRun;
        gameTime += dt;
        if (final) running = false;
        return running;
    };

    // The end of the run: the screenshot, the report line, the process's end.
    auto finish = [&]() -> int {
        int status = 0;
        if (!opt.screenshot.empty()) {
            std::vector<uint8_t> png = shot ? encodePng(*shot) : std::vector<uint8_t>{};
            if (png.empty() || !writeBytes(opt.screenshot, png)) {
                std::fprintf(stderr, "brickway: the screenshot could not be written to %s\n",
                             opt.screenshot.c_str());
                status = 1;
            }
        }
        std::string extra;
        if (auto* probe = engine.world().findObjectOfType<DemoProbe>()) extra = probe->report();
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - def.started).count();
        std::puts(runReportJson(engine, wallMs, extra).c_str());
        // The store is checkpointed and closed as the process ends.
        endProcess(engine, *surface, status);
    };

#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls one pass per animation frame, and a
    // blocking loop would never let it draw. With the simulated infinite loop
    // this call does not return, so this function's locals stay alive for
    // every pass.
    struct PageLoop {
        decltype(step)& step;
        decltype(finish)& finish;
    };
    static PageLoop* page = new PageLoop{step, finish};
    emscripten_set_main_loop(
        [] {
            if (page->step()) return;
            emscripten_cancel_main_loop();
            page->finish();
        },
        0, true);
#else
    while (step()) {
    }
#endif
    return finish();
}

}  // namespace bw
