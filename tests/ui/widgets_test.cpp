// Slider and fill image values stay inside their ranges whatever they are set to.
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "support/fixture.h"
#include "ui/ui_tree.h"

namespace bw::test {
namespace {

// Drives Slider and Image through their setters and reads the results back. Each SliderCase sets
// the range, then rounding, then the value on a new slider, while a separate test changes range
// and rounding after the value. Those checks read the getters straight after the setters; only the
// fill bar test runs frames, since its result is a laid-out width.
struct SliderCase {
    float min, max;
    bool whole;
    float set;
    float value;
    float normalized;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter readably.
void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << c.set << " on " << c.min << ".." << c.max << (c.whole ? " in whole numbers" : "");
}

class SliderValues : public EngineFixture, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, ValueIsClampedToTheRangeAndRoundedForWholeNumbers) {
    const SliderCase& c = GetParam();
    Slider& s = world().createNode("S").addComponent<Slider>();
    s.setMinValue(c.min);
    s.setMaxValue(c.max);
    s.setWholeNumbers(c.whole);
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.value) << c.min << ".." << c.max << " set " << c.set;
    EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized);
}

// Rounding must not escape the range: 10.6 on 0..10 would round to 11 but gives 10. NaN gives the
// minimum, and an empty range normalizes to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValues,
    ::testing::Values(SliderCase{0, 100, false, 50, 50, 0.5f},
                      SliderCase{0, 100, false, 130, 100, 1},  // runner past the end
                      SliderCase{0, 100, false, -10, 0, 0}, SliderCase{0, 100, false, 12.5f, 12.5f, 0.125f},
                      SliderCase{0, 100, true, 12.5f, 13, 0.13f}, SliderCase{0, 10, true, 10.6f, 10, 1},
                      SliderCase{0, 100, false, std::numeric_limits<float>::quiet_NaN(), 0, 0},
                      SliderCase{5, 5, false, 7, 5, 0}));  // an empty range

TEST(SliderRange, ChangingTheRangeOrSteppingBringsTheValueBackInside) {
    Slider s;
    s.setMaxValue(100);
    s.setValue(80.4f);
    s.setMaxValue(50);
    EXPECT_FLOAT_EQ(s.value(), 50);
    s.setMaxValue(100);
    EXPECT_FLOAT_EQ(s.value(), 50);  // the clamp is kept, not undone
    s.setValue(33.3f);
    // Turning rounding on changes the stored value at once, 33.3 to 33, without another setValue.
    s.setWholeNumbers(true);
    EXPECT_FLOAT_EQ(s.value(), 33);
}

class SliderFill : public EngineFixture {};

TEST_F(SliderFill, FillBarFollowsTheValue) {
    Canvas& canvas = makeCanvas(world());
    Node& bar = makeElement(canvas.node(), "Bar", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {800, 40}});
    // Both x anchors and the width are 0, so any width comes from the slider: 25 of 100 on an 800
    // bar gives 200.
    Node& fill = makeElement(bar, "Fill", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
    Slider& s = bar.addComponent<Slider>();
    s.fillRect = fill.getComponent<RectTransform>();
    s.setMaxValue(100);
    s.setValue(25);
    frames(1);
    EXPECT_FLOAT_EQ(fill.getComponent<RectTransform>()->rect().size.x, 200);
    s.setValue(250);
    frames(1);
    EXPECT_FLOAT_EQ(fill.getComponent<RectTransform>()->rect().size.x, 800);
}

TEST(ImageFill, FillAmountIsClampedToZeroToOne) {
    struct Case {
        float set, get;
    };
    const Case cases[] = {
        {0.3f, 0.3f}, {-0.5f, 0.f}, {1.7f, 1.f}, {1.f, 1.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    // One image serves all cases, so NaN arrives after 1 and must reset the amount to 0, not keep
    // it.
    Image img;
    for (const Case& c : cases) {
        img.setFillAmount(c.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.get) << "set " << c.set;
    }
}

}  // namespace
}  // namespace bw::test
