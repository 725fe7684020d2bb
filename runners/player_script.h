#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "runners/brick_stack.h"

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
    float rotSpeed = 2;                             ///< degrees of turn per unit of drag axis, per frame
    bool isStopped = false;                         ///< no more forward movement, for good
    bool isRunning = false;                         ///< the race has started for this runner
    bool finishReached = false;                     ///< crossed the finish line before any computer runner
    Ref<Node> lastPos;                              ///< the finish step the runner ends on
    Ref<Node> cameraPos;                            ///< the camera rig; left behind when the runner falls out
    Ref<ParticleSystem> deadEffect;                 ///< played where the runner falls out
    bool stairsEnded = false;                       ///< hopped with an empty stack after the finish line
    std::vector<std::shared_ptr<Mesh>> characters;  ///< the available characters (scene data)
    Ref<SkinnedMeshRenderer> orginalSkin;           ///< the character's skinned mesh (scene data)
    Ref<GameManager> gameManager;                   ///< the level manager, read for the start flag
    bool celebrating = false;                    ///< the win's celebration has begun (the camera frames it)
    float holdTime = 0;                          ///< seconds the current touch has been held without steering
    BrickStack stack{BrickStack::Kind::player};  ///< the stack, the bridges and the body they move

    static void describe(TypeBuilder<PlayerScript>& b);
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    /// Lost at the finish line: stops, scatters the stack, lose panel 0.4 s later.
    void failMethod();
    /// Crossed the finish line first.
    void endMethod();

    void ReleaseLayLock() { stack.isLaying = false; }
    void ResetBridgeStreak() { stack.bridgeStreak = 5; }
    void ShowLosePanel();

private:
    void HandleInput();
    void Move();
    void CelebrateWin();
    void finishMove();
    void onFinalStep(Node& step);
    void showStartMarker();

    void addEffects();
    ParticleSystem* effect(const char* name, Color colour, float speed, float size, float lifetime);

    Ref<ParticleSystem> sparkle_;                // where a field brick was collected
    Ref<ParticleSystem> speedLines_;             // streaks left behind while the boost lasts
    std::vector<Ref<ParticleSystem>> confetti_;  // the win's, one colour each
    Ref<Node> marker_;                           // the start marker over the runner's head
    float markerHeight_ = 0;                     // its height in the scene, the middle of its bob
};

}  // namespace bw
