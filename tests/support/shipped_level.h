#pragma once
// A shipped level scene, opened headless with the whole game installed, after
// its first two frames (the spawners have made their fields, the screens
// their labels). The test's parameter names the scene file ("level1").
#include <filesystem>
#include <string>

#include "levels/game.h"
#include "support/fixture.h"

namespace bw::test {

/// The game's own asset folder.
inline const std::filesystem::path kShippedAssets = BRICKWAY_ASSET_DIR;

class ShippedLevel : public EngineFixture, public ::testing::WithParamInterface<const char*> {
protected:
    ShippedLevel() : EngineFixture(kShippedAssets) { installGame(*engine); }
    void SetUp() override {
        auto e =
            engine->scenes().openFile(kShippedAssets / "scenes" / (std::string(GetParam()) + ".json"), 2);
        ASSERT_FALSE(e) << e->message();
        frames(2);
    }
};

}  // namespace bw::test
