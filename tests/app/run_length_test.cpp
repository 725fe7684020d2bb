// The length of a windowed `--frames` / `--seconds` run when the window is hidden for part or all of
// it, and what the exit line counts as frames.
#include <gtest/gtest.h>

#include <optional>

#include "platform/app/start.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"

namespace bw::test {
namespace {

TEST(RunLength, TimeAwayCountsTowardsTheRunSoAHiddenWindowEndsIt) {
    struct Case {
        const char* name;
        std::optional<int64_t> limit;
        int64_t played;
        double away;  // seconds hidden
        bool over;
        int64_t left;  // of at most 8 a pass
    };
    const Case cases[] = {
        {"hidden the whole of a 2 s run", 120, 0, 2.0, true, 0},
        {"hidden for most of it", 120, 30, 1.5, true, 0},
        {"hidden for half", 120, 60, 0.5, false, 8},
        {"one tick to go after time away", 120, 89, 0.5, false, 1},
        {"never hidden", 120, 120, 0, true, 0},
        {"a run with no length", std::nullopt, 1'000'000, 1e6, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLength length(c.limit);
        length.away(c.away);
        EXPECT_EQ(length.over(c.played), c.over);
        EXPECT_EQ(length.left(c.played, 8), c.left);
    }
}

TEST(RunLength, TicksWhileAwayAreNoFramesOfTheRun) {
    EngineDef def;
    Engine engine(def);
    engine.log().setQuiet(true);
    engine.runTicks(double(Engine::kTick) * 3);
    const int64_t played = engine.frames();
    EXPECT_EQ(played, 3);
    engine.setPaused(true);
    for (int i = 0; i < 50; ++i) engine.runTicks(0);
    EXPECT_EQ(engine.frames(), played) << "the exit line would count the frames spent hidden";
    engine.setPaused(false);
    engine.runTicks(double(Engine::kTick));
    EXPECT_EQ(engine.frames(), played + 1);
}

}  // namespace
}  // namespace bw::test
