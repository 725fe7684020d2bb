// The level scenes are the level builder's output: rebuilding them from their
// descriptions gives the committed files byte for byte, and a description
// that cannot make a fair level is refused with a reason.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kAssets = BRICKWAY_ASSET_DIR;
// parent_path() strips just the last component, so BRICKWAY_ASSET_DIR must carry no trailing
// slash: "x/assets" leads to "x/tools/levels", while "x/assets/" would lead to
// "x/assets/tools/levels".
const fs::path kDescriptions = kAssets.parent_path() / "tools" / "levels";

fs::path builder() {
    return fs::path(BRICKWAY_BINARY).parent_path() / "level_builder";
}

struct Result {
    // Stays -1 when the command could not be started or did not exit normally, so it matches
    // neither the 0 nor the 1 the tests expect.
    int status = -1;
    std::string output;
};

// Runs the builder through the shell and collects its exit status and text. Each path is wrapped
// in single quotes so that spaces survive, which means no path may hold a single quote itself.
Result runBuilder(const fs::path& out, const std::vector<fs::path>& inputs) {
    std::string cmd = "'" + builder().string() + "' --out '" + out.string() + "'";
    for (const fs::path& in : inputs) cmd += " '" + in.string() + "'";
    Result r;
    // Standard error is folded into the pipe, so a refusal's reason reaches `output` whichever
    // stream the builder writes it to.
    FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    // Drained to end of file before pclose(): closing the read end while the builder still writes
    // would hit it with SIGPIPE and spoil the status.
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
    int raw = pclose(pipe);
    // pclose() gives a wait status, not an exit code; WEXITSTATUS means something only after a
    // normal exit.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an empty
// string, so callers check for existence first where that matters.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Directory order is unspecified; sorting hands the builder its inputs in the same order on each
// run.
std::vector<fs::path> descriptions() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kDescriptions))
        if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LevelBuild, CommittedScenesAndTemplatesAreWhatTheBuilderMakes) {
    TempDir tmp;
    const std::vector<fs::path> inputs = descriptions();
    ASSERT_GE(inputs.size(), 3u);
    Result r = runBuilder(tmp.path(), inputs);
    ASSERT_EQ(r.status, 0) << r.output;
    // Names of the form "scenes/level1.json", gathered from the builder's output and used below
    // for the check in the other direction.
    std::set<std::string> built;
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& e : fs::directory_iterator(tmp.path() / folder)) {
            const fs::path committed = kAssets / folder / e.path().filename();
            built.insert(std::string(folder) + "/" + e.path().filename().string());
            ASSERT_TRUE(fs::exists(committed)) << committed << " is missing: run the `levels` target";
            // Compared inside EXPECT_TRUE, so a mismatch prints the message alone and not two
            // whole scene files.
            EXPECT_TRUE(slurp(committed) == slurp(e.path()))
                << committed << " differs from what tools/levels makes: edit the description, not the scene";
        }
    }
    // No level scene without a description (a hand-made or renamed leftover).
    for (const auto& e : fs::directory_iterator(kAssets / "scenes")) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 is a prefix test: scenes whose names do not start with "level"
        // need no description.
        if (name.rfind("level", 0) == 0) {
            EXPECT_TRUE(built.count("scenes/" + name)) << name << " has no description";
        }
    }
}

struct Refusal {
    const char* what;
    const char* edit;  // replaces the first occurrence of `from` in a good description
    const char* from;
    const char* reason;  // expected in the builder's message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Refusal's namespace;
// without it a failing case is shown as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.what;
}

class LevelBuildRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(LevelBuildRefuses, ADescriptionThatCannotMakeAFairLevel) {
    const Refusal& c = GetParam();
    // A fixture, not a shipped level: the levels change with the curve.
    std::string text = slurp(fs::path(BRICKWAY_TEST_DATA) / "levels" / "fair_level.json");
    const size_t at = text.find(c.from);
    // Stops a case whose text has drifted from the fixture: replace() at npos would throw.
    ASSERT_NE(at, std::string::npos) << "fair_level.json no longer holds " << c.from;
    text.replace(at, std::string(c.from).size(), c.edit);
    TempDir tmp;
    const fs::path desc = tmp.path() / "broken.json";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the builder starts.
    std::ofstream(desc) << text;
    Result r = runBuilder(tmp.path() / "out", {desc});
    // Exactly 1, so a crash or the shell's 127 for a builder it cannot find does not pass as a
    // refusal.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("broken.json"));
    EXPECT_THAT(r.output, HasSubstr(c.reason));
    EXPECT_FALSE(fs::exists(tmp.path() / "out" / "scenes" / "broken.json"));
}

// Each case makes one edit, and indices in the reasons count from 0, so platforms[1] is the second
// platform. In the case without enough bricks, 6 rows of 8 columns shrink to 1 row of 4, hence the
// "4 bricks" in the expected message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelBuildRefuses,
    ::testing::Values(
        Refusal{"a misspelt key", "\"widht\"", "\"width\"", "widht: unknown key"},
        Refusal{"a gap of nothing", "\"gap\": 0", "\"gap\": 5", "platforms[1].gap"},
        Refusal{"too few finish steps", "\"steps\": 5", "\"steps\": 10", "at least 8 finish steps"},
        Refusal{"a lane off the side", "[-9, -1.95, -4.55", "[-4.55, -1.95, -4.55",
                "ai[0].lanes[0]: x = -9 leaves the platform"},
        Refusal{"a lane too short of bricks", "\"gap\": 12", "\"gap\": 6", "bricks at the gap but needs"},
        Refusal{"a field hanging off the platform", "\"at\": [5, 6]", "\"at\": [0, 6]",
                "lies off the platform"},
        Refusal{"a platform so far to the side that its gap would be bridged sideways",
                "{\"gap\": 5, \"x\": 25,", "{\"gap\": 5,", "platforms[1].x: a bend of"},
        Refusal{"a platform higher than the one before it", "{\"gap\": 5, \"height\": 0.5,", "{\"gap\": 5,",
                "platforms[1].height: a runner cannot climb onto it"},
        Refusal{"a drop deeper than the probe reaches", "{\"length\": 32, \"height\": 0.9,",
                "{\"length\": 32,", "platforms[1].height: drops 0.9 below"},
        Refusal{"a last platform below the finish steps", "\"gap\": 6, \"height\": -0.3,", "\"gap\": 6,",
                "the last platform stands at height 0"},
        Refusal{"an island reaching onto the platform after its gap",
                "{\"gap\": 5, \"islands\": [{\"x\": 8, \"at\": 3, \"length\": 4}],", "{\"gap\": 5,",
                "platforms[1].islands[0]: must lie inside the gap"},
        Refusal{"a platform without bricks for its gap", "\"rows\": 1, \"columns\": 4, \"at\": [0, 6]",
                "\"rows\": 6, \"columns\": 8, \"at\": [0, 6]", "platforms[0].fields: 4 bricks cannot bridge"},
        Refusal{"a field at the platform's near edge turns a lane back", "\"at\": [0, 1]", "\"at\": [0, 5]",
                "lies behind the one before it"}));

}  // namespace
}  // namespace bw::test
