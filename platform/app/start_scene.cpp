/*
 * Opens a run's first scene, build list first and scene second, turning each failure into a stderr
 * line and an exit status.
 */
#include "platform/app/start_scene.h"

#include <cstdio>

#include "platform/core/engine.h"
#include "platform/scene/scene_loader.h"

namespace bw {

std::optional<int> openStartScene(Engine& engine, int scene) {
    SceneLoader& scenes = engine.scenes();
    if (auto e = scenes.loadBuildList()) {
        std::fprintf(stderr, "brickway: %s\n", e->message().c_str());
        return 1;
    }
    // The count comes from the list just loaded: with 3 scenes, index 3 stops here and index 2
    // goes on.
    if (scene >= scenes.sceneCount()) {
        std::fprintf(stderr, "brickway: --scene %d: the build list has %d scenes\n", scene, scenes.sceneCount());
        return 2;
    }
    if (auto e = scenes.openNow(scene)) {
        std::fprintf(stderr, "brickway: scene not opened: %s\n", e->message().c_str());
        return 1;
    }
    return std::nullopt;
}

}  // namespace bw
