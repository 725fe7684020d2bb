#pragma once
// The engine the game's benchmarks run: the game installed, its build list
// read, quiet, and as a headless run (nothing drawn, so bones go unposed).
#include <cstdint>
#include <memory>

#include "levels/game.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"

namespace bw::bench {

inline std::unique_ptr<Engine> gameEngine(uint64_t seed = 1) {
    EngineDef def;
    def.seed = seed;
    def.assetDir = BRICKWAY_ASSET_DIR;
    def.posesUnseen = true;
    auto e = std::make_unique<Engine>(def);
    e->log().setQuiet(true);
    installGame(*e);
    e->scenes().loadBuildList();
    return e;
}

}  // namespace bw::bench
