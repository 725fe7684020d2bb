#pragma once
// The brick stack and bridge building that both runner classes share: each
// runner holds one `BrickStack` and calls these functions on it. Where the
// computer runner's rules differ from the player's, the stack's `kind` says
// which apply.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"
#include "runners/stack_look.h"

namespace bw {

class Animator;
class Collider;
class Component;
class Node;
class ParticleSystem;
class Rigidbody;

namespace bricks {

/// Length of the ground probe below the ray point, scene units.
inline constexpr float kProbeLength = 1.f;
/// The speed a runner settles to on ground, and the bridging speed.
inline constexpr float kGroundSpeed = 10.f;
inline constexpr float kBridgeSpeed = 15.f;
/// Physics layer of a brick laid as a bridge step or thrown off a stack: it
/// meets runners, the ground probe and solids. While carried, a brick sits on
/// a layer that meets nothing (the stacked-brick templates), which keeps a
/// whole stack out of the physics world.
inline constexpr int kLooseBrickLayer = 1;
/// How far below the probe point the surface lies while a runner walks on
/// it: the probe sits 0.5 above the feet and laid bricks' tops 0.05 below
/// them. Further than this (and a little) and the runner is off the ground.
inline constexpr float kProbeRest = 0.55f;
/// Height above its resting height that a runner with its gravity off sinks
/// back from; below this it is left alone, so it never presses into a brick.
inline constexpr float kSettleSlack = 0.05f;

/// A touched brick's flight onto the stack, seconds, and how high its arc
/// rises above the straight line, scene units.
inline constexpr float kFlightSeconds = 0.2f;
inline constexpr float kFlightRise = 1.2f;
/// A landed brick's squash, seconds, and how much flatter it is at its deepest.
inline constexpr float kPopSeconds = 0.15f;
inline constexpr float kPopSquash = 0.3f;
/// A stack is drawn in full up to this many bricks; the rest are drawn as
/// thin slabs (this share of a brick's height) on top, so a tower of 50
/// stands about as high as 20 and neither the finish nor the player behind
/// its own stack is hidden.
inline constexpr int kDrawnInFull = 10;
inline constexpr float kSlabShare = 0.2f;
/// A carried stack is drawn in front of its runner, its middle this far
/// ahead of the runner's feet, while the rules keep it on the runner's back:
/// from the camera behind, a stack on the back hides the character wearing it.
inline constexpr float kDrawnAhead = 0.95f;

}  // namespace bricks

/// A runner's stack and bridge state, and the body, animator and speed the
/// stack and bridge rules move. Both runner components hold one and register
/// its fields under their scene-file names.
struct BrickStack {
    /// Whose rules apply where the player's and the computer runners' differ.
    enum class Kind { player, computer };

    explicit BrickStack(Kind k) : kind(k) {}

    Kind kind;
    Ref<Rigidbody> rb;                      ///< moved every physics step
    Ref<Animator> playerAnim;               ///< the character's animation controller
    float speed = 5;                        ///< forward speed, units per second
    Ref<Node> _CollectBrickPos;             ///< stack base: its children are the stacked bricks
    float addValue = 0;                     ///< height of one brick on the stack
    TemplateRef brickPrefab;                ///< the stacked-brick template
    Ref<Node> stackTop;                     ///< where the next brick goes on
    Ref<Node> rayPos;                       ///< origin of the ground probe
    std::vector<Ref<Node>> bridgePos;       ///< the two points where bridge steps are put, in turn
    int32_t bridgeIndex = 0;                ///< which bridge point is next
    Ref<Node> laidBrick;                    ///< the brick of the latest bridge step
    bool isFalling = false;                 ///< hopped off with an empty stack, not landed yet
    bool isLaying = false;                  ///< a bridge step was laid less than 0.03 s ago
    Ref<ParticleSystem> bridgeSpawnEffect;  ///< played at every bridge step
    Ref<ParticleSystem> fireFx;             ///< played on long bridges
    float boostTime = 0;  ///< bridging boost: the player's seconds left, a computer runner's count
    /// Bridge steps in a row (the player's since it last stood on ground, a
    /// computer runner's since the start).
    float bridgeStreak = 0;
    bricks::StackLook look;  ///< how the bricks are drawn (colour, flights); no rule reads it

    bool isPlayer() const { return kind == Kind::player; }
};

namespace bricks {

/// Stack height: the child count of the stack base.
int height(const BrickStack& s);

/// Runner `runner` touched a collider tagged "brick": a new brick goes on top
/// of the stack and the field brick's spawner hides it for 2 s.
void collect(Component& runner, BrickStack& s, Collider& brick);

/// One bridge step: the top brick goes to the next bridge point and stays there.
void layBrick(Component& runner, BrickStack& s);

/// What the ground probe found this frame.
enum class Ground { walking, bridging, hopped, falling };

/// The ground probe, once per frame: walk on, lay a bridge step, or hop off
/// with an empty stack (`hopped` the frame the hop starts, `falling` after).
Ground checkGround(Component& runner, BrickStack& s);

/// Once a frame: flying bricks move on along their arcs, the rest of the
/// stack is drawn at its place.
void updateLook(Component& runner, BrickStack& s);

/// Gives up the stack: every brick turns simulated and is thrown toward world
/// +z and up; the bricks stay children of the stack base.
void scatter(BrickStack& s);

}  // namespace bricks
}  // namespace bw
