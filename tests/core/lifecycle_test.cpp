// The frame order and lifetimes: creation before start, start before the first
// frame, fixed steps, updates, then delayed calls and routines; removal at the
// end of the frame; scene replacement ending everything of the old scene.
#include <gmock/gmock.h>

#include "support/fixture.h"
#include "support/recorder.h"

namespace bw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives small scenes frame by frame and compares what the Recorder components wrote with the
// order the engine must keep. A test opens a scene, usually drops the lines written so far with
// take(), runs frames of 1/60 s and checks the lines they added. The journal outlives a single
// test, so the constructor empties it, and the component types are registered there because
// opening a scene needs them. Where a test follows something beyond its death, it holds a Ref,
// whose alive() can still be asked afterwards.
class Lifecycle : public EngineFixture {
protected:
    Lifecycle() {
        registerTestTypes(engine->types());
        Recorder::journal().clear();
    }
    /// The journal since the last call.
    std::vector<std::string> take() { return std::exchange(Recorder::journal(), {}); }
    // The node must be active and hold a Recorder: find passes over inactive nodes, and neither
    // result is checked here.
    Recorder& recorder(const char* node) { return *world().find(node)->getComponent<Recorder>(); }
};

TEST_F(Lifecycle, AllAwakeBeforeAnyStartThenFrameOrder) {
    open("lifecycle");
    // Opening creates everything; the inactive node's component is not woken.
    EXPECT_THAT(take(), ElementsAre("a:awake", "b:awake"));

    frames(1);  // 1/60 s: no physics step is due yet
    EXPECT_THAT(take(), ElementsAre("a:start", "b:start", "a:update", "b:update"));

    // With no delay the call still waits for the next frame, where it runs after the updates.
    recorder("A").invoke("Ping", 0);
    frames(1);  // the accumulator now holds one 0.02 s step
    EXPECT_THAT(take(), ElementsAre("a:fixed", "b:fixed", "a:update", "b:update", "a:ping"));
}

TEST_F(Lifecycle, TriggerEntersComeAfterTheStepAndBeforeUpdates) {
    open("trigger_order");
    take();
    // The ball falls onto the gate; find the frame in which the enter lands.
    std::vector<std::string> frame;
    // Stepping one frame at a time keeps the journal of the landing frame apart from the rest. The
    // limit of 120 frames gives the ball two seconds to fall.
    for (int i = 0; i < 120 && frame.empty(); ++i) {
        engine->frame(1.f / 60.f);
        auto j = take();
        if (std::find(j.begin(), j.end(), "gate:enter Ball") != j.end()) frame = j;
    }
    ASSERT_FALSE(frame.empty()) << "the ball never entered the gate";
    // The position of a line's first occurrence in the frame, so a smaller number means it
    // happened earlier.
    auto at = [&](const std::string& s) { return std::find(frame.begin(), frame.end(), s) - frame.begin(); };
    EXPECT_LT(at("gate:fixed"), at("gate:enter Ball"));
    EXPECT_LT(at("ball:fixed"), at("ball:enter Gate"));
    EXPECT_LT(at("gate:enter Ball"), at("gate:update"));
    EXPECT_LT(at("ball:enter Gate"), at("gate:update"));
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "gate:enter Ball"), 1);
    // Staying inside reports nothing more.
    frames(30);
    auto later = take();
    EXPECT_EQ(std::count(later.begin(), later.end(), "gate:enter Ball"), 0);
}

TEST_F(Lifecycle, InactiveNodeGetsNothingUntilActivated) {
    open("lifecycle");
    frames(3);
    take();
    Node* c = nullptr;
    // C is inactive, so find would not return it; visit reaches inactive nodes too.
    world().visit([&](Node& n) {
        if (n.name() == "C") c = &n;
        return c == nullptr;
    });
    ASSERT_NE(c, nullptr);
    // Waking happens inside setActive, before any frame runs, while start waits for the next
    // frame.
    c->setActive(true);
    EXPECT_THAT(take(), ElementsAre("c:awake"));
    frames(1);
    // Three frames left 0.05 - 2 * 0.02 = 0.01 s in the accumulator. The fourth brings it to about
    // 0.027 s, so exactly one fixed step runs, and C's start comes before it.
    EXPECT_THAT(take(),
                ElementsAre("c:start", "a:fixed", "b:fixed", "c:fixed", "a:update", "b:update", "c:update"));
}

TEST_F(Lifecycle, RemovedComponentGetsNoCallsAfterItsFrame) {
    open("lifecycle");
    frames(1);
    take();
    Ref<Recorder> b = &recorder("B");
    b->destroySelf();
    EXPECT_TRUE(b.alive());  // removal waits for the end of the frame
    // The component still gets its fixed step and update in this frame; its destroy line comes
    // last.
    frames(1);
    EXPECT_THAT(take(), ElementsAre("a:fixed", "b:fixed", "a:update", "b:update", "b:destroy"));
    EXPECT_FALSE(b.alive());
    frames(2);
    // rfind with position 0 matches only at the beginning of the line, so this asks whether the
    // line is one of B's.
    for (const std::string& line : take()) EXPECT_EQ(line.rfind("b:", 0), std::string::npos) << line;
}

TEST_F(Lifecycle, DestroyedNodeTakesItsSubtree) {
    open("refs");
    Ref<Node> deep = world().find("Deep");
    Ref<Node> leaf = world().find("Leaf");
    world().destroy(*deep);
    // destroy only marks the tree. Nodes below the marked one also live until the frame ends.
    EXPECT_TRUE(leaf.alive());
    frames(1);
    EXPECT_FALSE(deep.alive());
    EXPECT_FALSE(leaf.alive());
    EXPECT_EQ(world().find("Leaf"), nullptr);
}

TEST_F(Lifecycle, RoutineResumesInFirstFrameAtOrAfterItsWait) {
    open("lifecycle");
    frames(10);  // game time 10/60 s
    take();
    recorder("A").StartWait();  // waits 2 s: due at 130/60 s
    EXPECT_THAT(take(), ElementsAre("a:wait begins"));
    // Stops one frame short of the due time, so a routine that resumes early is caught.
    for (int f = 11; f <= 129; ++f) engine->frame(1.f / 60.f);
    for (const std::string& line : take()) EXPECT_NE(line, "a:wait ends");
    frames(1);
    auto last = take();
    EXPECT_EQ(std::count(last.begin(), last.end(), "a:wait ends"), 1);
    EXPECT_EQ(last.back(), "a:wait ends");  // after the updates of its frame
    EXPECT_EQ(world().scheduler().liveRoutines(), 0);
}

TEST_F(Lifecycle, DelayedCallRunsOnce) {
    open("lifecycle");
    frames(1);
    take();
    recorder("A").invoke("Ping", 0.1f);
    // Five frames fall short of the 0.1 s delay. The 30 after them pass it by far, so a call that
    // repeated would be counted more than once.
    frames(5);  // 0.083 s
    EXPECT_THAT(take(), ::testing::Not(::testing::Contains("a:ping")));
    frames(30);
    auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:ping"), 1);
}

TEST_F(Lifecycle, SceneReplacementEndsRoutinesCallsAndReferences) {
    open("lifecycle");
    frames(1);
    Ref<Recorder> a = &recorder("A");
    a->StartWait();
    a->invoke("Ping", 1);
    take();
    open("keeper");
    EXPECT_THAT(take(), ::testing::Contains("a:destroy"));
    EXPECT_FALSE(a.alive());
    EXPECT_EQ(world().scheduler().liveRoutines(), 0);
    EXPECT_EQ(world().scheduler().pendingCalls(), 0);
    // 200 frames are about 3.3 s, longer than both the 2 s wait and the 1 s call, so anything left
    // over from the old scene would have shown itself.
    frames(200);
    for (const std::string& line : take()) EXPECT_NE(line.rfind("a:", 0), 0u) << line;
}

TEST_F(Lifecycle, KeptNodeSurvivesLoadsWithItsComponents) {
    open("keeper");
    Ref<Node> keeper = world().find("Keeper");
    Ref<Recorder> kept = keeper->getComponent<Recorder>();
    Ref<Node> plain = world().find("Plain");
    frames(2);
    open("lifecycle");
    EXPECT_TRUE(kept.alive());
    EXPECT_FALSE(plain.alive());
    // The same object must be found, not a new node of the same name.
    EXPECT_EQ(world().find("Keeper"), keeper.get());
    take();
    frames(1);
    EXPECT_THAT(take(), ::testing::Contains("keeper:update"));
}

TEST_F(Lifecycle, DeadReferenceIsEmptyNotDangling) {
    open("lifecycle");
    Ref<Node> a = world().find("A");
    world().destroy(*a);
    frames(1);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_FALSE(a);
    static bool failed;
    failed = false;
    // The handler throws so that control leaves the access to the dead node and the test can catch
    // it. The flag is static because a lambda without captures can still write to it, and it is
    // reset above since a static is initialised only once.
    FailHandler old = setFailHandler([](std::string_view) {
        failed = true;
        throw std::runtime_error("dead");
    });
    EXPECT_THROW((void)a->name(), std::runtime_error);
    // Put back so that later tests in this process do not run with the throwing handler.
    setFailHandler(old);
    EXPECT_TRUE(failed);
}

TEST_F(Lifecycle, DeferredLoadByBuildIndexHappensNextFrame) {
    engine->scenes().setBuildList({"lifecycle", "keeper"});
    // openNow returns an error that tests false on success. Index 0 is "lifecycle" and index 1 is
    // "keeper".
    ASSERT_FALSE(engine->scenes().openNow(0));
    frames(1);
    engine->scenes().requestLoad(1);
    EXPECT_NE(world().find("A"), nullptr);  // still the old scene this frame
    frames(1);
    EXPECT_EQ(world().find("A"), nullptr);
    EXPECT_NE(world().find("Keeper"), nullptr);
    EXPECT_EQ(engine->scenes().activeIndex(), 1);
}

}  // namespace
}  // namespace bw::test
