#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"

namespace bw::test {

/// Folder of the small fixture scenes and templates used by tests.
inline std::filesystem::path dataDir() {
    return BRICKWAY_TEST_DATA;
}

/// A headless engine on the test data folder that steps fixed 1/60 s frames,
/// with scripted input and the log captured (and kept off stderr).
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(std::filesystem::path assets = dataDir()) {
        EngineDef def;
        def.assetDir = std::move(assets);
        engine = std::make_unique<Engine>(def);
        engine->log().capture(true);
        engine->log().setQuiet(true);
        auto in = std::make_unique<ScriptedInput>();
        input = in.get();
        engine->setInputSource(std::move(in));
        // The test body reads the game's single instances as the game's own
        // code does inside a frame: through this engine's scope.
        scope = std::make_unique<ContextScope>(engine->context());
    }
    /// Runs `n` frames of `dt` seconds.
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    /// Opens a fixture scene file from tests/data/scenes now; fails the test on error.
    void open(const std::string& name) {
        auto e = engine->scenes().openFile(dataDir() / "scenes" / (name + ".json"));
        ASSERT_FALSE(e) << e->message();
    }
    World& world() { return engine->world(); }
    Log& log() { return engine->log(); }

    std::unique_ptr<Engine> engine;
    ScriptedInput* input = nullptr;
    std::unique_ptr<ContextScope> scope;  // ends before the engine
};

}  // namespace bw::test
