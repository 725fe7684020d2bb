#include "levels/splash_screen.h"

#include <algorithm>
#include <string>

#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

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

void LoadingBricks::describe(TypeBuilder<LoadingBricks>& b) {
    b.name("LoadingBricks")
        .field("bricks", &LoadingBricks::bricks)
        .field("label", &LoadingBricks::label)
        .field("shownAtStart", &LoadingBricks::shownAtStart)
        .range(0, 1)
        .field("fillSeconds", &LoadingBricks::fillSeconds)
        .range(0, 60);
}

float LoadingBricks::progress() const {
    const float start = std::clamp(shownAtStart, 0.f, 1.f);
    if (fillSeconds <= 0.f) return 1.f;
    return std::min(1.f, start + (1.f - start) * (elapsed_ / fillSeconds));
}

void LoadingBricks::start() {
    if (Text* t = label.get())
        t->text =
            "Level " + std::to_string(engine().store().read(keys::kLevelShow, keys::kLevelShowFallback));
    show();
}

void LoadingBricks::update() {
    elapsed_ += engine().time().deltaTime();
    show();
}

void LoadingBricks::show() {
    Node* row = bricks.get();
    if (!row) return;
    const int count = row->childCount();
    const float laid = progress() * float(count);
    for (int i = 0; i < count; ++i) {
        Node* brick = row->child(i);
        // The brick being laid comes in by its alpha; laid ones are solid.
        const float share = std::clamp(laid - float(i), 0.f, 1.f);
        brick->setActive(share > 0.f);
        if (Image* img = brick->getComponent<Image>()) img->color.a = share;
    }
}

}  // namespace bw
