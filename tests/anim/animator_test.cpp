// Animation parameters as the runners and the camera write them: values read
// back, triggers wait to be taken, and a controller catches misspelt names.
#include "platform/anim/animator.h"

#include <gmock/gmock.h>

#include "support/fixture.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Puts one Animator without a controller on a node; a test that needs a controller sets its own.
// Warnings are counted over the whole captured log, whatever raised them.
class Animators : public EngineFixture {
protected:
    // This initializer runs after the base class's constructor but before SetUp, so the world has
    // to exist by then.
    Animator& anim = world().createNode("character").addComponent<Animator>();
    int warnings() const {
        int n = 0;
        for (const LogLine& l : engine->log().captured()) n += l.level == LogLevel::Warning;
        return n;
    }
};

TEST_F(Animators, TriggerStaysSetUntilResetWhenNoTransitionTakesIt) {
    anim.setTrigger("Win");
    anim.setTrigger("Win");
    EXPECT_TRUE(anim.isTriggerSet("Win"));
    EXPECT_EQ(anim.triggerCount("Win"), 2);
    // Without a controller no transition consumes it: frames and animation steps leave it set.
    frames(3);
    anim.advance(0.1f);
    EXPECT_TRUE(anim.isTriggerSet("Win"));

    anim.resetTrigger("Win");
    EXPECT_FALSE(anim.isTriggerSet("Win"));
    EXPECT_EQ(anim.triggerCount("Win"), 2) << "a reset is not a firing";
    // The first setTrigger turns it on and the reset turns it off. The second setTrigger finds it
    // already on, so it adds to triggerCount but not to changeCount.
    EXPECT_EQ(anim.changeCount("Win"), 2) << "set, then cleared";
    EXPECT_EQ(warnings(), 0) << "without a controller any name is fine";
}

TEST_F(Animators, FloatAndBoolValuesWithWriteAndChangeCounts) {
    struct Write {
        const char* name;
        bool isFloat;
        float value;
    };
    // A runner's frames: values repeat, as the ground probe writes every frame.
    const Write writes[] = {{"RunningSpeed", true, 10},    {"HasPlanks", false, 1},
                            {"LastDropDelay", true, 0.3f}, {"HasPlanks", false, 1},
                            {"LastDropDelay", true, 0},    {"InJump", false, 0}};
    for (const Write& w : writes) {
        if (w.isFloat)
            anim.setFloat(w.name, w.value);
        else
            anim.setBool(w.name, w.value != 0);
        // A frame passes after each write, so the values and counts checked below must also
        // survive frame steps.
        frames(1);
    }
    struct Expect {
        const char* name;
        bool isFloat;
        float value;
        int writes;
        int changes;
    };
    // The last two columns are writes, then changes. HasPlanks is written true twice: two writes,
    // one change from the initial false. LastDropDelay goes from 0 to 0.3 and back, two changes.
    // InJump is written false while already false, so it has a write and no change.
    const Expect expected[] = {{"RunningSpeed", true, 10, 1, 1},
                               {"HasPlanks", false, 1, 2, 1},
                               {"LastDropDelay", true, 0, 2, 2},
                               {"InJump", false, 0, 1, 0}};
    for (const Expect& e : expected) {
        if (e.isFloat)
            EXPECT_EQ(anim.getFloat(e.name), e.value) << e.name;
        else
            EXPECT_EQ(anim.getBool(e.name), e.value != 0) << e.name;
        EXPECT_EQ(anim.writeCount(e.name), e.writes) << e.name;
        EXPECT_EQ(anim.changeCount(e.name), e.changes) << e.name;
    }
    EXPECT_FALSE(anim.hasParameter("Speed"));
    EXPECT_EQ(anim.getFloat("Speed"), 0.f);
}

TEST_F(Animators, WrongKindIsIgnoredWithOneWarning) {
    anim.setFloat("RunningSpeed", 10);
    // The first write fixed the kind as float, so this call and the next are dropped, and they
    // share a single warning.
    anim.setBool("RunningSpeed", true);
    anim.setTrigger("RunningSpeed");
    EXPECT_EQ(anim.getFloat("RunningSpeed"), 10.f);
    EXPECT_FALSE(anim.getBool("RunningSpeed"));
    // ASSERT ends the test on a wrong count, because back() on an empty log would be undefined.
    ASSERT_EQ(warnings(), 1);
    EXPECT_THAT(log().captured().back().text, HasSubstr("'RunningSpeed' is a float"));
}

TEST_F(Animators, ControllerDeclaresDefaultsAndFlagsUndeclaredNamesOnce) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "runner";
    // The third value is the number default and the fourth the flag, which is why HasPlanks has a
    // 0 before its true.
    controller->parameters = {{"RunningSpeed", AnimatorParameterKind::Float, 2.5f},
                              {"HasPlanks", AnimatorParameterKind::Bool, 0, true},
                              {"idle", AnimatorParameterKind::Trigger}};
    controller->states = {{"Idle", "idle_clip"}, {"Run", "run_clip"}};
    controller->transitions = {{"Idle", "Run", {{"RunningSpeed", AnimatorConditionMode::Greater, 0.1f}}}};
    anim.setController(controller);

    EXPECT_EQ(anim.getFloat("RunningSpeed"), 2.5f);
    EXPECT_TRUE(anim.getBool("HasPlanks"));
    EXPECT_FALSE(anim.isTriggerSet("idle"));
    EXPECT_EQ(anim.writeCount("RunningSpeed"), 0) << "declaring is not writing";

    // A declared trigger raises no warning, so the one counted below comes from the misspelt name
    // alone.
    anim.setTrigger("idle");
    EXPECT_EQ(warnings(), 0);
    anim.setFloat("RuningSpeed", 10);  // misspelt
    anim.setFloat("RuningSpeed", 11);
    ASSERT_EQ(warnings(), 1);
    EXPECT_THAT(log().captured().back().text,
                HasSubstr("'RuningSpeed' is not declared by controller 'runner'"));
    // The warning also has to carry the name of the node that the fixture created.
    EXPECT_THAT(log().captured().back().text, HasSubstr("character"));
    EXPECT_EQ(anim.getFloat("RuningSpeed"), 11.f) << "still created, so reads agree with writes";
}

}  // namespace
}  // namespace bw::test
