// The GL renderer on SDL's offscreen driver: frames per second of a dense
// level-like scene (about 400 bricks, 4 runners, platforms, finish steps with
// labels, water and the canvas) at phone resolutions, with the draw calls a
// frame takes; a windowed process from start to its first presented frame;
// and the peak memory of a windowed run.
//
// Each figure stands beside a floor measured in the same run: the start
// beside brickway_window_floor (the same window and context, one cleared
// frame, nothing else), the frame beside a minimal program drawing the same
// 400 lit boxes with shadows when BRICKWAY_FLOOR_SCENE names one (it takes
// `--mode scene --size WxH --boxes N --shadows S --light vertex --shrink N
// --seconds S` and prints a JSON line with "fps"; scripts/bench_window.sh
// builds one). Targets: the splash's start at most 1.5 times its floor, a
// level's at most 2 times; the frame at least 0.9 of its floor on 2 cores
// (run under `LP_NUM_THREADS=2 taskset -c 4,5`); a windowed run's peak
// memory at most 100 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/camera_rig.h"
#include "levels/game.h"
#include "levels/game_assets.h"
#include "platform/core/assets.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/device.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/spawn.h"

extern char** environ;

namespace bw {
namespace {

// CPU time of every thread of the process (the rasteriser's included), ms.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

void offscreenEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
}

Node& meshNode(Engine& e, const char* name, const char* mesh, const std::shared_ptr<Material>& m, Vec3 at,
               Vec3 scale = Vec3(1.f)) {
    Node& n = e.world().createNode(name);
    n.setLocalPosition(at);
    n.setLocalScale(scale);
    auto& r = n.addComponent<MeshRenderer>();
    r.mesh = e.assets().get<Mesh>(mesh);
    r.setSharedMaterial(m);
    return n;
}

Node& uiNode(Engine& e, Node& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size) {
    Node& n = e.world().createNode(name);
    n.setParent(&parent, false);
    auto& rt = n.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    return n;
}

// A level seen from the runner's camera: three platforms with their
// undersides, 400 field bricks, four runners with stacks, twelve finish steps
// in colours of their own with labels, water, and the in-play canvas.
void buildDenseScene(Engine& e) {
    AssetLibrary& a = e.assets();
    auto ground = a.get<Material>(assets::kGroundMaterial);
    auto down = a.get<Material>(assets::kDownMaterial);
    auto water = a.get<Material>(assets::kWaterMaterial);
    auto brick = a.get<Material>(assets::kFieldBrickMaterial);
    auto step = a.get<Material>(assets::kStepMaterial);
    for (auto& m : {ground, down, water}) m->setTexture(kEmissionMap, m->texture(kMainTex));

    meshNode(e, "Water", assets::kWaterMesh, water, {0, -9, 60}, {300, 1, 400});
    for (int p = 0; p < 3; ++p) {
        const float z = float(p) * 34.f + 14.f;
        Node& plat = meshNode(e, "Platform", assets::kCubeMesh, ground, {0, -0.5f, z}, {12, 1, 28});
        Node& under = meshNode(e, "Under", assets::kCubeMesh, down, {0, -0.75f, 0}, {0.92f, 0.5f, 0.92f});
        under.setParent(&plat, false);
    }
    for (int i = 0; i < 400; ++i) {
        const float x = float(i % 8) * 1.4f - 4.9f,
                    z = float(i / 8 % 25) * 1.05f + 4.f + float(i / 200) * 34.f;
        // As in the levels: bricks lying flat receive shadows and cast none.
        meshNode(e, "Brick", assets::kBrickMesh, brick, {x, 0.125f, z})
            .getComponent<MeshRenderer>()
            ->castShadows = false;
    }
    auto character = a.get<Material>(assets::kCharacterMaterial);
    for (int r = 0; r < 4; ++r) {
        Node& runner = e.world().createNode("Runner");
        runner.setLocalPosition({float(r) * 2.5f - 3.75f, 0.05f, 1.f});
        auto& skin = runner.addComponent<SkinnedMeshRenderer>();
        skin.setSharedMesh(a.get<Mesh>(assets::numbered("char", r)));
        skin.setSharedMaterial(character);
        auto stackMat = a.get<Material>(assets::numbered("stack", r));
        for (int b = 0; b < 8; ++b) {
            Node& s =
                meshNode(e, "StackBrick", assets::kBrickMesh, stackMat, {0, 0.8f + 0.25f * float(b), -0.95f});
            s.setParent(&runner, false);
        }
    }
    for (int k = 0; k < 12; ++k) {
        Node& s = meshNode(e, "Step", assets::kCubeMesh, step,
                           {0, float(k) * 0.4f - 0.4f, 110.f + float(k) * 2.f}, {10, 0.8f, 2});
        s.getComponent<MeshRenderer>()->material()->setColor(hsvToRgb(float(k) / 12.f, 0.6f, 1.f));
        Node& label = e.world().createNode("Label");
        label.setLocalPosition({0, float(k) * 0.4f + 0.05f, 110.f + float(k) * 2.f});
        label.setLocalRotation(eulerDegrees({90, 0, 0}));
        auto& t = label.addComponent<Text>();
        t.text = std::to_string(k + 1) + "X";
        t.fontSize = 96;
    }
    // The level camera's race view behind the runners' line.
    Node& cam = e.world().createNode("Camera");
    cam.setLocalPosition(Vec3(kCameraRigPosition[0], kCameraRigPosition[1], kCameraRigPosition[2]) +
                         Vec3(0, 0.05f, 1));
    cam.setLocalRotation(eulerDegrees({kCameraRigPitch, 0, 0}));
    auto& lens = cam.addComponent<Camera>();
    lens.fieldOfView = kCameraFieldOfView;
    lens.nearClipPlane = kCameraNearClip;
    lens.farClipPlane = kCameraFarClip;

    Node& canvasNode = e.world().createNode("Canvas");
    auto& canvas = canvasNode.addComponent<Canvas>();
    canvas.matchWidthOrHeight = 0.5f;
    auto& level = uiNode(e, canvasNode, "LevelText", {0.5f, 1}, {0, -70}, {700, 110}).addComponent<Text>();
    level.text = "Level 12";
    level.fontSize = 72;
    Node& bar = uiNode(e, canvasNode, "CoinBar", {1, 1}, {-40, -60}, {320, 100});
    uiNode(e, bar, "CoinIcon", {0, 0.5f}, {0, 0}, {90, 90}).addComponent<Image>().color = {1, 0.82f, 0.2f, 1};
    auto& coins = uiNode(e, bar, "CoinText", {1, 0.5f}, {0, 0}, {220, 100}).addComponent<Text>();
    coins.text = "1250";
    coins.fontSize = 64;
    auto& hint = uiNode(e, canvasNode, "Hint", {0.5f, 0.3f}, {0, 0}, {800, 120}).addComponent<Text>();
    hint.text = "Hold and drag to run";
    hint.fontSize = 60;
    auto& progress = uiNode(e, canvasNode, "Progress", {0.5f, 1}, {0, -180}, {600, 30}).addComponent<Image>();
    progress.color = {0.3f, 0.85f, 0.4f, 1};
    progress.fillMethod = FillMethod::Horizontal;
    progress.setFillAmount(0.4f);
}

// Runs `args` with stdout read and stderr discarded; what it printed, or
// nothing when it could not start or did not exit with 0.
std::optional<std::string> runForOutput(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_adddup2(&io, out[1], 1);
    posix_spawn_file_actions_addclose(&io, out[0]);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    if (rc != 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// The number after `"key":` in a JSON line, or nothing.
std::optional<double> jsonNumber(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

// The floor's frame rate for the same picture: BRICKWAY_FLOOR_SCENE's 400 lit
// boxes with the same shadows, size and 3D pass size, on the cores and with
// the rasteriser threads this process has (the child inherits both).
std::optional<double> floorSceneFps(int w, int h, bool shadows, int shrink) {
    const char* floor = std::getenv("BRICKWAY_FLOOR_SCENE");
    if (!floor || !*floor) return std::nullopt;
    const auto out =
        runForOutput({floor, "--mode", "scene", "--size", std::to_string(w) + "x" + std::to_string(h),
                      "--boxes", "400", "--shadows", shadows ? "1" : "0", "--light", "vertex", "--shrink",
                      std::to_string(shrink), "--seconds", "1.5"});
    return out ? jsonNumber(*out, "fps") : std::nullopt;
}

// One frame of the dense scene at the benchmark's resolution, finished on the
// GPU side: reading a pixel back waits until everything before it is drawn.
// With BRICKWAY_FLOOR_SCENE set, the floor's rate for the same case follows
// (floor_fps, and vs_floor: this frame rate over the floor's).
void BM_DenseFrame(benchmark::State& state) {
    offscreenEnvironment();
    const int w = int(state.range(0)), h = int(state.range(1));
    gl::GlSurfaceDef sd;
    sd.width = w;
    sd.height = h;
    sd.visible = false;
    sd.vsync = false;
    std::string error;
    auto surface = gl::GlSurface::create(sd, error);
    if (!surface) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        EngineDef def;
        Engine engine(def);
        engine.log().setQuiet(true);
        registerGameAssets(engine.assets());
        HeadlessDeviceDef dd;
        dd.width = surface->drawableSize().x;
        dd.height = surface->drawableSize().y;
        engine.setDevice(std::make_unique<HeadlessDevice>(dd));
        GlRendererDef rd;
        rd.look.shadows = state.range(2) != 0;
        rd.sceneScale = float(state.range(3)) / 100.f;
        auto renderer = GlRenderer::create(std::move(rd), error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        GlRenderer& r = *renderer;
        engine.setRenderer(std::move(renderer));
        buildDenseScene(engine);
        for (int i = 0; i < 10; ++i) engine.frame(1.f / 60.f);  // programs built, buffers and glyphs uploaded
        readFramebuffer(1, 1);
        const double cpuBefore = processCpuMs();
        const auto started = std::chrono::steady_clock::now();
        for (auto _ : state) {
            engine.frame(1.f / 60.f);
            readFramebuffer(1, 1);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Work per frame over all threads: on a busy machine a steadier
        // figure than the wall time, and cores / this bounds the frame rate.
        state.counters["cpu_ms_all_threads"] = (processCpuMs() - cpuBefore) / double(state.iterations());
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        const int shrink = std::max(1, w / std::max(1, r.sceneSize().x));
        if (const auto floorFps = floorSceneFps(w, h, state.range(2) != 0, shrink)) {
            state.counters["floor_fps"] = *floorFps;
            state.counters["vs_floor"] = double(state.iterations()) / seconds / *floorFps;
        }
        state.counters["draw_calls"] = r.stats().drawCalls;
        state.counters["instances"] = r.stats().instances;
        state.counters["triangles"] = double(r.stats().triangles);
        state.counters["scene_height"] = r.sceneSize().y;
        // To look at what was measured: BRICKWAY_BENCH_PNG=dir writes the last frame of each case.
        if (const char* dir = std::getenv("BRICKWAY_BENCH_PNG")) {
            const std::string name = std::string(dir) + "/dense-" + std::to_string(w) + "x" +
                                     std::to_string(h) + "-s" + std::to_string(state.range(3)) + ".png";
            const auto png = encodePng(readFramebuffer(w, h));
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
        }
    }
}
BENCHMARK(BM_DenseFrame)
    ->ArgNames({"w", "h", "shadows", "scale%"})
    // scale% 0 is the renderer's own choice (half size at 1080 × 1920 on a
    // software rasteriser, full size on a GPU).
    ->Args({540, 960, 1, 0})
    ->Args({1080, 1920, 1, 0})
    ->Args({1080, 1920, 0, 0})
    ->Args({1080, 1920, 1, 100})
    ->Args({1080, 1920, 0, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Wall time of one run of `args` to its exit, ms; nothing when it failed.
std::optional<double> timedRun(const std::vector<std::string>& args) {
    const auto started = std::chrono::steady_clock::now();
    const auto run = test::runQuiet(args);
    if (!run || run->status != 0) return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The scene floor (BRICKWAY_FLOOR_SCENE, see BM_DenseFrame) opening the same
// window and presenting, as its first frame, 400 lit boxes over a ground
// with a 1024² shadow map: the least a first frame that draws a lit,
// shadowed scene costs on this machine. Empty when no scene floor is given.
std::vector<std::string> sceneFloorStart() {
    const char* floor = std::getenv("BRICKWAY_FLOOR_SCENE");
    if (!floor || !*floor) return {};
    return {floor, "--mode",    "start", "--draw",  "scene", "--boxes",
            "400", "--shadows", "1",     "--light", "vertex"};
}

// The windowed binary from process start to its first presented frame, then
// exit (the exit itself is part of the time measured), beside its floor:
// brickway_window_floor opening the same window and context and presenting
// one cleared frame. The two run in turn, so a slow moment of the machine
// falls on both; vs_floor is the median of the pairs' ratios (targets: 1.5
// for the splash, 2 for a level). With a scene floor given, it runs third in
// each round (scene_floor_median_ms; vs_scene_floor, the median of our time
// over its time; scene_floor_vs_floor, what a lit, shadowed first frame
// costs the smallest program over a cleared one). `scene` 2 opens the first
// level, 0 the splash, which is what the game opens when started without
// --scene. One untimed run of each first fills Mesa's shader cache, so the
// figures are every start after the first one on a machine.
void BM_ProcessStartToFirstWindowedFrame(benchmark::State& state) {
    offscreenEnvironment();
    auto dir =
        std::filesystem::temp_directory_path() / ("brickway-bench-window-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> game = {BRICKWAY_BINARY, "--scene", std::to_string(state.range(0)),
                                           "--frames",      "1",       "--data-dir",
                                           dir.string()};
    const std::vector<std::string> floor = {BRICKWAY_WINDOW_FLOOR};
    const std::vector<std::string> sceneFloor = sceneFloorStart();
    if (!timedRun(game) || !timedRun(floor) || (!sceneFloor.empty() && !timedRun(sceneFloor)))
        state.SkipWithError("the game or its floor did not run a frame");
    std::vector<double> ours, floors, ratios, sceneFloors, sceneRatios, sceneOverFloor;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        const auto a = timedRun(game);
        const auto b = timedRun(floor);
        const auto c = sceneFloor.empty() ? std::optional<double>(0.0) : timedRun(sceneFloor);
        if (!a || !b || !c) {
            state.SkipWithError("the game or its floor did not run a frame");
            break;
        }
        ours.push_back(*a);
        floors.push_back(*b);
        ratios.push_back(*a / *b);
        if (!sceneFloor.empty()) {
            sceneFloors.push_back(*c);
            sceneRatios.push_back(*a / *c);
            sceneOverFloor.push_back(*c / *b);
        }
    }
    if (!ours.empty()) {
        state.counters["min_ms"] = *std::min_element(ours.begin(), ours.end());
        state.counters["median_ms"] = median(ours);
        state.counters["floor_median_ms"] = median(floors);
        state.counters["vs_floor"] = median(ratios);
    }
    if (!sceneFloors.empty()) {
        state.counters["scene_floor_median_ms"] = median(sceneFloors);
        state.counters["vs_scene_floor"] = median(sceneRatios);
        state.counters["scene_floor_vs_floor"] = median(sceneOverFloor);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProcessStartToFirstWindowedFrame)
    ->ArgName("scene")
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// Peak resident memory of a windowed run: the first level played by the bot
// for ten seconds of game time (its race, bricks, bridges and canvas), on
// the offscreen driver. Target: at most 100 MB. Beside it, what the driver
// takes with none of the game: brickway_window_floor's peak for its one
// cleared frame (floor_peak_MB), and with a scene floor given, that
// program's peak over three seconds of its 400 lit, shadowed boxes
// (scene_floor_peak_MB; its memory levels off within the first frames).
void BM_PeakMemoryWindowedRun(benchmark::State& state) {
    offscreenEnvironment();
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto dir =
        std::filesystem::temp_directory_path() / ("brickway-bench-window-peak-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* sceneFloor = std::getenv("BRICKWAY_FLOOR_SCENE");
    const bool withScene = sceneFloor && *sceneFloor;
    std::vector<double> peaks, floorPeaks, scenePeaks;
    auto peakMb = [](const std::optional<test::ChildRun>& run) {
        return run && run->status == 0 ? std::optional<double>(double(run->peakKb) / 1024.0) : std::nullopt;
    };
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto ours = peakMb(test::runQuiet(
            {BRICKWAY_BINARY, "--scene", "2", "--autoplay", "--seconds", "10", "--data-dir", dir.string()}));
        const auto floor = peakMb(test::runQuiet({BRICKWAY_WINDOW_FLOOR}));
        const auto scene =
            withScene ? peakMb(test::runQuiet({sceneFloor, "--mode", "scene", "--boxes", "400", "--shadows",
                                               "1", "--light", "vertex", "--seconds", "3"}))
                      : std::optional<double>(0.0);
        if (!ours || !floor || !scene) {
            state.SkipWithError("brickway or its floor did not run windowed");
            break;
        }
        peaks.push_back(*ours);
        floorPeaks.push_back(*floor);
        if (withScene) scenePeaks.push_back(*scene);
    }
    if (!peaks.empty()) {
        state.counters["peak_MB"] = median(peaks);
        state.counters["floor_peak_MB"] = median(floorPeaks);
    }
    if (!scenePeaks.empty()) state.counters["scene_floor_peak_MB"] = median(scenePeaks);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryWindowedRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace bw
