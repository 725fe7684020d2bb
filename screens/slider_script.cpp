#include "screens/slider_script.h"

#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace bw {

void SliderScript::describe(TypeBuilder<SliderScript>& b) {
    b.name("SliderScript")
        .field("filler", &SliderScript::filler)
        .field("mainSlider", &SliderScript::mainSlider)
        .field("Player", &SliderScript::Player);
}

void SliderScript::start() {
    PlatformA = Ref<Node>(world().find("Start"));
    PlatformB = Ref<Node>(world().find("End"));
    if (mainSlider) {
        mainSlider->setMinValue(0.f);
        mainSlider->setMaxValue(100.f);
        mainSlider->setWholeNumbers(false);
    }
}

void SliderScript::update() {
    if (!PlatformA || !PlatformB || !Player) return;
    const Vec3 a = PlatformA->worldPosition();
    platformDistance = glm::distance(a, PlatformB->worldPosition());
    // Markers on one spot measure no course at all: the bar stays empty
    // rather than dividing by zero into a full or a NaN bar.
    Progress = platformDistance > 0.f ? glm::distance(Player->worldPosition(), a) / platformDistance : 0.f;
    if (mainSlider) {
        mainSlider->setValue(Progress * mainSlider->maxValue());
        if (filler) filler->setFillAmount(mainSlider->value() / 100.f);
    } else if (filler) {
        filler->setFillAmount(Progress);
    }
}

}  // namespace bw
