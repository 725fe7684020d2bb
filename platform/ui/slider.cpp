/*
 * Keeps a number inside a range and mirrors it on a fill bar. Loaded data goes straight into the
 * fields; awake and the setters then call apply, which stores the constrained value and moves the
 * bar.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace bw {

void Slider::describe(TypeBuilder<Slider>& b) {
    b.name("Slider")
        .field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("wholeNumbers", &Slider::whole_)
        .field("value", &Slider::value_)
        .field("fillRect", &Slider::fillRect);
}

// Scene data fills the raw fields; bring them in line before anyone reads the bar.
void Slider::awake() {
    apply(value_);
}

float Slider::constrain(float v) const {
    // A reversed range still has a well-defined inside.
    const float lo = std::min(min_, max_);
    const float hi = std::max(min_, max_);
    // clamp would pass NaN through, since comparisons with it are false.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    const float span = max_ - min_;
    // A reversed range works too: from 10 to 0, value 2 gives (2 - 10) / -10 = 0.8.
    return span == 0.f ? 0.f : std::clamp((value() - min_) / span, 0.f, 1.f);
}

void Slider::setMinValue(float v) {
    min_ = v;
    apply(value_);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    apply(value_);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    apply(value_);
}

void Slider::setValue(float v) {
    apply(v);
}

void Slider::apply(float v) {
    // The old value is not kept: 8 cut to 5 by a lower maximum stays 5 when the maximum rises
    // again.
    value_ = constrain(v);
    if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = normalizedValue();
}

}  // namespace bw
