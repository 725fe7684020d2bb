#include "runners/ai_script.h"

#include "levels/game_manager.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "runners/brick_stack.h"

namespace bw {

void aiScript::describe(TypeBuilder<aiScript>& b) {
    b.name("aiScript")
        .field("rb", &aiScript::rb)
        .field("playerAnim", &aiScript::playerAnim)
        .field("speed", &aiScript::speed)
        .range(0, 100)
        .field("rotSpeed", &aiScript::rotSpeed)
        .field("_CollectBrickPos", &aiScript::_CollectBrickPos)
        .field("addValue", &aiScript::addValue)
        .field("brickPrefab", &aiScript::brickPrefab)
        .field("rayPos", &aiScript::rayPos)
        .field("bridgePos", &aiScript::bridgePos)
        .minCount(2)
        .field("lastPos", &aiScript::lastPos)
        .field("bridgeSpawnEffect", &aiScript::bridgeSpawnEffect)
        .field("deadEffect", &aiScript::deadEffect)
        .field("fireFx", &aiScript::fireFx)
        .field("orginalSkin", &aiScript::orginalSkin)
        .field("pointsParent", &aiScript::pointsParent)
        .field("waypoints", &aiScript::waypoints)
        .operation("failMethod", &aiScript::failMethod)
        .operation("ReleaseLayLock", &aiScript::ReleaseLayLock)
        .operation("ResetBridgeStreak", &aiScript::ResetBridgeStreak);
}

void aiScript::start() {
    stackTop = _CollectBrickPos;
    if (pointsParent)
        for (int i = 0; i < pointsParent->childCount(); ++i) waypoints.emplace_back(pointsParent->child(i));
    gameManager = GameManager::Instance;
    if (node().childCount() > 7) node().child(7)->setActive(false);
}

void aiScript::update() {
    CheckStart();
    bricks::checkGround(*this);
    bricks::updateLook(*this);
}

void aiScript::CheckStart() {
    if (gameManager && gameManager->startGame && !isRunning) {
        isRunning = true;
        if (playerAnim) playerAnim->setFloat("RunningSpeed", 10.f);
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
    if (!target) {
        waypoints.erase(waypoints.begin());
        return;
    }
    Vec3 goal = target->worldPosition();
    Vec3 next = moveTowards(node().worldPosition(), goal, speed * engine().time().fixedDeltaTime());
    node().setWorldPosition(next);
    if (rb) rb->movePosition(next);
    float d = glm::distance(node().worldPosition(), goal);
    node().lookAt(goal);
    if (d < 0.1f) waypoints.erase(waypoints.begin());
}

void aiScript::onTriggerEnter(Collider& other) {
    const std::string& tag = other.node().tag();
    if (tag == "brick") bricks::collect(*this, other);
    if (tag == "dead" && !waypoints.empty() && waypoints.front())
        node().setWorldPosition(waypoints.front()->worldPosition());
}

void aiScript::failMethod() {
    bricks::scatter(*this);
    if (playerAnim) playerAnim->setTrigger("idle");
    destroySelf();
}

}  // namespace bw
