#include "runners/platform_spawner.h"

#include "levels/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/core/node.h"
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

void PlatformSpawner::RespawnMethod() { startRoutine(RespawnRoutine()); }

Routine PlatformSpawner::RespawnRoutine() {
    if (spawnedBrick) spawnedBrick->setActive(false);
    co_await waitSeconds(2.0);
    if (spawnedBrick) spawnedBrick->setActive(true);
}

}  // namespace bw
