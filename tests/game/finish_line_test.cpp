// The finish line decides the race by who crosses first (scene game_level,
// line at z = 18). Runners are put into the line one after another; each
// entry is a real trigger contact of the runner's sensing volume.
#include <vector>

#include "game/level_bed.h"

namespace bw::test {
namespace {

struct Race {
    const char* name;
    std::vector<const char*> entries;  // runners in the order they cross
    bool marker;
    int reached;          // "Reached!" lines
    bool playerFinished;  // endMethod was called
    bool playerLost;      // failMethod was called
    int computersStopped;
};

void PrintTo(const Race& r, std::ostream* os) {
    *os << r.name;
}

class FinishLine : public LevelBed, public ::testing::WithParamInterface<Race> {
protected:
    void SetUp() override { openLevel(); }
    float lane(const std::string& runner) {
        return runner == "Ai" ? -3.f : runner == "Player" ? -1.f : runner == "Ai_1" ? 1.f : 3.f;
    }
    void cross(const std::string& runner) {
        // Out first, so a second crossing is a new contact.
        place(runner, Vec3(lane(runner), 0.f, 15.f));
        frames(3);
        place(runner, onFinishLine(lane(runner)));
        frames(3);
    }
};

TEST_P(FinishLine, TheFirstRunnerAcrossDecidesWhatTheOthersGet) {
    const Race& r = GetParam();
    for (const char* runner : r.entries) cross(runner);
    frames(30);  // past the lose panel's delay

    EXPECT_EQ(at("Finish/Circle").activeSelf(), r.marker);
    EXPECT_EQ(log().count("Reached!"), r.reached);
    EXPECT_EQ(player().finishReached, r.playerFinished);
    EXPECT_EQ(playerAnim().triggerCount("idle"), r.playerLost ? 1 : 0);
    EXPECT_EQ(player().isStopped, r.playerLost);
    EXPECT_EQ(shown("LosePanel"), r.playerLost);
    int stopped = 0;
    for (const char* ai : {"Ai", "Ai_1", "Ai_2"}) {
        const bool removed = at(ai).getComponent<aiScript>() == nullptr;
        stopped += removed;
        if (removed) {
            EXPECT_EQ(anim(std::string(ai) + "/Character").triggerCount("idle"), 1) << ai;
        }
    }
    EXPECT_EQ(stopped, r.computersStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Game, FinishLine,
    ::testing::Values(Race{"PlayerFirst", {"Player"}, true, 1, true, false, 0},
                      Race{"ComputerFirstThenPlayer", {"Ai", "Player"}, false, 0, false, true, 1},
                      Race{"PlayerFirstThenComputer", {"Player", "Ai"}, true, 1, true, false, 1},
                      Race{"PlayerTwice", {"Player", "Player"}, true, 1, true, true, 0},
                      Race{"TwoComputers", {"Ai", "Ai_1"}, false, 0, false, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::test
