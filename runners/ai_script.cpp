/*
 * Drives a computer runner along a list of waypoints once the level manager's start flag is seen.
 * Each frame probes the ground, which may lay a bridge brick and adjusts stack.speed; each physics
 * step then moves the runner at that speed. Triggers add bricks or put the runner on its current
 * waypoint, and failMethod ends it all.
 */
#include "runners/ai_script.h"

#include "levels/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "runners/brick_stack.h"

namespace bw {

void aiScript::describe(TypeBuilder<aiScript>& b) {
    // layBrick invokes ReleaseLayLock and ResetBridgeStreak by these strings, so renaming one here
    // must be matched there, or isLaying would stay set and block further bridge steps.
    b.name("aiScript")
        .field("rb", &aiScript::stack, &BrickStack::rb)
        .field("playerAnim", &aiScript::stack, &BrickStack::playerAnim)
        .field("speed", &aiScript::stack, &BrickStack::speed)
        .range(0, 100)
        .field("rotSpeed", &aiScript::rotSpeed)
        .field("_CollectBrickPos", &aiScript::stack, &BrickStack::_CollectBrickPos)
        .field("addValue", &aiScript::stack, &BrickStack::addValue)
        .field("brickPrefab", &aiScript::stack, &BrickStack::brickPrefab)
        .field("rayPos", &aiScript::stack, &BrickStack::rayPos)
        .field("bridgePos", &aiScript::stack, &BrickStack::bridgePos)
        .minCount(2)
        .field("lastPos", &aiScript::lastPos)
        .field("bridgeSpawnEffect", &aiScript::stack, &BrickStack::bridgeSpawnEffect)
        .field("deadEffect", &aiScript::deadEffect)
        .field("fireFx", &aiScript::stack, &BrickStack::fireFx)
        .field("orginalSkin", &aiScript::orginalSkin)
        .field("pointsParent", &aiScript::pointsParent)
        .field("waypoints", &aiScript::waypoints)
        .operation("failMethod", &aiScript::failMethod)
        .operation("ReleaseLayLock", &aiScript::ReleaseLayLock)
        .operation("ResetBridgeStreak", &aiScript::ResetBridgeStreak);
}

void aiScript::start() {
    stack.stackTop = stack._CollectBrickPos;
    // Children are appended after any waypoints the scene data already listed.
    if (pointsParent)
        for (int i = 0; i < pointsParent->childCount(); ++i) waypoints.emplace_back(pointsParent->child(i));
    gameManager = GameManager::Instance;
    if (Node* marker = node().findChild("Marker")) marker->setActive(false);
}

void aiScript::update() {
    CheckStart();
    // The ground check comes first, so a brick laid this frame has left the stack before the stack
    // is drawn.
    bricks::checkGround(*this, stack);
    bricks::updateLook(*this, stack);
}

void aiScript::CheckStart() {
    // isRunning latches: clearing startGame later does not stop the runner.
    if (gameManager && gameManager->startGame && !isRunning) {
        isRunning = true;
        if (stack.playerAnim) stack.playerAnim->setFloat("RunningSpeed", 10.f);
    }
}

void aiScript::fixedUpdate() {
    if (isRunning) Move();
}

void aiScript::Move() {
    if (waypoints.empty()) {
        engine().log().info("I am Done!");
        return;
    }
    Ref<Node> target = waypoints.front();
    // A waypoint whose node is gone is dropped, at the cost of one physics step without movement.
    if (!target) {
        waypoints.erase(waypoints.begin());
        return;
    }
    Vec3 goal = target->worldPosition();
    // At speed 10 with a 0.02 s step, the runner covers up to 0.2 units.
    Vec3 next = moveTowards(node().worldPosition(), goal, stack.speed * engine().time().fixedDeltaTime());
    node().setWorldPosition(next);
    if (stack.rb) stack.rb->movePosition(next);
    float d = glm::distance(node().worldPosition(), goal);
    node().lookAt(goal);
    if (d < 0.1f) waypoints.erase(waypoints.begin());
}

void aiScript::onTriggerEnter(Collider& other) {
    const std::string& tag = other.node().tag();
    if (tag == "brick") bricks::collect(*this, stack, other);
    // The runner lands on the waypoint it was heading for, not the last one passed; the next Move
    // then normally measures a distance near 0 and goes on to the following one.
    if (tag == "dead" && !waypoints.empty() && waypoints.front())
        node().setWorldPosition(waypoints.front()->worldPosition());
}

void aiScript::failMethod() {
    // The stack lives in this component, so it is scattered before destroySelf.
    bricks::scatter(stack);
    if (stack.playerAnim) stack.playerAnim->setTrigger("idle");
    destroySelf();
}

}  // namespace bw
