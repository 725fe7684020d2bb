#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "runners/brick_stack.h"

namespace bw {

class Animator;
class GameManager;
class ParticleSystem;
class SkinnedMeshRenderer;

/// A computer runner: follows its waypoints at the bridging speed rules,
/// collecting the bricks and laying the bridges its path leads it to. A fall
/// puts it back on its current waypoint; at the finish line it is stopped.
class aiScript final : public Component {
public:
    float rotSpeed = 2;                            ///< declared like the player's; unused here
    bool isRunning = false;                        ///< the race has started for this runner
    Ref<Node> lastPos;                             ///< declared like the player's; unused here
    Ref<ParticleSystem> deadEffect;                ///< declared like the player's; unused here
    Ref<SkinnedMeshRenderer> orginalSkin;          ///< declared like the player's; unused here
    Ref<Node> pointsParent;                        ///< its children are the waypoints, in order
    std::vector<Ref<Node>> waypoints;              ///< waypoints still to reach; the first is the target
    Ref<GameManager> gameManager;                  ///< the level manager, read for the start flag
    BrickStack stack{BrickStack::Kind::computer};  ///< the stack, the bridges and the body they move

    static void describe(TypeBuilder<aiScript>& b);
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    /// Reached the finish line: scatters the stack and removes this component.
    void failMethod();

    void ReleaseLayLock() { stack.isLaying = false; }
    void ResetBridgeStreak() { stack.bridgeStreak = 5; }

private:
    void CheckStart();
    void Move();
};

}  // namespace bw
