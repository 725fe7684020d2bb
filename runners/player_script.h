#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "runners/stack_look.h"

namespace bw {

class Animator;
class GameManager;
class Mesh;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;

/// The player's runner: runs forward once the race starts, is steered by
/// horizontal drags, collects bricks, bridges gaps, and after crossing the
/// finish line first climbs the numbered steps, each of which stores coins.
class PlayerScript final : public Component {
public:
    static constexpr bool kIsPlayer = true;

    Ref<Rigidbody> rb;                              ///< moved every physics step
    Ref<Animator> playerAnim;                       ///< the character's animation controller
    float speed = 5;                                ///< forward speed, units per second
    float rotSpeed = 2;                             ///< degrees of turn per unit of drag axis, per frame
    bool isStopped = false;                         ///< no more forward movement, for good
    bool isRunning = false;                         ///< the race has started for this runner
    Ref<Node> _CollectBrickPos;                     ///< stack base: its children are the stacked bricks
    float addValue = 0;                             ///< height of one brick on the stack
    TemplateRef brickPrefab;                        ///< the stacked-brick template
    Ref<Node> stackTop;                             ///< where the next brick goes on
    Ref<Node> rayPos;                               ///< origin of the ground probe
    std::vector<Ref<Node>> bridgePos;               ///< the two points where bridge steps are put, in turn
    int32_t bridgeIndex = 0;                        ///< which bridge point is next
    Ref<Node> laidBrick;                            ///< the brick of the latest bridge step
    bool isFalling = false;                         ///< hopped off with an empty stack, not landed yet
    bool isLaying = false;                          ///< a bridge step was laid less than 0.03 s ago
    bool finishReached = false;                     ///< crossed the finish line before any computer runner
    Ref<Node> lastPos;                              ///< the finish step the runner ends on
    Ref<Node> cameraPos;                            ///< the camera rig; left behind when the runner falls out
    Ref<ParticleSystem> bridgeSpawnEffect;          ///< played at every bridge step
    Ref<ParticleSystem> deadEffect;                 ///< played where the runner falls out
    Ref<ParticleSystem> fireFx;                     ///< played on long bridges
    bool stairsEnded = false;                       ///< hopped with an empty stack after the finish line
    std::vector<std::shared_ptr<Mesh>> characters;  ///< the available characters (scene data)
    Ref<SkinnedMeshRenderer> orginalSkin;           ///< the character's skinned mesh (scene data)
    float boostTime = 0;                            ///< seconds left of the bridging boost
    float bridgeStreak = 0;                         ///< bridge steps since the runner last stood on ground
    Ref<GameManager> gameManager;                   ///< the level manager, read for the start flag
    float holdTime = 0;           ///< seconds the current touch has been held without steering
    bricks::StackLook stackLook;  ///< how the bricks are drawn (colour, flights); no rule reads it

    static void describe(TypeBuilder<PlayerScript>& b);
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    /// Lost at the finish line: stops, scatters the stack, lose panel 0.4 s later.
    void failMethod();
    /// Crossed the finish line first.
    void endMethod();

    void ReleaseLayLock() { isLaying = false; }
    void ResetBridgeStreak() { bridgeStreak = 5; }
    void ShowLosePanel();

private:
    void HandleInput();
    void Move();
    void CelebrateWin();
    void finishMove();
    void onFinalStep(Node& step);
    void showStartMarker();

    Ref<Node> marker_;        // the start marker over the runner's head
    float markerHeight_ = 0;  // its height in the scene, the middle of its bob
};

}  // namespace bw
