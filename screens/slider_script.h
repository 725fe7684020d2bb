#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;
class Slider;

/// The level progress bar: how far the tracked runner has come from the
/// "Start" marker, relative to the straight distance from "Start" to "End",
/// shown on a slider (0 … 100) and a fill image (0 … 1).
class SliderScript final : public Component {
public:
    Ref<Image> filler;           ///< shows the progress as its filled fraction
    Ref<Slider> mainSlider;      ///< shows the progress as its value
    float platformDistance = 0;  ///< straight distance between the markers, world units
    float Progress = 0;          ///< runner's distance from the start over `platformDistance`, not clamped
    Ref<Node> PlatformA;         ///< the start marker, the object named "Start"
    Ref<Node> PlatformB;         ///< the end marker, the object named "End"
    Ref<Node> Player;            ///< the tracked runner

    static void describe(TypeBuilder<SliderScript>& b);
    void start() override;
    void update() override;
};

}  // namespace bw
