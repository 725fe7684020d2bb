// Every level is fair and alive: over seeds 1–20 the autoplay bot wins it at
// least once and loses it at least once, and every computer runner of every
// run reaches the finish line. The races run in level_playtest processes side
// by side (seeds 1–5, 6–10, … of every level at once), so the sweep takes as
// long as its slowest quarter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bw::test {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = BRICKWAY_ASSET_DIR;

fs::path playtest() {
    return fs::path(BRICKWAY_BINARY).parent_path() / "level_playtest";
}

std::vector<std::string> levels() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kAssets.parent_path() / "tools" / "levels"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Tally {
    int runs = 0, wins = 0, undecided = 0, aiFinished = 0, aiRuns = 0;
    std::string seeds;
};

TEST(Playability, EveryLevelIsWonAndLostOverTwentySeedsAndNoComputerRunnerStalls) {
    struct Job {
        FILE* pipe;
        std::string level, output;
    };
    std::vector<Job> jobs;
    for (const std::string& level : levels())
        for (int first = 1; first <= 20; first += 5) {
            std::string cmd = "'" + playtest().string() + "' --assets '" + kAssets.string() +
                              "' --json --seeds " + std::to_string(first) + "-" + std::to_string(first + 4) +
                              " " + level;
            FILE* p = popen(cmd.c_str(), "r");
            ASSERT_NE(p, nullptr) << cmd;
            jobs.push_back({p, level, ""});
        }
    std::map<std::string, Tally> tally;
    for (Job& j : jobs) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, j.pipe)) j.output.append(buf, n);
        int raw = pclose(j.pipe);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << j.level << ": " << j.output;
        nlohmann::json r = nlohmann::json::parse(j.output, nullptr, false);
        ASSERT_FALSE(r.is_discarded()) << j.output;
        Tally& t = tally[j.level];
        t.runs += r["runs"].get<int>();
        t.wins += r["wins"].get<int>();
        t.undecided += r["undecided"].get<int>();
        t.aiFinished += r["aiFinished"].get<int>();
        t.aiRuns += r["aiRuns"].get<int>();
        t.seeds += r["seeds"].get<std::string>();
    }
    ASSERT_GE(tally.size(), 3u);
    for (const auto& [level, t] : tally) {
        SCOPED_TRACE(level + " [" + t.seeds + "]");
        EXPECT_EQ(t.runs, 20);
        EXPECT_GE(t.wins, 1) << "nobody can win it";
        EXPECT_LE(t.wins, t.runs - 1) << "nobody can lose it";
        EXPECT_EQ(t.undecided, 0) << "a race that never ended";
        EXPECT_EQ(t.aiFinished, t.aiRuns) << "a computer runner stalled";
    }
}

}  // namespace
}  // namespace bw::test
