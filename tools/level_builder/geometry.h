#pragma once
// Sizes every level shares. They tie the runner's probe, bridge points and
// stack to the brick's size, so bridges come out gap-free and a stack never
// touches its own runner.

namespace bw::levelgen {

/// A brick (stacked, laid or in a field): across the track, up, along it.
inline constexpr double kBrickWidth = 1.0;
inline constexpr double kBrickHeight = 0.25;
inline constexpr double kBrickDepth = 1.0;

/// The ground probe starts this far ahead of the feet and this far up; it
/// reaches 1 unit down, so it sees a laid brick's top well within its reach.
inline constexpr double kProbeAhead = 0.5;
inline constexpr double kProbeUp = 0.5;
/// Bridge points ahead of the feet. While the probe still sees the newest
/// brick the runner lays none; it misses once it passes that brick's front
/// edge, so the next brick begins (ahead − probe) behind that edge plus what
/// the runner overshoots in a frame (up to 0.25 at full speed): 0.25 keeps the
/// bridge closed, and the new brick still lies under the probe when laid.
inline constexpr double kBridgeAhead = 0.75;
/// Laid bricks sit this far below the feet: the probe still sees them, and a
/// runner with gravity off glides over them without a contact pushing it up.
inline constexpr double kBridgeDrop = 0.05;
/// Runners start (and the player glides) this far above the walking surface
/// for the same reason.
inline constexpr double kHover = 0.05;

/// Runner body mass, kg.
inline constexpr double kRunnerMass = 5;
/// Velocity decay of the player's body, per second.
inline constexpr double kPlayerDamping = 2;
/// The runner's solid capsule, feet at the node's origin.
inline constexpr double kCapsuleRadius = 0.4;
inline constexpr double kCapsuleHeight = 1.8;
/// The runner's trigger volume: what it touches to collect and to finish.
inline constexpr double kSenseWidth = 1.0;
inline constexpr double kSenseHeight = 1.6;
inline constexpr double kSenseDepth = 1.0;
/// The stack base, behind the back and at hip height: the nearest brick face
/// stays clear of the capsule.
inline constexpr double kStackBack = kCapsuleRadius + kBrickDepth / 2 + 0.05;
inline constexpr double kStackUp = 0.8;

/// Bricks a runner lays per unit of gap at running speed (measured: one per
/// 0.8 to 1.0 units).
inline constexpr double kBricksPerUnit = 1.15;
/// A lane counts a field brick as collected when it passes within this
/// distance of the brick's centre. Running straight, the sense volume touches
/// a brick whose centre is less than (sense width + brick width) / 2 = 1 to
/// the side; 0.9 leaves out the grazes that may miss.
inline constexpr double kCollectReach = 0.9;

/// How far a platform may lie below the one before it: the ground probe
/// reaches half a unit below the feet, so a runner coming off a bridge finds
/// the lower platform and walks down onto it. A higher platform is a wall.
inline constexpr double kMaxDrop = 0.4;

/// The fall-out zone's top, below every walking surface.
inline constexpr double kDeadTop = -5;
/// The water plane, below the fall-out zone.
inline constexpr double kWaterY = -9;

}  // namespace bw::levelgen
