/*
 * Runs the player's character from the start flag to the result. Each frame reads input, checks
 * the ground and refreshes the stack's look, while the physics step moves the body; isRunning
 * opens steering and movement, and isStopped closes the movement. Trigger contacts carry the rest:
 * bricks go to the stack, "dead" ends the run and numbered "final" steps store coins.
 * finishReached decides whether touching "dead" wins or loses, and stairsEnded lets the next
 * numbered step stop the runner; finishMove then glides to lastPos and hands over to CelebrateWin.
 */
#include "runners/player_script.h"

#include <cmath>
#include <string>

#include "levels/camera_follow.h"
#include "levels/game_assets.h"
#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/anim/animator.h"
#include "platform/core/parse.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/services/tween.h"
#include "runners/brick_stack.h"
#include "screens/canvas_manager.h"
#include "services/audio_manager.h"
#include "services/implementation.h"

namespace bw {

void PlayerScript::describe(TypeBuilder<PlayerScript>& b) {
    // The three-argument fields reach through `stack`, so BrickStack's members appear under this
    // component's own flat names. range and minCount qualify the field just before them, speed and
    // bridgePos.
    b.name("PlayerScript")
        .field("rb", &PlayerScript::stack, &BrickStack::rb)
        .field("playerAnim", &PlayerScript::stack, &BrickStack::playerAnim)
        .field("speed", &PlayerScript::stack, &BrickStack::speed)
        .range(0, 100)
        .field("rotSpeed", &PlayerScript::rotSpeed)
        .field("_CollectBrickPos", &PlayerScript::stack, &BrickStack::_CollectBrickPos)
        .field("addValue", &PlayerScript::stack, &BrickStack::addValue)
        .field("brickPrefab", &PlayerScript::stack, &BrickStack::brickPrefab)
        .field("rayPos", &PlayerScript::stack, &BrickStack::rayPos)
        .field("bridgePos", &PlayerScript::stack, &BrickStack::bridgePos)
        .minCount(2)
        .field("cameraPos", &PlayerScript::cameraPos)
        .field("bridgeSpawnEffect", &PlayerScript::stack, &BrickStack::bridgeSpawnEffect)
        .field("deadEffect", &PlayerScript::deadEffect)
        .field("fireFx", &PlayerScript::stack, &BrickStack::fireFx)
        .field("characters", &PlayerScript::characters)
        .field("orginalSkin", &PlayerScript::orginalSkin)
        .operation("failMethod", &PlayerScript::failMethod)
        .operation("endMethod", &PlayerScript::endMethod)
        .operation("ReleaseLayLock", &PlayerScript::ReleaseLayLock)
        .operation("ResetBridgeStreak", &PlayerScript::ResetBridgeStreak)
        .operation("ShowLosePanel", &PlayerScript::ShowLosePanel);
}

void PlayerScript::start() {
    stack.stackTop = stack._CollectBrickPos;
    gameManager = GameManager::Instance;
    // The first child of finalParent is the fallback target, so finishMove has somewhere to go
    // when no "final" step has been touched yet.
    if (gameManager && gameManager->finalParent && gameManager->finalParent->childCount() > 0)
        lastPos = gameManager->finalParent->child(0);
    if (cameraPos && !cameraPos->getComponent<CameraFollow>())
        cameraPos->addComponent<CameraFollow>().runner = this;
    addEffects();
    marker_ = node().findChild("Marker");
    if (Node* marker = marker_.get()) markerHeight_ = marker->localPosition().y;
}

// The start marker bobs over the runner until the race starts: an arrow
// that keeps moving over a runner points at it, where a still yellow shape
// high in the frame read as the sun.
void PlayerScript::showStartMarker() {
    Node* marker = marker_.get();
    if (!marker || !marker->activeSelf()) return;
    Vec3 at = marker->localPosition();
    // The offset swings 0.12 either side of the height read in start, one bob taking 2π / 4, about
    // 1.6 s. Working from that stored height and not the current one keeps the marker from
    // drifting.
    at.y = markerHeight_ + 0.12f * std::sin(float(engine().time().time()) * 4.f);
    marker->setLocalPosition(at);
}

// The player's own effects, made here rather than in the scene files: a
// sparkle where a brick is collected, speed lines while the boost lasts and
// confetti on the win. Presentation only; no rule reads them.
void PlayerScript::addEffects() {
    sparkle_ = effect("Sparkle", Color(1.f, 0.95f, 0.6f, 1.f), 2.5f, 0.18f, 0.35f);
    speedLines_ = effect("SpeedLines", Color(1.f, 1.f, 1.f, 0.7f), 0.2f, 0.1f, 0.3f);
    // This emitter plays from the start at rate 0; update switches the streaks on and off through
    // the rate alone.
    if (ParticleSystem* lines = speedLines_.get()) {
        lines->looping = true;
        lines->gravityModifier = 0;
        lines->shapeRadius = 0.7f;
        lines->node().setLocalPosition(Vec3(0.f, 1.f, 0.f));
        lines->play();
    }
    for (Color c : {Color(1.f, 0.8f, 0.1f, 1.f), Color(1.f, 0.3f, 0.6f, 1.f), Color(0.2f, 0.85f, 1.f, 1.f)})
        if (ParticleSystem* bit = effect("Confetti", c, 5.f, 0.22f, 2.f)) {
            bit->gravityModifier = 0.35f;
            confetti_.emplace_back(bit);
        }
}

ParticleSystem* PlayerScript::effect(const char* name, Color colour, float speed, float size,
                                     float lifetime) {
    // With a rate of 0 nothing shows until a caller emits a burst or raises the rate. Simulating
    // in "world" space leaves the particles where they were born instead of dragging them along
    // with the runner.
    Node& n = world().createNode(name);
    n.setParent(&node(), false);
    auto& fx = n.addComponent<ParticleSystem>();
    fx.playOnAwake = false;
    fx.looping = false;
    fx.duration = 1;
    fx.rateOverTime = 0;
    fx.startColor = colour;
    fx.startSpeed = speed;
    fx.startSize = size;
    fx.startLifetime = lifetime;
    fx.gravityModifier = 0.3f;
    fx.shapeRadius = 0.2f;
    fx.maxParticles = 120;
    fx.simulationSpace = "world";
    fx.material = engine().assets().get<Material>(assets::kEffectMaterial);
    return &fx;
}

void PlayerScript::update() {
    showStartMarker();
    // At 60 per second and a 0.3 s lifetime about 18 streaks are alive at once, well under the cap
    // of 120.
    if (ParticleSystem* lines = speedLines_.get())
        lines->rateOverTime = stack.boostTime > 0 && isRunning && !isStopped ? 60.f : 0.f;
    HandleInput();
    // A hop off the steps with an empty stack ends the climb: the next step
    // touched is the last.
    if (bricks::checkGround(*this, stack) == bricks::Ground::hopped && finishReached) stairsEnded = true;
    bricks::updateLook(*this, stack);
}

void PlayerScript::HandleInput() {
    Input& in = engine().input();
    // Setting isRunning makes this block run once. A RunningSpeed of 10 is above the controller's
    // 0.1 threshold, so the animator leaves "Ready", and the stride plays at 10 / 10 = 1.
    if (gameManager && gameManager->startGame && !isRunning) {
        isRunning = true;
        if (stack.playerAnim) stack.playerAnim->setFloat("RunningSpeed", 10.f);
        if (gameManager->cameraAnim) gameManager->cameraAnim->setTrigger("Go");
        // The start marker points the player out in the start view; seen
        // from the race view above, its flat top reads as a yellow ball, and
        // the tag over the stack takes over.
        if (Node* marker = marker_.get()) marker->setActive(false);
    }
    // A touch steers only after more than 0.05 s, so a short tap does not turn the runner. Time
    // held before the start counts too: a finger already down steers from the first running frame.
    // With rotSpeed 2, an axis value of 1.5 turns 3 degrees.
    if (in.held() && isRunning && holdTime > 0.05f) {
        // Per frame and not scaled by frame time: the drag axis already is a
        // per-frame movement.
        node().rotateYaw(in.axisX() * rotSpeed);
    } else if (in.held()) {
        holdTime = holdTime + engine().time().deltaTime();
    }
    if (in.released()) holdTime = 0;
}

void PlayerScript::fixedUpdate() {
    if (isRunning && !isStopped) Move();
}

void PlayerScript::Move() {
    // The step follows the current facing, so steering bends the path. At speed 10 and a fixed
    // step of 0.02 s it is 0.2 units.
    if (stack.rb)
        stack.rb->movePosition(node().worldPosition() +
                               node().forward() * stack.speed * engine().time().fixedDeltaTime());
}

void PlayerScript::onTriggerEnter(Collider& other) {
    const std::string& tag = other.node().tag();
    if (tag == "brick") {
        if (ParticleSystem* fx = sparkle_.get()) {
            fx->node().setWorldPosition(other.node().worldPosition() + Vec3(0.f, 0.3f, 0.f));
            fx->emit(10);
        }
        bricks::collect(*this, stack, other);
    }
    if (tag == "dead") {
        // Set before the branch because both outcomes end the forward movement, which would
        // otherwise work against finishMove's tween.
        isStopped = true;
        if (finishReached) {
            finishMove();
        } else {
            engine().log().info("GameOver!!");
            // The rig is detached, keeping its world pose, before the node is switched off; a rig
            // still parented to the runner would go inactive with it.
            if (cameraPos) cameraPos->setParent(nullptr, true);
            if (deadEffect) {
                deadEffect->node().setWorldPosition(node().worldPosition());
                deadEffect->play();
            }
            node().setActive(false);
            if (canvasManager::Instance) canvasManager::Instance->FailMethod();
            if (AudioManager::instance) AudioManager::instance->Play("dead");
            if (Implementation::instance) Implementation::instance->ShowInterstitial();
        }
    }
    if (tag == "final") onFinalStep(other.node());
}

void PlayerScript::onFinalStep(Node& step) {
    engine().log().info("addPos!");
    // Recorded before the name is parsed, so even a step without a number becomes the target of a
    // later finishMove.
    lastPos = &step;
    if (AudioManager::instance) AudioManager::instance->Play("final");
    engine().log().info(step.name());
    std::optional<int32_t> n = parseInt(step.name());
    if (!n) return;  // not a numbered step: nothing stored, no stop here
    int32_t held = canvasManager::Instance ? canvasManager::Instance->coins : 0;
    // The sum starts from canvasManager's coins, not from the stored value: with 120 held, step
    // "3" writes 120 + 150 = 270. The 64-bit arithmetic keeps 50 * n from overflowing before the
    // result is narrowed again.
    int32_t total = keys::saturated(int64_t(held) + 50 * int64_t(*n));
    // The line reads as "saved", so it follows the write.
    engine().store().write(keys::kCoins, total);
    engine().log().info(std::to_string(total));
    if (stairsEnded) {
        isStopped = true;
        // A kinematic body ignores gravity and contact forces, which could pull the runner off the
        // tween's path.
        if (stack.rb) stack.rb->setKinematic(true);
        finishMove();
        if (Implementation::instance) {
            Implementation::instance->HideBanner();
            Implementation::instance->ShowInterstitial();
        }
    }
}

void PlayerScript::finishMove() {
    if (!lastPos) return;
    // The callback runs half a second later, when this component may be gone, so it goes through a
    // Ref and checks it instead of capturing `this`.
    Ref<PlayerScript> self = this;
    engine().tweens().moveTo(node(), lastPos->worldPosition(), 0.5f, [self] {
        if (PlayerScript* me = self.get()) me->CelebrateWin();
    });
}

void PlayerScript::CelebrateWin() {
    celebrating = true;
    for (Ref<ParticleSystem>& bit : confetti_)
        if (ParticleSystem* fx = bit.get()) {
            fx->node().setWorldPosition(node().worldPosition() + Vec3(0.f, 2.5f, 0.f));
            fx->emit(25);
        }
    if (stack.playerAnim) stack.playerAnim->setTrigger("Win");
    if (canvasManager::Instance) canvasManager::Instance->WinMethod();
}

void PlayerScript::failMethod() {
    stack.speed = 0;
    bricks::scatter(stack);
    // RunningSpeed stays at 10, but the controller's "Idle" state has no transition that reads it,
    // so the runner does not start striding again.
    if (stack.playerAnim) stack.playerAnim->setTrigger("idle");
    isStopped = true;
    // The method is named by string and registered under the same string in describe; a rename has
    // to change both.
    invoke("ShowLosePanel", 0.4f);
}

void PlayerScript::ShowLosePanel() {
    if (canvasManager::Instance) canvasManager::Instance->BeatenMethod();
}

void PlayerScript::endMethod() {
    // The runner keeps moving: this flag only changes what a later hop or "dead" contact means.
    finishReached = true;
}

}  // namespace bw
