#pragma once
// The player's camera as levels hold it. Plain constants without glm or the
// engine: the level builder writes the rig and the Camera component into the
// scenes from them, and the camera clips express the start view relative to
// the same rig, so the two cannot drift apart.
//
// The race view sits high and well back and looks steeply down: the runner
// stays in sight over a few bricks on its back (a tall stack, a brick wide
// just behind it, hides it from any view from behind; the player then reads
// as the column of its colour in the middle), the next gap and platform read
// ahead of it, and the platform's width around the runner fits the portrait
// frame, so the computer runners racing next to it are seen.

namespace bw {

/// The rig's position relative to the runner's feet, scene units (x right, y up, z forward).
inline constexpr float kCameraRigPosition[3] = {0.f, 16.f, -9.f};
/// The rig's downward pitch, degrees (a turn about +x).
inline constexpr float kCameraRigPitch = 48.f;
/// Vertical field of view of the level camera, degrees.
inline constexpr float kCameraFieldOfView = 68.f;
/// Near and far clip planes of the level camera, scene units: the start view
/// comes within 6 of the runner, and the far plane takes in the finish steps
/// of the longest level seen from its start.
inline constexpr float kCameraNearClip = 0.5f;
inline constexpr float kCameraFarClip = 300.f;

}  // namespace bw
