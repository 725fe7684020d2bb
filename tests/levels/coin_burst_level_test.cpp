// The coin burst of a win on the shipped level scenes, as built: the counter
// shows the stored balance while the burst is still going, and the arrival
// sound plays once. (A fixture whose coins never move cannot show a scene
// whose coins carry a speed of their own past the counter.)
#include <gtest/gtest.h>

#include "levels/game.h"
#include "levels/game_assets.h"
#include "platform/audio/null_audio.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"
#include "screens/particle_control_script.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

const std::filesystem::path kAssets = BRICKWAY_ASSET_DIR;

class ShippedCoinBurst : public EngineFixture, public ::testing::WithParamInterface<const char*> {
protected:
    ShippedCoinBurst() : EngineFixture(kAssets) {
        registerGameTypes(engine->types());
        registerGameAssets(engine->assets());
    }
};

TEST_P(ShippedCoinBurst, TheCounterShowsTheWinBeforeTheBurstEndsAndOneCoinSoundPlays) {
    auto e = engine->scenes().openFile(kAssets / "scenes" / (std::string(GetParam()) + ".json"), 2);
    ASSERT_FALSE(e) << e->message();
    frames(2);
    canvasManager& screens = *canvasManager::Instance;
    ASSERT_GT(screens.coinsNo, 0);
    ASSERT_TRUE(screens.pS && screens.coinText && screens.CoinShopText);
    const ParticleSystem& emitter = *screens.pS->node().getComponent<ParticleSystem>();
    auto& audio = dynamic_cast<NullAudio&>(engine->audio());

    // The finish steps have stored the new balance; the screens still hold 0.
    engine->store().write("coins", 300);
    ASSERT_EQ(screens.coinText->text, "0");
    screens.WinMethod();
    bool counted = false, countedWhilePlaying = false;
    for (int f = 0; f < 6 * 60; ++f) {
        frames(1);
        if (!counted && screens.coinText->text == "300") {
            counted = true;
            countedWhilePlaying = emitter.isPlaying();
            EXPECT_EQ(screens.CoinShopText->text, "300");
        }
    }
    EXPECT_TRUE(counted) << "the counter never showed the new balance";
    EXPECT_TRUE(countedWhilePlaying) << "the counter caught up only after the burst";
    EXPECT_EQ(audio.playsOf("coinArrive"), 1);
    EXPECT_EQ(audio.playsOf("coinRelease"), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedCoinBurst, ::testing::Values("level1", "level2", "level3"));

}  // namespace
}  // namespace bw::test
