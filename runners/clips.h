#pragma once
// The animation clips the game plays, made by our own code: the runner's
// motions on the humanoid skeleton (humanoid.h) and the camera's opening move.
#include <memory>

#include "platform/anim/clip.h"

namespace bw {

/// Asset names of the generated clips.
inline constexpr const char* kIdleClip = "runner_idle";
inline constexpr const char* kRunClip = "runner_run";
inline constexpr const char* kCarryClip = "runner_carry";
inline constexpr const char* kJumpClip = "runner_jump";
inline constexpr const char* kWinClip = "runner_win";
inline constexpr const char* kCameraStartClip = "camera_start";
inline constexpr const char* kCameraGoClip = "camera_go";

/// Standing and breathing: a slow rise and fall of the chest, arms loose (loops, 2.4 s).
std::shared_ptr<AnimationClip> makeIdleClip();
/// One running stride of both legs, arms swinging against them, a bounce and
/// a twist of the hips (loops, 0.5 s at playback rate 1; the runner plays it
/// at RunningSpeed / 10, so 0.5 s per stride at speed 10).
std::shared_ptr<AnimationClip> makeRunClip();
/// The running stride with the arms reaching back to steady the stack on the
/// runner's back, leaning forward under the load (loops, 0.5 s).
std::shared_ptr<AnimationClip> makeCarryClip();
/// The hop: legs tucked, arms flung out for balance, held until landing (0.4 s, no loop).
std::shared_ptr<AnimationClip> makeJumpClip();
/// The celebration: crouch, a jump with both arms overhead, land (loops, 1.2 s).
std::shared_ptr<AnimationClip> makeWinClip();

/// Where the camera's start view sits relative to its rig, whose own pose is
/// the race view (a single key; the clip animates the animator's own node).
std::shared_ptr<AnimationClip> makeCameraStartClip();
/// The move from the start view into the race view, eased at both ends (1.4 s, no loop).
std::shared_ptr<AnimationClip> makeCameraGoClip();

}  // namespace bw
