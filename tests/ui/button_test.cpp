// Buttons: a press calls the bound operation by its registered name, and a
// press at a screen point reaches the topmost button there.
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/case_name.h"
#include "support/fixture.h"
#include "ui/ui_tree.h"

namespace bw::test {
namespace {

/// Counts calls of its two operations.
class Counter final : public Component {
public:
    int alpha = 0;
    int beta = 0;
    static void describe(TypeBuilder<Counter>& b) {
        b.name("Counter").operation("Alpha", &Counter::Alpha).operation("Beta", &Counter::Beta);
    }
    void Alpha() { ++alpha; }
    void Beta() { ++beta; }
};

/// Has an operation named like one of Counter's, to see which one a press picks.
class Other final : public Component {
public:
    int calls = 0;
    static void describe(TypeBuilder<Other>& b) { b.name("Other").operation("Gamma", &Other::Gamma); }
    void Gamma() { ++calls; }
};

class Buttons : public EngineFixture {
protected:
    Buttons() : canvas(makeCanvas(world())), target(world().createNode("Target")) {
        other = &target.addComponent<Other>();
        counter = &target.addComponent<Counter>();
    }
    Button& button(const std::string& name, const std::string& op, Place p = {}) {
        Node& n = makeElement(canvas.node(), name, p);
        Button& b = n.addComponent<Button>();
        b.target = &target;
        b.operation = op;
        return b;
    }
    Canvas& canvas;
    Node& target;
    Other* other = nullptr;
    Counter* counter = nullptr;
};

TEST_F(Buttons, PressCallsTheNamedOperationOnTheComponentThatHasIt) {
    Button& a = button("A", "Alpha");
    Button& g = button("G", "Gamma");
    EXPECT_TRUE(a.click());
    EXPECT_TRUE(a.click());
    EXPECT_TRUE(g.click());
    EXPECT_EQ(counter->alpha, 2);
    EXPECT_EQ(counter->beta, 0);
    EXPECT_EQ(other->calls, 1);
    EXPECT_TRUE(log().captured().empty());
}

TEST_F(Buttons, AButtonThatHidesOnClickGoesOnlyWhenItsOperationRan) {
    Button& start = button("Start", "Alpha");
    start.hideOnClick = true;
    Button& broken = button("Broken", "NoSuchOperation");
    broken.hideOnClick = true;
    EXPECT_TRUE(start.click());
    EXPECT_FALSE(start.node().activeSelf());
    EXPECT_FALSE(start.click());  // hidden: a second press does nothing
    EXPECT_EQ(counter->alpha, 1);
    EXPECT_FALSE(broken.click());
    EXPECT_TRUE(broken.node().activeSelf());
}

struct DeadPress {
    const char* what;
    const char* op;
    bool interactable;
    bool active;
    bool targetGone;
    bool warns;
};

class ButtonsThatDoNothing : public Buttons, public ::testing::WithParamInterface<DeadPress> {};

TEST_P(ButtonsThatDoNothing, CallNothingAndWarnOnlyAboutBadBindings) {
    const DeadPress& c = GetParam();
    Button& b = button("B", c.op);
    b.interactable = c.interactable;
    b.node().setActive(c.active);
    if (c.targetGone) {
        world().destroy(target);
        frames(1);
    }
    EXPECT_FALSE(b.click()) << c.what;
    if (!c.targetGone) {
        EXPECT_EQ(counter->alpha + counter->beta + other->calls, 0) << c.what;
    }
    ASSERT_EQ(log().captured().size(), c.warns ? 1u : 0u) << c.what;
    if (c.warns) {
        EXPECT_NE(log().captured()[0].text.find(c.op), std::string::npos) << log().captured()[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonsThatDoNothing,
    ::testing::Values(DeadPress{"unknown operation", "Delta", true, true, false, true},
                      DeadPress{"operation names match exactly", "alpha", true, true, false, true},
                      DeadPress{"target removed", "Alpha", true, true, true, true},
                      DeadPress{"not interactable", "Alpha", false, true, false, false},
                      DeadPress{"hidden with its screen", "Alpha", true, false, false, false}),
    CaseName());

class HitTest : public Buttons {
protected:
    HitTest() {
        // A full-screen backdrop with two overlapping buttons on it: A, then B
        // drawn over A's right half.
        Node& backdrop =
            makeElement(canvas.node(), "Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        backdrop.addComponent<Image>();
        a = &buttonOn(backdrop, "A", "Alpha", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}});
        b = &buttonOn(backdrop, "B", "Beta", {{0, 0}, {0, 0}, {0, 0}, {300, 100}, {400, 200}});
        // A's label, which catches presses for A.
        Node& label = makeElement(a->node(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
        label.addComponent<Text>().raycastTarget = true;
        frames(1);
    }
    Button& buttonOn(Node& parent, const std::string& name, const std::string& op, const Place& p) {
        Node& n = makeElement(parent, name, p);
        n.addComponent<Image>();
        Button& btn = n.addComponent<Button>();
        btn.target = &target;
        btn.operation = op;
        return btn;
    }
    Button* a = nullptr;
    Button* b = nullptr;
};

TEST_F(HitTest, TopmostElementUnderThePointDecides) {
    struct Case {
        Vec2 point;
        Button* expected;
    };
    const Case cases[] = {
        {{150, 200}, a},         // A alone (on its label)
        {{350, 200}, b},         // where B lies over A
        {{650, 200}, b},         // B alone
        {{100, 100}, a},         // A's corner counts
        {{900, 1500}, nullptr},  // only the backdrop: it takes the press
        {{-5, 200}, nullptr},    // off the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonAt(world(), c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(HitTest, HiddenButtonsLetPressesThroughAndHigherCanvasesComeFirst) {
    b->node().setActive(false);
    EXPECT_EQ(buttonAt(world(), {350, 200}), a);

    // A notice canvas later in the tree, with a button over the same spot:
    // the sorting order decides which canvas is on top, the tree order only ties.
    Canvas& notice = makeCanvas(world(), "Notice");
    Node& ok = makeElement(notice.node(), "Ok", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}});
    Button& okButton = ok.addComponent<Button>();
    frames(1);
    EXPECT_EQ(buttonAt(world(), {150, 150}), &okButton);
    canvas.sortingOrder = 5;
    EXPECT_EQ(buttonAt(world(), {150, 150}), a);
    notice.sortingOrder = 10;
    EXPECT_EQ(buttonAt(world(), {150, 150}), &okButton);
    notice.node().setActive(false);
    EXPECT_EQ(buttonAt(world(), {150, 150}), a);
}

TEST_F(HitTest, PressAtAPointRunsThatButtonsOperation) {
    Button* hit = buttonAt(world(), {650, 200});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->click());
    EXPECT_EQ(counter->beta, 1);
    EXPECT_EQ(counter->alpha, 0);
}

// Through the engine's pointer: a lift acts only on the button the press
// began on, so a thumb that steered the race presses nothing when it lifts
// over a result screen's button shown meanwhile.
TEST_F(HitTest, ALiftPressesOnlyTheButtonThePressBeganOn) {
    struct Case {
        const char* what;
        std::optional<Vec2> downAt;  // none: the press and the lift in one frame
        Vec2 upAt;
        int alpha, beta;
    };
    const Case cases[] = {
        {"down and up on B", Vec2(650, 200), {650, 200}, 0, 1},
        {"down on B, up on A alone", Vec2(650, 200), {150, 200}, 0, 0},
        {"down on the backdrop, up on B", Vec2(900, 1500), {650, 200}, 0, 0},
        {"down on A's label, up on A", Vec2(150, 200), {120, 120}, 1, 0},
        {"a tap seen only as its lift", std::nullopt, {650, 200}, 0, 1},
    };
    for (const Case& c : cases) {
        counter->alpha = counter->beta = 0;
        if (c.downAt)
            for (int i = 0; i < 3; ++i) input->push({true, false, 0.f, *c.downAt});
        input->push({false, true, 0.f, c.upAt});
        frames(c.downAt ? 4 : 1);
        EXPECT_EQ(counter->alpha, c.alpha) << c.what;
        EXPECT_EQ(counter->beta, c.beta) << c.what;
    }
}

}  // namespace
}  // namespace bw::test
