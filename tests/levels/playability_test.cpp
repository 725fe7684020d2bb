// Every level is fair, alive and in its place on the curve. Over seeds 1–20
// the autoplay bot wins 30–80 % of the runs, the first five levels on the
// whole more often than the last five; a straight player (taps play, never
// steers) loses every level from the third on; and every computer runner of
// every run reaches the finish line. The suite plays the straight player on
// seeds 1–5 only (it never steers, so the seed changes little but the
// others' characters); level_playtest --table plays it on all twenty. The
// races run in level_playtest processes, six at a time. Under a sanitizer the
// races run many times slower and decide the same way, so there each level
// is played on seeds 1-2 only, for what a sanitizer is for: every race ends
// and no computer runner stalls; the release suite checks the curve.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bw::test {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = BRICKWAY_ASSET_DIR;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

fs::path playtest() {
    return fs::path(BRICKWAY_BINARY).parent_path() / "level_playtest";
}

// In play order: level2 before level10.
std::vector<std::string> levels() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kAssets.parent_path() / "tools" / "levels"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
}

struct Tally {
    int runs = 0, wins = 0, undecided = 0, aiFinished = 0, aiRuns = 0;
    int straightRuns = 0, straightWins = 0;
    std::string seeds, straightSeeds;
};

struct Job {
    std::string level, cmd;
    bool straight = false;
    FILE* pipe = nullptr;
    std::string output;
};

TEST(Playability, EveryLevelSitsOnTheCurveAndNoComputerRunnerStalls) {
    const std::vector<std::string> all = levels();
    ASSERT_GE(all.size(), 30u);
    std::deque<Job> pending;
    const std::string base = "'" + playtest().string() + "' --assets '" + kAssets.string() + "' --json ";
    for (const std::string& level : all) {
        if (kSanitized) {
            pending.push_back({level, base + "--no-straight --seeds 1-2 " + level, false, nullptr, ""});
            continue;
        }
        for (int first = 1; first <= 20; first += 10)
            pending.push_back({level,
                               base + "--no-straight --seeds " + std::to_string(first) + "-" +
                                   std::to_string(first + 9) + " " + level,
                               false, nullptr, ""});
        pending.push_back({level, base + "--straight-only --seeds 1-5 " + level, true, nullptr, ""});
    }
    std::map<std::string, Tally> tally;
    std::deque<Job> running;
    while (!pending.empty() || !running.empty()) {
        while (running.size() < 6 && !pending.empty()) {
            Job j = std::move(pending.front());
            pending.pop_front();
            j.pipe = popen(j.cmd.c_str(), "r");
            ASSERT_NE(j.pipe, nullptr) << j.cmd;
            running.push_back(std::move(j));
        }
        Job j = std::move(running.front());
        running.pop_front();
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, j.pipe)) j.output.append(buf, n);
        int raw = pclose(j.pipe);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << j.cmd << ": " << j.output;
        nlohmann::json r = nlohmann::json::parse(j.output, nullptr, false);
        ASSERT_FALSE(r.is_discarded()) << j.output;
        Tally& t = tally[j.level];
        if (j.straight) {
            t.straightRuns += r["runs"].get<int>();
            t.straightWins += r["straightWins"].get<int>();
            t.straightSeeds += r["straightSeeds"].get<std::string>();
            continue;
        }
        t.runs += r["runs"].get<int>();
        t.wins += r["wins"].get<int>();
        t.undecided += r["undecided"].get<int>();
        t.aiFinished += r["aiFinished"].get<int>();
        t.aiRuns += r["aiRuns"].get<int>();
        t.seeds += r["seeds"].get<std::string>();
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const Tally& t = tally[all[i]];
        SCOPED_TRACE(all[i] + " bot [" + t.seeds + "] straight [" + t.straightSeeds + "]");
        EXPECT_EQ(t.undecided, 0) << "a race that never ended";
        EXPECT_EQ(t.aiFinished, t.aiRuns) << "a computer runner stalled";
        if (kSanitized) continue;
        ASSERT_EQ(t.runs, 20);
        EXPECT_GE(t.wins, 6) << "the bot wins under 30 %";
        EXPECT_LE(t.wins, 16) << "the bot wins over 80 %";
        EXPECT_EQ(t.straightRuns, 5);
        if (i >= 2) {
            EXPECT_EQ(t.straightWins, 0) << "won without steering";
        }
    }
    if (kSanitized) return;
    int early = 0, late = 0;
    for (size_t i = 0; i < 5; ++i) early += tally[all[i]].wins, late += tally[all[all.size() - 1 - i]].wins;
    EXPECT_GT(early, late) << "the first levels are no easier than the last";
}

}  // namespace
}  // namespace bw::test
