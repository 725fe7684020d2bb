// A real level played by the bot sends its events as an analytics kit would
// see them: the level's start, the start and play screens, one end with its
// outcome, step and balance, and the result screen, each once, in that order.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/events.h"
#include "screens/canvas_manager.h"

namespace bw::test {
namespace {

constexpr int kLevel3 = 4;  // build index: three platforms, won, fallen from and lost at the line

// Plays one race in a fresh engine and returns its events, with the coin balance handed back
// through `balance`. A race that never ends still returns, and the caller's count of ends then
// fails.
std::vector<GameEvent> playLevel(uint64_t seed, int64_t& balance) {
    EngineDef def;
    def.seed = seed;
    def.assetDir = BRICKWAY_ASSET_DIR;
    def.posesUnseen = true;
    Engine engine(def);
    engine.log().setQuiet(true);
    installGame(engine);
    auto sink = std::make_unique<RecordingEvents>();
    // Taken before the sink is moved into the engine: moving the pointer leaves the object where
    // it is, so the reference still reads the recorded events.
    RecordingEvents& events = *sink;
    engine.setEvents(std::move(sink));
    // Both calls give an error or nothing. The build list comes first because kLevel3 is an index
    // into it.
    EXPECT_FALSE(engine.scenes().loadBuildList());
    EXPECT_FALSE(engine.scenes().openNow(kLevel3));
    auto bot = std::make_unique<AutoplayBot>(engine, seed);
    // With the result buttons left alone, the trace stays with a single level and ends at its
    // result screen.
    bot->setPressResultButtons(false);
    engine.setInputSource(std::move(bot));
    // At most 5400 ticks. Only the newest event is looked at after each tick, so the loop stops
    // when a tick leaves the win or lose screen view last.
    for (int tick = 0; tick < 90 * 60; ++tick) {
        engine.advance(Engine::kTick);
        if (!events.events.empty() && events.events.back().name == "screen_view" &&
            (events.events.back().text("screen") == "win" || events.events.back().text("screen") == "lose"))
            break;
    }
    for (int tick = 0; tick < 60; ++tick) engine.advance(Engine::kTick);  // nothing more ends
    balance = keys::balance(engine.store());
    // Returned as a copy, since the engine that owns the sink is destroyed on return.
    return events.events;
}

TEST(LevelEvents, EveryOutcomeEndsTheLevelOnceWithItsScreen) {
    std::set<std::string> outcomes;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int64_t balance = 0;
        const std::vector<GameEvent> trace = playLevel(seed, balance);
        std::vector<std::string> screens;
        const GameEvent* start = nullptr;
        const GameEvent* end = nullptr;
        int ends = 0;
        // `start` and `end` point into `trace`, which stays unchanged for the rest of this seed's
        // checks.
        for (size_t i = 0; i < trace.size(); ++i) {
            const GameEvent& e = trace[i];
            if (e.name == "level_start") start = &e;
            if (e.name == "screen_view") screens.push_back(e.text("screen"));
            if (e.name != "level_end") continue;
            ++ends;
            end = &e;
            // Keeps trace[i + 1] in range should the end be the last event.
            ASSERT_LT(i + 1, trace.size());
            const GameEvent& next = trace[i + 1];
            EXPECT_EQ(next.name, "screen_view") << "the result screen follows the end at once";
            EXPECT_EQ(next.tick, e.tick);
            EXPECT_EQ(next.text("previous"), "play");
        }
        ASSERT_TRUE(start);
        EXPECT_EQ(start->tick, 1) << "sent as the scene starts";
        EXPECT_EQ(start->number("scene"), kLevel3);
        EXPECT_EQ(start->number("level"), keys::kLevelShowFallback);
        // The default of -1 makes a missing theme fail here.
        EXPECT_GE(start->number("theme", -1), 0);
        EXPECT_LT(start->number("theme"), keys::kThemeCount);
        ASSERT_EQ(ends, 1);
        const std::string outcome = end->text("outcome");
        outcomes.insert(outcome);
        // Both "fell" and "beaten" lead to the lose screen.
        const std::string result = outcome == "won" ? "win" : "lose";
        EXPECT_EQ(screens, (std::vector<std::string>{"start", "play", result}));
        EXPECT_EQ(end->number("coins"), balance) << "the balance the level left in the store";
        EXPECT_EQ(end->number("step") > 0, outcome == "won") << outcome;
        if (outcome == "won") {
            // The store starts empty, so a win on step 4 leaves exactly 4 * kCoinsPerStep.
            EXPECT_EQ(balance, canvasManager::kCoinsPerStep * end->number("step")) << "from no coins";
        }
    }
    // Comparing whole sets also catches an outcome outside these three.
    EXPECT_EQ(outcomes, (std::set<std::string>{"won", "fell", "beaten"})) << "twenty seeds meet every end";
}

}  // namespace
}  // namespace bw::test
