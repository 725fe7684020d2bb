#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;

/// The splash: grants the ad package consent and initialises it, fades its
/// image from opaque to clear at 0.5 alpha per second, and opens the loader
/// four seconds after it started.
class SplashScreen final : public Component {
public:
    Ref<Image> imageFade;  ///< the splash image whose alpha the fade drives

    static void describe(TypeBuilder<SplashScreen>& b);
    void awake() override;
    void start() override;

private:
    Routine FadeImage();
    Routine LoadSceneAfterDelay(int32_t sceneNumb);
};

/// The loader: opens the level stored under "level" at once.
class levelloader final : public Component {
public:
    int32_t levelno = 0;  ///< the scene index the loader opened

    static void describe(TypeBuilder<levelloader>& b);
    void start() override;
};

}  // namespace bw
