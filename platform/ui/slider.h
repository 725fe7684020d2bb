#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"

namespace bw {

class RectTransform;

/// A value between a minimum and a maximum, shown by a fill bar. The value is
/// always kept inside the range (and whole when `wholeNumbers()`); changing
/// the range or the stepping brings it back inside at once.
class Slider final : public Component {
public:
    /// Optional fill bar: its `anchorMax.x` follows `normalizedValue()`, so a
    /// bar anchored from 0 grows from the left edge of its parent.
    Ref<RectTransform> fillRect;

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<Slider>& b);
    /// Brings the value loaded from scene data into the range.
    void awake() override;

    /// Lower bound of the range.
    float minValue() const { return min_; }
    /// Upper bound of the range.
    float maxValue() const { return max_; }
    /// Whether the value is kept whole.
    bool wholeNumbers() const { return whole_; }
    /// The current value: inside the range, rounded when `wholeNumbers()`.
    float value() const { return constrain(value_); }
    /// The value's position in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;

    /// Sets the lower bound and re-clamps the value.
    void setMinValue(float v);
    /// Sets the upper bound and re-clamps the value.
    void setMaxValue(float v);
    /// Switches whole-number stepping (rounding the value when on).
    void setWholeNumbers(bool on);
    /// Sets the value, clamped to the range and rounded when `wholeNumbers()`.
    void setValue(float v);

private:
    float constrain(float v) const;
    void apply(float v);
    float min_ = 0.f;
    float max_ = 1.f;
    bool whole_ = false;
    float value_ = 0.f;
};

}  // namespace bw
