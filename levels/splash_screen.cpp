#include "levels/splash_screen.h"

#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/ui/image.h"

namespace bw {

void SplashScreen::describe(TypeBuilder<SplashScreen>& b) {
    b.name("SplashScreen").field("imageFade", &SplashScreen::imageFade);
}

void SplashScreen::awake() {
    engine().ads().setConsent(true);
    engine().ads().initialize();
}

void SplashScreen::start() {
    startRoutine(FadeImage());
    startRoutine(LoadSceneAfterDelay(1));
}

Routine SplashScreen::FadeImage() {
    float i = 1.f;
    while (i >= 0.f) {
        if (imageFade) imageFade->color = Color(1.f, 1.f, 1.f, i);
        co_await nextFrame();
        i = i - engine().time().deltaTime() * 0.5f;
    }
}

Routine SplashScreen::LoadSceneAfterDelay(int32_t sceneNumb) {
    co_await waitSeconds(4.0);
    engine().scenes().requestLoad(sceneNumb);
}

void levelloader::describe(TypeBuilder<levelloader>& b) {
    b.name("levelloader");
}

void levelloader::start() {
    levelno = engine().store().read(keys::kLevel, keys::kLevelFallback);
    // Only level scenes are ever stored; anything else (the loader itself, or
    // an index past the build list) would open nothing or loop, so the first
    // level opens instead.
    if (levelno < keys::kFirstLevelScene || levelno >= engine().scenes().sceneCount())
        levelno = keys::kFirstLevelScene;
    // A level that cannot be opened gives way to the next one that can.
    engine().scenes().requestLoad(levelno, keys::kFirstLevelScene);
}

}  // namespace bw
