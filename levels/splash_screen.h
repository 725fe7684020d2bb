#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;
class Text;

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

/// The loader's progress cue: a row of bricks laid left to right, and a label
/// naming the level that opens. The level opens in the tick after the loader
/// starts and is built in one go, so the frame drawn meanwhile shows the
/// start-up as it stands then: everything but the opening itself is done
/// (`shownAtStart`). Should the loader stay longer, the rest of the row fills
/// over `fillSeconds` of game time; the cue never holds the level back.
class LoadingBricks final : public Component {
public:
    Ref<Node> bricks;            ///< the bricks, laid in child order
    Ref<Text> label;             ///< shows "Level N" (the number shown to the player); may be unset
    float shownAtStart = 0.75f;  ///< share of the row laid in the loader's first frame
    float fillSeconds = 0.25f;   ///< game time over which the rest of the row fills

    static void describe(TypeBuilder<LoadingBricks>& b);
    void start() override;
    void update() override;

    /// The laid share of the row, 0..1.
    float progress() const;

private:
    void show();
    float elapsed_ = 0.f;
};

}  // namespace bw
