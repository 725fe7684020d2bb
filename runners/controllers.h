#pragma once
// The animation controllers the game names in its scenes, made by code, and
// the start-up registration of them and of their clips.
#include <memory>

#include "levels/game_assets.h"
#include "platform/anim/animator_controller.h"

namespace bw {

class AssetLibrary;

/// Asset name of the runner characters' controller, as the asset catalogue lists it.
inline constexpr const char* kRunnerController = assets::kRunnerController;
/// Asset name of the camera's controller, as the asset catalogue lists it.
inline constexpr const char* kCameraController = assets::kCameraController;

/// A runner character's states, all on the humanoid clips:
/// "Ready" (idle clip, before the race) ↔ "Run" by RunningSpeed above or
/// below 0.1; "Run" ↔ "Carry" by HasPlanks; "Ready", "Run" and "Carry" →
/// "Jump" while InJump, and back to "Carry", "Run" or "Ready" when it clears;
/// any state → "Idle" on the trigger "idle" and → "Win" on the trigger "Win".
/// "Idle" is where a stopped runner stays: its RunningSpeed is still 10, so
/// it leaves only for "Win". "Run" and "Carry" play at RunningSpeed / 10.
/// LastDropDelay is declared (the runners write it) but drives no transition.
std::shared_ptr<AnimatorController> makeRunnerController();
/// The camera's states: "Start" (the start view) → "Race" (the move into the
/// race view, then held) on the trigger "Go".
std::shared_ptr<AnimatorController> makeCameraController();

/// Registers the generated clips (clips.h) and the controllers "runner" and
/// "camera" in `library`. Clips are made once per process and shared;
/// controllers are made anew on each call.
void registerAnimationAssets(AssetLibrary& library);

}  // namespace bw
