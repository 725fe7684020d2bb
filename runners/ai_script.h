#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "runners/stack_look.h"

namespace bw {

class Animator;
class GameManager;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;

/// A computer runner: follows its waypoints at the bridging speed rules,
/// collecting the bricks and laying the bridges its path leads it to. A fall
/// puts it back on its current waypoint; at the finish line it is stopped.
class aiScript final : public Component {
public:
    static constexpr bool kIsPlayer = false;

    Ref<Rigidbody> rb;                      ///< moved every physics step
    Ref<Animator> playerAnim;               ///< the character's animation controller
    float speed = 5;                        ///< travel speed toward the current waypoint
    float rotSpeed = 2;                     ///< declared like the player's; unused here
    bool isRunning = false;                 ///< the race has started for this runner
    Ref<Node> _CollectBrickPos;             ///< stack base
    float addValue = 0;                     ///< height of one brick on the stack
    TemplateRef brickPrefab;                ///< the stacked-brick template
    Ref<Node> stackTop;                     ///< where the next brick goes on
    Ref<Node> rayPos;                       ///< origin of the ground probe
    std::vector<Ref<Node>> bridgePos;       ///< the two bridge points
    int32_t bridgeIndex = 0;                ///< which bridge point is next
    Ref<Node> laidBrick;                    ///< the brick of the latest bridge step
    bool isFalling = false;                 ///< hopped off with an empty stack
    bool isLaying = false;                  ///< lay lock
    Ref<Node> lastPos;                      ///< declared like the player's; unused here
    Ref<ParticleSystem> bridgeSpawnEffect;  ///< played at every bridge step
    Ref<ParticleSystem> deadEffect;         ///< declared like the player's; unused here
    Ref<ParticleSystem> fireFx;             ///< played on long bridges
    Ref<SkinnedMeshRenderer> orginalSkin;   ///< declared like the player's; unused here
    Ref<Node> pointsParent;                 ///< its children are the waypoints, in order
    std::vector<Ref<Node>> waypoints;       ///< waypoints still to reach; the first is the target
    float boostTime = 0;                    ///< seconds left of the bridging boost
    float bridgeStreak = 0;                 ///< bridge steps since the start (never reset by ground)
    Ref<GameManager> gameManager;           ///< the level manager, read for the start flag
    bricks::StackLook stackLook;            ///< how the bricks are drawn (colour, flights); no rule reads it

    static void describe(TypeBuilder<aiScript>& b);
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    /// Reached the finish line: scatters the stack and removes this component.
    void failMethod();

    void ReleaseLayLock() { isLaying = false; }
    void ResetBridgeStreak() { bridgeStreak = 5; }

private:
    void CheckStart();
    void Move();
};

}  // namespace bw
