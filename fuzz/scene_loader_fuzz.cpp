// libFuzzer harness for the scene loader: each input is written as a scene
// file and, under the name "input", as a template too, so an input can
// contain or name itself. A headless engine opens it with every engine
// and game component type known, and when it opens, the autoplay bot plays
// it: up to kPlaySeconds of game time, or until its race has been decided a
// second ago, so the loaded values reach awake, start, update, the physics
// step and the game's play (the runners' bricks and bridges, the finish, the
// result screens), not only its first frames. When the text is a valid
// template, a copy of it is made as game code makes one.
//
// A crash, sanitizer report or hang here is a fault to mend; each one found
// becomes a case of the normal test suite (tests/scene/scene_input_test.cpp).
// Reproduce one with `build/fuzz/fuzz/brickway_scene_fuzz CRASH_FILE`.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_assets.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/store/memory_store.h"
#include "support/recorder.h"

namespace {

namespace fs = std::filesystem;

// The first level's race is decided at about 8.5 s, its bridges laid from
// about 3 s; a scene that decides nothing costs this much play at most.
constexpr double kPlaySeconds = 10.0;
constexpr int kTicksAfterDecided = 60;

// A fresh engine per input costs more than most inputs (its physics world
// alone is several milliseconds under the sanitizers), so one engine serves
// every input and is put back to its first state before each: no nodes, kept
// ones included, no templates remembered, an empty store, the all-collide
// layer matrix and the first seed. So a crash still reproduces from its file alone.
struct Bed {
    fs::path assets;
    std::unique_ptr<bw::Engine> engine;
};

Bed* bed = nullptr;

// The asset folder: the shipped templates and the test fixtures' templates
// beside the input's own file.
void setUp() {
    bed = new Bed;
    bed->assets = fs::temp_directory_path() / ("brickway-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(bed->assets / "scenes");
    fs::create_directories(bed->assets / "templates");
    const fs::path source = BRICKWAY_SOURCE_DIR;
    for (const fs::path& dir : {source / "assets" / "templates", source / "tests" / "data" / "templates"})
        for (const auto& f : fs::directory_iterator(dir))
            fs::copy_file(f.path(), bed->assets / "templates" / f.path().filename(),
                          fs::copy_options::overwrite_existing);
    bw::EngineDef def;
    def.assetDir = bed->assets;
    bed->engine = std::make_unique<bw::Engine>(def);
    bw::Engine& engine = *bed->engine;
    engine.log().setQuiet(true);
    bw::registerGameTypes(engine.types());
    bw::test::registerTestTypes(engine.types());  // the fixture scenes among the seeds use them
    bw::registerGameAssets(engine.assets());
    engine.scenes().setBuildList({"input", "input", "input"});
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(bed->assets, ec);
    });
}

void reset(bw::Engine& engine) {
    for (const auto& root : engine.world().roots()) engine.world().destroy(*root);
    engine.world().runRemovals();
    engine.scenes().forgetTemplates();
    engine.setStore(std::make_unique<bw::MemoryStore>());
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) engine.physics().setLayersCollide(a, b, true);
    engine.random().reseed(1);
    // Ads and a bot of their own for each input (an interstitial the last
    // input's finish showed would hold this one's first frames), so a crash
    // reproduces from its file alone.
    engine.setAds(
        std::make_unique<bw::OfflineAds>([&engine]() -> bw::SettingsStore& { return engine.store(); }));
    engine.setInputSource(bw::makeAutoplayBot(engine, 1));
}

// Plays the open scene with the bot until the budget is spent or the race
// has been decided a second ago; the ticks it ran.
int play(bw::Engine& engine) {
    const int ticks = int(std::lround(kPlaySeconds / double(bw::Engine::kTick)));
    int afterDecided = -1;
    int t = 0;
    for (; t < ticks && afterDecided < kTicksAfterDecided; ++t) {
        engine.frame(bw::Engine::kTick);
        if (afterDecided >= 0)
            ++afterDecided;
        else if (bw::currentOutcome(engine) != "running")
            afterDecided = 0;
    }
    return t;
}

void write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!bed) setUp();
    bw::Engine& engine = *bed->engine;
    reset(engine);
    write(bed->assets / "scenes" / "input.json", data, size);
    write(bed->assets / "templates" / "input.json", data, size);
    auto e = engine.scenes().openFile(bed->assets / "scenes" / "input.json", 2);
    // BRICKWAY_FUZZ_VERBOSE=1 prints why an input did not open (checking seeds, triage).
    static const bool verbose = std::getenv("BRICKWAY_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s\n", e ? e->message().c_str() : "opened");
    if (!e) {
        const int ticks = play(engine);
        if (verbose) std::fprintf(stderr, "played %d ticks: %s\n", ticks, bw::currentOutcome(engine).c_str());
    }
    // The same text as a template, copied in the way game code spawns one.
    if (bw::TemplateRef t = engine.scenes().findTemplate("input")) {
        bw::Node* parent = engine.world().roots().empty() ? nullptr : engine.world().roots().front().get();
        engine.scenes().instantiate(*t, bw::Vec3(1.f, 2.f, 3.f), bw::Quat(1.f, 0.f, 0.f, 0.f), parent);
        engine.frame(1.f / 60.f);
    }
    return 0;
}
