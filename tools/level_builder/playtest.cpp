// level_playtest: plays level scenes headless with the autoplay bot, one run
// per seed, and reports how often the bot wins and whether every computer
// runner reaches the finish line. Used to tune the level descriptions, and by
// the playability test (which reads the --json lines).
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "levels/game_assets.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "runners/ai_script.h"

namespace fs = std::filesystem;

namespace {

// Plays each requested level once per seed in a new engine, stepping a fixed frame time with a bot
// as the input source, and sums up the results. One play yields a Run, which main folds into
// per-level counts and a string with one letter per seed. Depending on the options, a seed is
// played by the steering bot, by the straight player or by both. For table rows the scene is
// opened once more, without stepping it, to measure its platforms. Each level ends in one printed
// record, as plain text, JSON or a table row.
constexpr float kFrame = 1.f / 60.f;
// Root node names of the computer runners; the position here is also the index into Run::aiDone.
const char* const kAi[3] = {"Ai", "Ai_1", "Ai_2"};

// Result of one race. Times are game seconds, and -1 means that the event has not happened.
struct Run {
    std::string outcome = "running";  // won, lost or running (undecided at the time limit)
    bool fell = false;                // lost by falling, not at the line
    double decidedAt = -1;            // game seconds
    double crossedAt = -1;            // the player crossed the finish line
    std::array<double, 3> aiDone{-1, -1, -1};
    float playerZ = 0;
};

// Searches the roots only, not their children, and returns the first match or null. The world
// keeps ownership of the node.
bw::Node* rootNamed(bw::Engine& engine, const char* name) {
    for (const auto& r : engine.world().roots())
        if (r->name() == name) return r.get();
    return nullptr;
}

// Runs one race from opening the scene to its end. The engine is local, so nothing carries over
// between calls, and the one seed feeds both the engine and the bot. If the scene cannot be opened
// the outcome is "error", which callers must check before counting the run.
Run play(const fs::path& assets, const std::string& level, uint64_t seed, double seconds, bool trace,
         bool straight) {
    bw::EngineDef def;
    def.seed = seed;
    def.assetDir = assets;
    bw::Engine engine(def);
    engine.log().setQuiet(true);
    bw::registerGameTypes(engine.types());
    bw::registerGameAssets(engine.assets());
    auto bot = std::make_unique<bw::AutoplayBot>(engine, seed);
    bot->setPressResultButtons(false);  // watch the race to its end instead
    bot->setStraight(straight);
    engine.setInputSource(std::move(bot));
    Run run;
    if (auto e = engine.scenes().openFile(assets / "scenes" / (level + ".json"), 2)) {
        std::fprintf(stderr, "level_playtest: %s\n", e->message().c_str());
        run.outcome = "error";
        return run;
    }
    // The cast drops the fraction. As a float, kFrame is slightly more than 1/60, so the default
    // 150 seconds give 8999 frames.
    const int64_t limit = int64_t(seconds / kFrame);
    // A computer runner is through once the finish line has removed its
    // runner component (the reference dies), or it has walked its whole path.
    std::array<bw::Ref<bw::aiScript>, 3> ai;
    // The references are looked up once, before the first frame, because the component may be gone
    // later. A runner the scene lacks leaves its reference empty, which the loop below takes as
    // done.
    for (int i = 0; i < 3; ++i)
        if (bw::Node* n = rootNamed(engine, kAi[i])) ai[size_t(i)] = n->getComponent<bw::aiScript>();
    bw::Node* end = rootNamed(engine, "End");
    bw::Ref<bw::Node> player = rootNamed(engine, "Player");
    // Without an End node the line lies at 1e9, out of reach, so crossedAt stays -1.
    const float finishZ = end ? end->worldPosition().z : 1e9f;
    for (int64_t f = 0; f < limit; ++f) {
        // The frame is stepped first, so every check below sees the state after it and shares the
        // same time t.
        engine.frame(kFrame);
        const double t = engine.time().time();
        // Only the first decision is kept; later frames cannot change the outcome or its time.
        if (run.decidedAt < 0) {
            std::string o = bw::currentOutcome(engine);
            if (o != "running") {
                run.outcome = o;
                run.decidedAt = t;
                // A lost race counts as a fall when the player's node is inactive in the frame of
                // the decision. A player still active then has lost at the line.
                run.fell = o == "lost" && player && !player->activeSelf();
            }
        }
        bool all = true;
        for (int i = 0; i < 3; ++i) {
            const bw::Ref<bw::aiScript>& a = ai[size_t(i)];
            // Set once per runner, at the first frame in which its component is gone or its
            // waypoints are used up.
            if (run.aiDone[size_t(i)] < 0 && (!a || a->waypoints.empty())) run.aiDone[size_t(i)] = t;
            all = all && run.aiDone[size_t(i)] >= 0;
        }
        // Once the player is inactive or gone, playerZ keeps its last value, so the crossing test
        // still has a position to compare.
        if (player && player->activeSelf()) run.playerZ = player->worldPosition().z;
        if (run.crossedAt < 0 && run.playerZ > finishZ) run.crossedAt = t;
        // Every 60th frame is one line per game second; the number after "s" is the child count of
        // the runner's Stack node.
        if (trace && f % 60 == 0) {
            std::string line = fmt::format("t={:5.1f}", t);
            for (const char* name : {"Player", "Ai", "Ai_1", "Ai_2"}) {
                bw::Node* n = rootNamed(engine, name);
                if (!n) continue;
                bw::Node* stack = n->findChild("Stack");
                bw::Vec3 q = n->worldPosition();
                line += fmt::format("  {} ({:5.1f},{:5.2f},{:6.1f}) s{}", name, q.x, q.y, q.z,
                                    stack ? stack->childCount() : 0);
            }
            std::puts(line.c_str());
        }
        // Stops only when the race is decided and all three computer runners are through. A race
        // decided early therefore plays on to collect the remaining aiDone times, up to the frame
        // limit.
        if (run.decidedAt >= 0 && all) break;
    }
    return run;
}

// What a table row says of a level's shape: its platforms and the gaps
// between them, and its brick spawners, read from the scene as it opens.
struct Shape {
    int platforms = 0, spawners = 0;
    double minGap = 0, maxGap = 0;
};

// Opens the scene in an engine of its own and steps no frame, so positions are those stored in the
// level. A scene that does not open gives a Shape of zeros.
Shape shapeOf(const fs::path& assets, const std::string& level) {
    bw::EngineDef def;
    def.assetDir = assets;
    bw::Engine engine(def);
    engine.log().setQuiet(true);
    bw::registerGameTypes(engine.types());
    bw::registerGameAssets(engine.assets());
    Shape shape;
    if (engine.scenes().openFile(assets / "scenes" / (level + ".json"), 2)) return shape;
    std::vector<std::pair<double, double>> spans;
    for (const auto& r : engine.world().roots()) {
        if (r->name().rfind("Platform_", 0) == 0) {
            // The position is the platform's centre and the z scale its length: centre 15 with
            // scale 30 spans 0 to 30.
            const double z = r->worldPosition().z, half = r->lossyScale().z / 2;
            spans.emplace_back(z - half, z + half);
        }
        if (r->name().rfind("Field_", 0) == 0) shape.spawners += r->childCount();
    }
    // Sorting by near edge makes neighbours on the track adjacent, whatever order the roots come
    // in; the gap loop depends on it.
    std::sort(spans.begin(), spans.end());
    shape.platforms = int(spans.size());
    shape.minGap = 1e9;
    for (size_t i = 1; i < spans.size(); ++i) {
        // Far edge to next near edge: spans 0 to 30 and 36 to 60 leave a gap of 6.
        const double g = spans[i].first - spans[i - 1].second;
        shape.minGap = std::min(shape.minGap, g);
        shape.maxGap = std::max(shape.maxGap, g);
    }
    // With fewer than two platforms no gap was measured, so the 1e9 starting value must not reach
    // the table.
    if (spans.size() < 2) shape.minGap = 0;
    return shape;
}

// Position of the level in the "scenes" list of build.json. Gives -1 if the file is missing or not
// valid JSON, has no such list, or does not name the level.
int buildIndex(const fs::path& assets, const std::string& level) {
    std::ifstream in(assets / "build.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("scenes")) return -1;
    for (size_t i = 0; i < j["scenes"].size(); ++i)
        if (j["scenes"][i] == level) return int(i);
    return -1;
}

// Seeds to play, both ends included.
struct Range {
    uint64_t first = 1, last = 20;
};

// Accepts "7" as 7 to 7 and "3-9" as 3 to 9. Text without a leading number on either side makes
// stoull throw, which ends in false, as does a reversed range such as "9-3". On failure r may
// already be changed, so the caller must not go on to use it.
bool parseRange(const std::string& s, Range& r) {
    size_t dash = s.find('-');
    try {
        r.first = std::stoull(s.substr(0, dash));
        r.last = dash == std::string::npos ? r.first : std::stoull(s.substr(dash + 1));
    } catch (...) {
        return false;
    }
    return r.first <= r.last;
}

const char* kUsage =
    "usage: level_playtest [--assets DIR] [--seeds A-B] [--seconds S] [--json | --table]\n"
    "                      [--no-straight | --straight-only] [--trace] LEVEL...\n"
    "  plays assets/scenes/LEVEL.json once per seed (default 1-20, at most S = 150 game seconds each)\n"
    "  with the autoplay bot and with a straight player (taps play, never steers), and prints the\n"
    "  bot's wins, the straight player's wins and how many computer runners reached the finish line;\n"
    "  --table prints one row of the table in docs/LEVELS.md per level.\n";

}  // namespace

int main(int argc, char** argv) {
    fs::path assets = BRICKWAY_ASSET_DIR;
    // The environment variable replaces the built-in directory, and --assets, read later, replaces
    // both.
    if (const char* env = std::getenv("BRICKWAY_ASSETS")) assets = env;
    Range seeds;
    double seconds = 150;
    bool json = false, trace = false, noStraight = false, straightOnly = false, table = false;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last fails its test and drops to the final
        // branch, which exits with 2. A malformed --seeds range takes the same way.
        bool more = i + 1 < argc;
        if (a == "--assets" && more)
            assets = argv[++i];
        else if (a == "--seeds" && more && parseRange(argv[i + 1], seeds))
            ++i;
        else if (a == "--seconds" && more)
            seconds = std::atof(argv[++i]);
        else if (a == "--json")
            json = true;
        else if (a == "--trace")
            trace = true;
        else if (a == "--no-straight")
            noStraight = true;
        else if (a == "--straight-only")
            straightOnly = true;
        else if (a == "--table")
            table = true;
        else if (a == "--help")
            return std::fputs(kUsage, stdout), 0;
        else if (!a.empty() && a[0] != '-')
            levels.push_back(a);
        else
            return std::fprintf(stderr, "level_playtest: bad argument %s\n%s", a.c_str(), kUsage), 2;
    }
    if (levels.empty()) return std::fputs(kUsage, stderr), 2;
    int errors = 0;
    for (const std::string& level : levels) {
        int wins = 0, fell = 0, atLine = 0, undecided = 0, aiFinished = 0, runs = 0, straightWins = 0;
        std::string straightSeeds;
        double aiWorst = 0, winTime = 0, aiFirst = 0;
        std::string perSeed;
        const auto started = std::chrono::steady_clock::now();
        for (uint64_t s = seeds.first; s <= seeds.last; ++s) {
            // Here the bot does not play at all, so its counts stay 0 and its seed string empty
            // while runs still grows.
            if (straightOnly) {
                Run st = play(assets, level, s, seconds, false, true);
                if (st.outcome == "error") {
                    ++errors;
                    break;
                }
                ++runs;
                if (st.outcome == "won") ++straightWins;
                // One letter per seed, in seed order: W won, ? undecided, f fell, l lost at the
                // line.
                straightSeeds += st.outcome == "won"       ? 'W'
                                 : st.outcome == "running" ? '?'
                                 : st.fell                 ? 'f'
                                                           : 'l';
                continue;
            }
            Run r = play(assets, level, s, seconds, trace, false);
            // A scene that fails to open would fail for every seed, so the level's remaining seeds
            // are skipped. The record is still printed, and the next level follows.
            if (r.outcome == "error") {
                ++errors;
                break;
            }
            if (!noStraight) {
                // The straight player's race is decided at the line or in the
                // water; its computer runners are the bot's runs' business.
                Run st = play(assets, level, s, seconds, false, true);
                if (st.outcome == "won") ++straightWins;
                straightSeeds += st.outcome == "won"       ? 'W'
                                 : st.outcome == "running" ? '?'
                                 : st.fell                 ? 'f'
                                                           : 'l';
            }
            ++runs;
            // winTime adds up crossing times of won races only, which is why it is later divided
            // by wins and not by runs.
            if (r.outcome == "won")
                ++wins, winTime += r.crossedAt;
            else if (r.outcome == "lost")
                ++(r.fell ? fell : atLine);
            else
                ++undecided;
            // Fastest computer runner of this race, with 1e9 standing for none. Times of 41, 38
            // and -1 add 2 to aiFinished, give 38 as first and raise aiWorst to at least 41.
            double first = 1e9;
            for (double t : r.aiDone)
                if (t >= 0) ++aiFinished, aiWorst = std::max(aiWorst, t), first = std::min(first, t);
            aiFirst += first < 1e9 ? first : 0;
            perSeed += r.outcome == "won" ? 'W' : r.outcome == "running" ? '?' : r.fell ? 'f' : 'l';
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (table) {
            const Shape sh = shapeOf(assets, level);
            // Equal gaps print as one number, such as 6; otherwise as a range, such as 5–7.5.
            const std::string gaps = sh.minGap == sh.maxGap ? fmt::format("{:g}", sh.minGap)
                                                            : fmt::format("{:g}–{:g}", sh.minGap, sh.maxGap);
            // The formatted straight result is a temporary that lives until the end of this whole
            // call, so its c_str() stays valid for printf. When --table and --json are both given,
            // the table wins.
            std::printf("| %s | %d | %d, %s | %d | %d/%d | %d | %d | %s | %d/%d |\n", level.c_str(),
                        buildIndex(assets, level), sh.platforms, gaps.c_str(), sh.spawners, wins, runs, fell,
                        atLine, noStraight ? "–" : fmt::format("{}/{}", straightWins, runs).c_str(),
                        aiFinished, 3 * runs);
        } else if (json) {
            std::printf(
                "{\"level\": \"%s\", \"runs\": %d, \"wins\": %d, \"fell\": %d, \"lostAtLine\": %d, "
                "\"undecided\": %d, \"aiFinished\": %d, \"aiRuns\": %d, \"seeds\": \"%s\", "
                "\"straightWins\": %d, \"straightSeeds\": \"%s\"}\n",
                level.c_str(), runs, wins, fell, atLine, undecided, aiFinished, 3 * runs, perSeed.c_str(),
                straightWins, straightSeeds.c_str());
        } else {
            // The averages are guarded against division by zero, which occurs when no seed could
            // be played or none was won.
            std::printf(
                "%-8s wins %2d/%d (fell %d, late %d, undecided %d)  ai at finish %d/%d (first at %.1f s "
                "on average, last at %.1f s)  player over the line at %.1f s in wins  [%s]  straight wins %d "
                "[%s]  %.1f s wall\n",
                level.c_str(), wins, runs, fell, atLine, undecided, aiFinished, 3 * runs,
                runs ? aiFirst / runs : 0.0, aiWorst, wins ? winTime / wins : 0.0, perSeed.c_str(),
                straightWins, straightSeeds.c_str(), wall);
        }
        // Flushes after each level, so a reader on a pipe sees results as they come.
        std::fflush(stdout);
    }
    // Only a scene that could not be opened makes the exit code 1; lost or undecided races do not.
    return errors ? 1 : 0;
}
