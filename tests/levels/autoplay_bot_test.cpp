// The autoplay bot plays a real level through pointer input alone: it starts
// the race with the play button, runs and collects, and on a result screen
// presses the button that moves on. The same seed plays the same race;
// another seed plays another.
#include "levels/autoplay_bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/game.h"
#include "levels/game_assets.h"
#include "levels/game_manager.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "screens/canvas_manager.h"

namespace bw::test {
namespace {

const std::filesystem::path kAssets = BRICKWAY_ASSET_DIR;

/// A headless engine on the game's own assets with the bot as its input.
struct BotRun {
    explicit BotRun(uint64_t seed, const char* level = "level1", bool posesUnseen = false) {
        EngineDef def;
        def.seed = seed;
        def.posesUnseen = posesUnseen;
        def.assetDir = kAssets;
        engine = std::make_unique<Engine>(def);
        engine->log().capture(true);
        engine->log().setQuiet(true);
        // The test reads the game's single instances through this engine.
        scope = std::make_unique<ContextScope>(engine->context());
        registerGameTypes(engine->types());
        registerGameAssets(engine->assets());
        auto b = std::make_unique<AutoplayBot>(*engine, seed);
        bot = b.get();
        engine->setInputSource(std::move(b));
        engine->scenes().setBuildList({"level1", "level1", "level1", "level2", "level3"});
        auto e = engine->scenes().openFile(kAssets / "scenes" / (std::string(level) + ".json"), 2);
        EXPECT_FALSE(e) << e->message();
    }
    Node* root(const char* name) {
        for (const auto& r : engine->world().roots())
            if (r->name() == name) return r.get();
        return nullptr;
    }
    /// Runs frames until `done` holds or `seconds` of game time pass; true if it held.
    template <class F>
    bool until(F done, double seconds) {
        const double end = engine->time().time() + seconds;
        while (engine->time().time() < end) {
            engine->frame(1.f / 60.f);
            if (done()) return true;
        }
        return false;
    }
    /// The player's path: its position every half second for `seconds`.
    std::vector<Vec3> track(double seconds) {
        std::vector<Vec3> out;
        for (int f = 0; f < int(seconds * 60); ++f) {
            engine->frame(1.f / 60.f);
            if (f % 30 == 0) out.push_back(root("Player")->worldPosition());
        }
        return out;
    }
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ContextScope> scope;  // ends before the engine
    AutoplayBot* bot = nullptr;
};

TEST(AutoplayBot, StartsTheRaceWithThePlayButtonAndRunsCollecting) {
    BotRun run(7);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_TRUE(run.until([] { return GameManager::Instance->startGame; }, 4.0)) << "never pressed play";
    EXPECT_EQ(run.engine->log().count("hide banner Top"), 1) << "play pressed once, through its button";
    Node* player = run.root("Player");
    const float startZ = player->worldPosition().z;
    EXPECT_TRUE(run.until([&] { return player->findChild("Stack")->childCount() >= 4; }, 4.0))
        << "ran past the bricks";
    EXPECT_GT(player->worldPosition().z, startZ + 3.f);
}

struct Result {
    const char* name;
    void (canvasManager::*show)();
    int nextIndex;  // the build index the pressed button opens
};

void PrintTo(const Result& r, std::ostream* os) {
    *os << r.name;
}

class AutoplayBotResults : public ::testing::TestWithParam<Result> {};

TEST_P(AutoplayBotResults, PressesTheResultScreensButtonAndPlaysTheNextScene) {
    BotRun run(3);
    ASSERT_TRUE(run.until([] { return GameManager::Instance->startGame; }, 4.0));
    run.until([] { return false; }, 1.0);
    Node* before = run.root("Player");
    (canvasManager::Instance.get()->*GetParam().show)();
    EXPECT_TRUE(run.until([&] { return run.root("Player") != before; }, 5.0)) << "no button pressed";
    EXPECT_EQ(run.engine->scenes().activeIndex(), GetParam().nextIndex);
    // The new scene is played too: the bot presses play there as well.
    EXPECT_TRUE(run.until([] { return GameManager::Instance && GameManager::Instance->startGame; }, 4.0));
}

INSTANTIATE_TEST_SUITE_P(Screens, AutoplayBotResults,
                         ::testing::Values(Result{"Lost", &canvasManager::FailMethod, 2},
                                           Result{"Won", &canvasManager::WinMethod, 3}));

TEST(AutoplayBot, TheSameSeedPlaysTheSameRaceAndAnotherSeedAnother) {
    std::vector<Vec3> a = BotRun(11).track(6.0);
    std::vector<Vec3> b = BotRun(11).track(6.0);
    std::vector<Vec3> c = BotRun(12).track(6.0);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "sample " << i;
    bool differs = false;
    for (size_t i = 0; i < a.size() && i < c.size(); ++i)
        differs = differs || glm::distance(a[i], c[i]) > 0.5f;
    EXPECT_TRUE(differs) << "two seeds played alike";
}

Node* findNamed(Node& n, const std::string& name) {
    if (n.name() == name) return &n;
    for (int i = 0; i < n.childCount(); ++i)
        if (Node* f = findNamed(*n.child(i), name)) return f;
    return nullptr;
}

// A headless run leaves the skeletons, which only drawing reads, unposed; the
// race itself must not notice, finish and result screen included.
TEST(AutoplayBot, ARunThatPosesNoSkeletonPlaysTheSameRace) {
    struct Race {
        std::vector<Vec3> path;
        std::string outcome;
        Quat spine{1, 0, 0, 0};
    };
    auto play = [](bool posesUnseen) {
        BotRun run(3, "level1", posesUnseen);
        Race r;
        for (int f = 0; f < 60 * 60 && currentOutcome(*run.engine) == "running"; ++f) {
            run.engine->frame(1.f / 60.f);
            if (f % 30 != 0) continue;
            for (const char* name : {"Player", "Ai", "Ai_1", "Ai_2"})
                if (Node* n = run.root(name)) r.path.push_back(n->worldPosition());
            if (f == 300)
                if (Node* spine = findNamed(*run.root("Player"), "Spine")) r.spine = spine->localRotation();
        }
        r.outcome = currentOutcome(*run.engine);
        return r;
    };
    const Race posed = play(false);
    const Race unposed = play(true);
    EXPECT_NE(posed.spine, unposed.spine)
        << "the skeleton was posed either way: the comparison would prove little";
    EXPECT_NE(posed.outcome, "running");
    EXPECT_EQ(posed.outcome, unposed.outcome);
    ASSERT_EQ(posed.path.size(), unposed.path.size());
    for (size_t i = 0; i < posed.path.size(); ++i)
        EXPECT_EQ(posed.path[i], unposed.path[i]) << "sample " << i;
}

TEST(AutoplayBot, TemperIsDrawnFromTheSeed) {
    std::vector<float> margins, reactions;
    for (uint64_t s = 1; s <= 20; ++s) {
        BotTemper t = botTemperFor(s), again = botTemperFor(s);
        EXPECT_EQ(t.margin, again.margin);
        EXPECT_EQ(t.reaction, again.reaction);
        margins.push_back(t.margin);
        reactions.push_back(t.reaction);
    }
    auto spread = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v.back() - v.front();
    };
    EXPECT_GT(spread(margins), 0.3f) << "greed hardly varies";
    EXPECT_GT(spread(reactions), 0.1f) << "reaction time hardly varies";
}

}  // namespace
}  // namespace bw::test
