#include "levels/game.h"

#include <fmt/format.h>

#include "levels/autoplay_bot.h"
#include "levels/bonus_brick.h"
#include "levels/camera_follow.h"
#include "levels/final_end.h"
#include "levels/game_assets.h"
#include "levels/game_manager.h"
#include "levels/platform_mover.h"
#include "levels/progress_keys.h"
#include "levels/side_push.h"
#include "levels/speed_pad.h"
#include "levels/splash_screen.h"
#include "levels/theme_place.h"
#include "platform/core/node.h"
#include "platform/core/settings_store.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/services/ads.h"
#include "runners/ai_script.h"
#include "runners/platform_spawner.h"
#include "runners/player_script.h"
#include "runners/thrown_bricks.h"
#include "screens/canvas_manager.h"
#include "screens/particle_control_script.h"
#include "screens/screen_widgets.h"
#include "screens/shop_script.h"
#include "screens/slider_script.h"
#include "services/audio_manager.h"
#include "services/implementation.h"
#include "services/social_tools.h"
#include "services/sound_settings.h"

namespace bw {

namespace {

constexpr std::pair<const char*, const char*> kUnreadFields[] = {
    // GameManager dresses the runners: the skin under their animator, the
    // meshes from its own list.
    {"aiScript", "orginalSkin"},
    {"PlayerScript", "characters"},
    {"PlayerScript", "orginalSkin"},
    // The share and more-games links use the Android names.
    {"SocialTools", "iosPackageName"},
    {"SocialTools", "iosMoreGames"},
};

}  // namespace

void registerGameTypes(TypeRegistry& types) {
    types.add<SplashScreen>();
    types.add<levelloader>();
    types.add<LoadingBricks>();
    types.add<GameManager>();
    types.add<finalEnd>();
    types.add<SpeedPad>();
    types.add<BonusBrick>();
    types.add<SidePush>();
    types.add<PlatformMover>();
    types.add<ThemePlace>();
    types.add<PlayerScript>();
    types.add<CameraFollow>();
    types.add<aiScript>();
    types.add<ThrownBricks>();
    types.add<PlatformSpawner>();
    types.add<canvasManager>();
    types.add<shopScript>();
    types.add<SliderScript>();
    types.add<PanelSwitch>();
    types.add<RewardOffer>();
    types.add<LoseAdvice>();
    types.add<ScreenSounds>();
    types.add<CountUp>();
    types.add<DragHint>();
    types.add<UnlockReveal>();
    types.add<BuyReadiness>();
    types.add<PressFeedback>();
    types.add<PlayerMarker>();
    types.add<ParticleControlScript>();
    types.add<AudioManager>();
    types.add<Implementation>();
    types.add<SocialTools>();
    types.add<Promotion>();
    types.add<CheckInternetCon>();
    types.add<SoundSettings>();
    // Fields the scene files give, as their format names them, that no code
    // of the game reads: kept only so the files load as written. Each is
    // listed here and nowhere else (tests/levels/scene_sweep_test.cpp checks
    // every one is still given by a shipped file).
    for (const auto& [type, field] : kUnreadFields) types.keepUnread(type, field);
}

void applyAdPolicy(OfflineAdsDef& def) {
    // Interstitials at natural breaks only, as ad networks advise: one asked
    // for at a fall or the finish shows when the player moves on (Continue,
    // Try again), never over the reward; a minute of play before the first
    // (a new player's first level runs without one) and between any two,
    // which also makes it at most one a level.
    constexpr int kTicksPerSecond = 60;
    def.atBreaksOnly = true;
    def.firstInterstitialAfter = 60 * kTicksPerSecond;
    def.interstitialInterval = 60 * kTicksPerSecond;
}

void installGame(Engine& engine) {
    registerGameTypes(engine.types());
    registerGameAssets(engine.assets());
    // Headless, under a bot and in the window alike, so a bot's session
    // meets the ads a player's would.
    if (auto* ads = dynamic_cast<OfflineAds*>(&engine.ads())) applyAdPolicy(ads->settings());
}

std::string currentOutcome(Engine& engine) {
    ContextScope scope(engine.context());
    canvasManager* screens = canvasManager::Instance.get();
    if (!screens) return "running";
    if (screens->winPanel && screens->winPanel->activeSelf()) return "won";
    if (screens->LoosePanel && screens->LoosePanel->activeSelf()) return "lost";
    return "running";
}

GameDef brickwayGame() {
    GameDef g;
    g.name = "brickway";
    g.title = "Brickway";
    g.assetDir = BRICKWAY_ASSET_DIR;
    g.install = installGame;
    g.makeBot = makeAutoplayBot;
    g.outcome = currentOutcome;
    g.reportFields = {keys::kCoins, keys::kLevelShow, "unsaved"};
    g.report = [](Engine& engine) -> std::vector<std::pair<std::string, std::string>> {
        // What a restart would find, not what this run holds in memory: a
        // value the disk refused is not reported as kept.
        const SettingsStore& s = engine.store();
        return {{keys::kCoins, fmt::format("{}", s.stored(keys::kCoins, keys::kCoinsFallback))},
                {keys::kLevelShow, fmt::format("{}", s.stored(keys::kLevelShow, keys::kLevelShowFallback))},
                // Values of this run a restart will not find (a full disk, another copy owning the file).
                {"unsaved", fmt::format("{}", s.unsaved())}};
    };
    return g;
}

}  // namespace bw
