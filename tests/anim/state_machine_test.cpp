// The Animator's state machine on small hand-made controllers: triggers are
// taken once, a trigger nobody takes waits, cross-fades blend over their
// duration (also when interrupted), exit times wait for the clip, and speed
// parameters scale playback.
#include <gmock/gmock.h>

#include "anim_bed.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

using Mode = AnimatorConditionMode;
using Kind = AnimatorParameterKind;

constexpr float kStep = 1.f / 16.f;  // exact in binary, so fades end on a whole step

class StateMachine : public EngineFixture {
protected:
    Node& character = world().createNode("Character");
    Node& arm = addChild(character, "Arm");
    Animator& anim = character.addComponent<Animator>();

    StateMachine() {
        // "A" holds the arm straight, "B" turns it 90° about y; "B2" plays B's clip too.
        engine->assets().add<AnimationClip>("straight", holdClip("straight", "Arm", Quat(1, 0, 0, 0), 0.5f));
        engine->assets().add<AnimationClip>("turned", holdClip("turned", "Arm", turn(90.f), 0.5f));
    }

    void use(std::vector<AnimatorParameterDef> params, std::vector<AnimatorTransition> transitions) {
        auto c = std::make_shared<AnimatorController>();
        c->name = "test";
        c->parameters = std::move(params);
        c->states = {{"A", "straight"}, {"B", "turned"}};
        c->transitions = std::move(transitions);
        anim.setController(c);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) anim.advance(kStep);
    }
};

TEST_F(StateMachine, ATriggerSetTwiceFiresOneTransition) {
    use({{"T", Kind::Trigger}},
        {{"A", "B", {{"T", Mode::If}}, -1, 0.f}, {"B", "A", {{"T", Mode::If}}, -1, 0.f}});
    step();
    ASSERT_EQ(anim.currentState(), "A");
    anim.setTrigger("T");
    anim.setTrigger("T");
    step();
    EXPECT_EQ(anim.currentState(), "B");
    EXPECT_FALSE(anim.isTriggerSet("T")) << "the transition that fired took it";
    step(5);
    EXPECT_EQ(anim.currentState(), "B") << "taken once: B's own transition on T does not fire";
    anim.setTrigger("T");
    step();
    EXPECT_EQ(anim.currentState(), "A");
    EXPECT_EQ(anim.triggerCount("T"), 3);
}

TEST_F(StateMachine, ATriggerNoTransitionTakesWaitsForOne) {
    use({{"T", Kind::Trigger}, {"back", Kind::Bool}},
        {{"A", "B", {{"T", Mode::If}}, -1, 0.f}, {"B", "A", {{"back", Mode::If}}, -1, 0.f}});
    anim.setTrigger("T");
    step();
    ASSERT_EQ(anim.currentState(), "B");
    anim.setTrigger("T");  // B has no transition on T
    step(4);
    EXPECT_EQ(anim.currentState(), "B");
    EXPECT_TRUE(anim.isTriggerSet("T"));
    anim.setBool("back", true);
    step();
    EXPECT_EQ(anim.currentState(), "A");
    anim.setBool("back", false);
    step();
    EXPECT_EQ(anim.currentState(), "B") << "the waiting trigger fires as soon as a transition tests it";
    EXPECT_FALSE(anim.isTriggerSet("T"));
}

// Transitions find their states and parameters once, when the animator is
// bound: a parameter the controller never declared, first set after that,
// must still be tested (and a trigger taken), and a transition from any
// state must leave each of them.
TEST_F(StateMachine, ParametersSetOnlyAfterBindingAndAnyStateTransitionsCount) {
    use({{"T", Kind::Trigger}},
        {{"A", "B", {{"late", Mode::If}}, -1, 0.f}, {"", "A", {{"T", Mode::If}}, -1, 0.f}});
    step(2);
    ASSERT_EQ(anim.currentState(), "A");
    anim.setTrigger("late");
    step();
    EXPECT_EQ(anim.currentState(), "B");
    EXPECT_FALSE(anim.isTriggerSet("late")) << "the transition that fired took it";
    anim.setTrigger("T");
    step();
    EXPECT_EQ(anim.currentState(), "A") << "from any state";
    anim.setTrigger("T");
    step();
    EXPECT_EQ(anim.currentState(), "A");
    EXPECT_TRUE(anim.isTriggerSet("T")) << "no transition leads from A to A";
}

TEST_F(StateMachine, CrossFadeBlendsThePosesOverItsDuration) {
    use({{"go", Kind::Bool}}, {{"A", "B", {{"go", Mode::If}}, -1, 0.25f}});
    step();
    EXPECT_NEAR(degreesOf(arm.localRotation()), 0.f, 1e-3f);
    anim.setBool("go", true);
    // The fade advances in the step that starts it: 1/16 s of 1/4 s each step.
    for (float w : {0.25f, 0.5f, 0.75f}) {
        step();
        ASSERT_TRUE(anim.inTransition());
        EXPECT_EQ(anim.currentState(), "B");
        EXPECT_EQ(anim.previousState(), "A");
        EXPECT_FLOAT_EQ(anim.transitionWeight(), w);
        EXPECT_NEAR(degreesOf(arm.localRotation()), 90.f * w, 1e-2f);
    }
    step();
    EXPECT_FALSE(anim.inTransition());
    EXPECT_EQ(anim.transitionWeight(), 1.f);
    EXPECT_EQ(anim.previousState(), "");
    EXPECT_NEAR(degreesOf(arm.localRotation()), 90.f, 1e-2f);
}

TEST_F(StateMachine, AnInterruptedFadeStartsFromThePoseItHadReached) {
    use({{"go", Kind::Bool}},
        {{"A", "B", {{"go", Mode::If}}, -1, 0.25f}, {"B", "A", {{"go", Mode::IfNot}}, -1, 0.25f}});
    anim.setBool("go", true);
    step(2);  // half-way: 45°
    ASSERT_NEAR(degreesOf(arm.localRotation()), 45.f, 1e-2f);
    anim.setBool("go", false);
    for (float w : {0.25f, 0.5f, 0.75f, 1.f}) {
        step();
        EXPECT_EQ(anim.currentState(), "A");
        EXPECT_EQ(anim.previousState(), "") << "it fades from a frozen pose, not from a state";
        EXPECT_NEAR(degreesOf(arm.localRotation()), 45.f * (1.f - w), 1e-2f);
    }
    EXPECT_FALSE(anim.inTransition());
}

TEST_F(StateMachine, ExitTimeWaitsUntilTheClipHasPlayedThatFar) {
    // No conditions: the transition is taken once A's 0.5 s clip has played once.
    use({}, {{"A", "B", {}, 1.f, 0.f}});
    step(8);  // 8 × 1/16 s = 0.5 s: the end is reached in this step, the check came before it
    EXPECT_EQ(anim.currentState(), "A");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.f);
    step();
    EXPECT_EQ(anim.currentState(), "B");
    EXPECT_FLOAT_EQ(anim.stateTime(), kStep) << "the new state starts from its beginning";
}

TEST_F(StateMachine, PlaybackRateIsStateSpeedTimesParameterTimesAnimatorSpeed) {
    struct Case {
        float parameter, animatorSpeed, secondsPerSecond;
    };
    const Case cases[] = {{10.f, 1.f, 1.f}, {15.f, 1.f, 1.5f}, {10.f, 2.f, 2.f}, {0.f, 1.f, 0.f}};
    for (const Case& c : cases) {
        auto controller = std::make_shared<AnimatorController>();
        controller->parameters = {{"Rate", Kind::Float}};
        controller->states = {{"Run", "turned", 0.1f, "Rate"}};
        anim.setController(controller);
        anim.setFloat("Rate", c.parameter);
        anim.speed = c.animatorSpeed;
        step(16);
        EXPECT_FLOAT_EQ(anim.stateTime(), c.secondsPerSecond) << c.parameter << " × " << c.animatorSpeed;
    }
}

TEST_F(StateMachine, FaultsInTheControllerAreReportedOnceWhenItIsBound) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "broken";
    c->parameters = {{"go", Kind::Bool}};
    c->states = {{"A", "no_such_clip"}, {"B", "turned"}};
    c->transitions = {{"A", "Nowhere", {{"go", Mode::If}}}, {"A", "B", {{"speed", Mode::Greater, 1.f}}}};
    anim.setController(c);
    step(3);
    std::vector<std::string> warnings;
    for (const LogLine& l : log().captured())
        if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    using ::testing::HasSubstr;
    EXPECT_THAT(warnings, ::testing::ElementsAre(HasSubstr("clip 'no_such_clip', which is not registered"),
                                                 HasSubstr("unknown state 'Nowhere'"),
                                                 HasSubstr("tests 'speed', which no parameter declares")));
    EXPECT_EQ(anim.currentState(), "A") << "a state without its clip still plays, holding the rest pose";
}

}  // namespace
}  // namespace bw::test
