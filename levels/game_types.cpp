/*
 * Hands the app the game's component types and tells it how the run stands. The outcome is not
 * stored here: each call derives it from which result panel is active, so it reads as running
 * again once both are hidden.
 */
#include "platform/app/game_hooks.h"

#include "levels/final_end.h"
#include "levels/game_manager.h"
#include "levels/splash_screen.h"
#include "platform/core/engine.h"
#include "platform/core/node.h"
#include "platform/core/type_registry.h"
#include "runners/ai_script.h"
#include "runners/platform_spawner.h"
#include "runners/player_script.h"
#include "screens/canvas_manager.h"
#include "screens/particle_control_script.h"
#include "services/audio_manager.h"
#include "services/implementation.h"

namespace bw {

void registerGameTypes(TypeRegistry& types) {
    types.add<SplashScreen>();
    types.add<levelloader>();
    types.add<GameManager>();
    types.add<finalEnd>();
    types.add<PlayerScript>();
    types.add<aiScript>();
    types.add<PlatformSpawner>();
    types.add<canvasManager>();
    types.add<ParticleControlScript>();
    types.add<AudioManager>();
    types.add<Implementation>();
}

// The win panel is tested first, so "won" is the answer if both panels are active. Without a
// canvas manager, or with a panel unset, the run counts as running.
const char* currentOutcome(Engine& /*engine*/) {
    canvasManager* screens = canvasManager::Instance.get();
    if (!screens) return "running";
    if (screens->winPanel && screens->winPanel->activeSelf()) return "won";
    if (screens->LoosePanel && screens->LoosePanel->activeSelf()) return "lost";
    return "running";
}

}  // namespace bw
