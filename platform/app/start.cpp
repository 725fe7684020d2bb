#include "platform/app/start.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/app/cli.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/core/user_folders.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/engine/stores.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/events.h"

namespace bw {

namespace {

std::filesystem::path assetDir(const GameDef& game) {
    if (const char* env = std::getenv("BRICKWAY_ASSETS"); env && *env) return env;
    return game.assetDir;
}

// Reads the build list and opens build index `scene`. On failure prints one
// line and gives the exit status: 2 for an index past the list, 1 otherwise.
std::optional<int> openStartScene(Engine& engine, const std::string& app, int scene) {
    SceneLoader& scenes = engine.scenes();
    if (auto e = scenes.loadBuildList()) {
        std::fprintf(stderr, "%s: %s\n", app.c_str(), e->message().c_str());
        return 1;
    }
    if (scene >= scenes.sceneCount()) {
        std::fprintf(stderr, "%s: --scene %d: the build list has %d scenes\n", app.c_str(), scene,
                     scenes.sceneCount());
        return 2;
    }
    if (auto e = scenes.openNow(scene)) {
        std::fprintf(stderr, "%s: scene not opened: %s\n", app.c_str(), e->message().c_str());
        return 1;
    }
    return std::nullopt;
}

}  // namespace

StartedEngine startEngine(const Options& opt, const GameDef& game) {
    EngineDef def;
    def.seed = opt.seed;
    def.assetDir = assetDir(game);
    def.logFile = opt.logFile;
    def.posesUnseen = opt.headless;
    StartedEngine s{std::make_unique<Engine>(def), std::nullopt};
    Engine& engine = *s.engine;
    if (game.install) game.install(engine);
    // The same folder SDL's pref path gives on desktop Linux, without needing SDL headless.
    FolderChoice data{opt.dataDir, {}};
    if (opt.dataDir.empty()) data = userFolder(UserFolder::Data, game.name);
    if (!data.note.empty()) engine.log().warn("progress folder: " + data.note);
    if (data.path.empty()) {
        engine.log().warn(
            "progress store: no folder to keep progress in (give one with --data-dir); "
            "progress starts from defaults and will not be saved this session");
        engine.setStore(unsavedStore());
    } else {
        engine.setStore(openProgressStore(data.path, engine.log()));
    }
    // Before the first scene opens: its level_start is the file's first line.
    if (!opt.eventsFile.empty()) {
        if (auto events = JsonLinesEvents::open(opt.eventsFile))
            engine.setEvents(std::move(events));
        else
            engine.log().warn("no events are written: cannot open " + opt.eventsFile);
    }
    s.status = openStartScene(engine, game.name, opt.scene);
    return s;
}

std::optional<int64_t> tickLimit(const Options& opt) {
    if (opt.frames) return *opt.frames;
    if (opt.seconds) return framesFor(*opt.seconds, double(Engine::kTick));
    return std::nullopt;
}

int64_t RunLength::used(int64_t played) const {
    // The slack keeps 2 s at a tick of 1/60 s (a float, a little long) from coming out as 119 ticks.
    return played + int64_t(awaySeconds_ / double(Engine::kTick) * (1 + 1e-6));
}

int64_t RunLength::left(int64_t played, int64_t most) const {
    if (!limit_) return most;
    const int64_t rest = *limit_ - used(played);
    return rest < 0 ? 0 : rest < most ? rest : most;
}

bool RunLength::over(int64_t played) const {
    return limit_ && used(played) >= *limit_;
}

double msSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace bw
