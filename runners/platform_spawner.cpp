#include "runners/platform_spawner.h"

#include "levels/game_manager.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"

namespace bw {

void PlatformSpawner::describe(TypeBuilder<PlatformSpawner>& b) {
    b.name("PlatformSpawner").operation("RespawnMethod", &PlatformSpawner::RespawnMethod);
}

void PlatformSpawner::start() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->_PlatFormSpawn) return;
    // Made straight under this node at its world pose: the same as making it
    // at the root and re-parenting it with its world position kept.
    spawnedBrick = &engine().scenes().instantiate(*gm->_PlatFormSpawn, node().worldPosition(),
                                                  node().worldRotation(), &node());
}

void PlatformSpawner::RespawnMethod() {
    startRoutine(RespawnRoutine());
}

Routine PlatformSpawner::RespawnRoutine() {
    if (spawnedBrick) spawnedBrick->setActive(false);
    co_await waitSeconds(2.0);
    if (!spawnedBrick) co_return;
    spawnedBrick->setActive(true);
    // It grows back in over a quarter of a second instead of popping up.
    constexpr float kGrow = 0.25f;
    for (float t = 0; t < kGrow && spawnedBrick; t += engine().time().deltaTime()) {
        const float s = 0.2f + 0.8f * (t / kGrow);
        spawnedBrick->setLocalScale(Vec3(s, s, s));
        co_await nextFrame();
    }
    if (spawnedBrick) spawnedBrick->setLocalScale(Vec3(1.f));
}

}  // namespace bw
