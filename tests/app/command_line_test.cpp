// The binary's command line: options, bad arguments, and the exit line of a
// headless run of the demo scene.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/cli.h"
#include "platform/services/events.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Passing the options together shows that each one which takes a value consumes exactly the next
// argument and leaves the flags after it alone. --seconds gets a call of its own, because it and
// --frames exclude each other. On success the error is the empty string, so it is asserted before
// the options are read.
TEST(CommandLine, ParsesEveryOption) {
    auto r = parseCommandLine({"--headless", "--scene", "3", "--autoplay", "--frames", "120", "--seed", "9",
                               "--data-dir", "d", "--screenshot", "s.png", "--log", "l.txt", "--events",
                               "e.jsonl", "--size", "270x480"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, 3);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.seed, 9u);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.screenshot, "s.png");
    EXPECT_EQ(r.options.logFile, "l.txt");
    EXPECT_EQ(r.options.eventsFile, "e.jsonl");
    // The size is optional, so the test stops here rather than dereference an empty value below.
    ASSERT_TRUE(r.options.window);
    EXPECT_EQ(r.options.window->width, 270);
    EXPECT_EQ(r.options.window->height, 480);
    EXPECT_EQ(parseCommandLine({"--events", "-"}).options.eventsFile, "-") << "stdout";
    auto timed = parseCommandLine({"--seconds", "2.5"});
    ASSERT_EQ(timed.error, "");
    EXPECT_EQ(timed.options.seconds, 2.5);
    auto sized = parseCommandLine({"--size", "1080x2400"});
    ASSERT_EQ(sized.error, "");
    ASSERT_TRUE(sized.options.window);
    EXPECT_EQ(sized.options.window->width, 1080);
    EXPECT_EQ(sized.options.window->height, 2400);
}

// Each row is parsed on its own, and its error must contain the given words, so a message may say
// more than the table does. Rows that share a message differ in how the value goes wrong: empty,
// badly formed, out of range, or too large for the frame counter.
TEST(CommandLine, BadArgumentsSayWhat) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--scene", "x"}, "--scene takes a build index"},
        {{"--frames", "0"}, "--frames takes a positive count"},
        {{"--seconds", "-1"}, "--seconds takes a positive number"},
        {{"--seconds", "1,5"}, "--seconds takes a positive number"},
        {{"--seconds", "0"}, "--seconds takes a positive number"},
        {{"--frames", "5", "--seconds", "1"}, "exclude each other"},
        // Values that parse as numbers but cannot be a run's length.
        {{"--seconds", "inf"}, "--seconds takes a positive number"},
        {{"--seconds", "nan"}, "--seconds takes a positive number"},
        {{"--seconds", "1e400"}, "--seconds takes a positive number"},
        {{"--seconds", "1e300"}, "--seconds takes a positive number"},
        {{"--seconds", "35791395"}, "--seconds takes a positive number"},  // 2^31 frames and a bit
        {{"--frames", "2147483648"}, "--frames takes a positive count"},
        {{"--frames", "9223372036854775807"}, "--frames takes a positive count"},
        {{"--data-dir", ""}, "--data-dir takes a folder"},
        {{"--log", ""}, "--log takes a file name"},
        {{"--screenshot", ""}, "--screenshot takes a file name"},
        {{"--events", ""}, "--events takes a file name or '-'"},
        {{"--events"}, "--events needs a value"},
        // A size is two whole numbers of points with an x between, each from 16 to 8192.
        {{"--size", ""}, "--size takes a size WxH"},
        {{"--size", "540"}, "--size takes a size WxH"},
        {{"--size", "540x"}, "--size takes a size WxH"},
        {{"--size", "x960"}, "--size takes a size WxH"},
        {{"--size", "540X960"}, "--size takes a size WxH"},
        {{"--size", "540x960x2"}, "--size takes a size WxH"},
        {{"--size", "540x 960"}, "--size takes a size WxH"},
        {{"--size", "-540x960"}, "--size takes a size WxH"},
        {{"--size", "15x960"}, "--size takes a size WxH"},
        {{"--size", "540x8193"}, "--size takes a size WxH"},
        {{"--size", "99999999999x960"}, "--size takes a size WxH"},
        {{"--size", "412"}, "--size takes a size WxH"},
        {{"--size", "0x915"}, "--size takes a size WxH"},
        // The window is sized by one name only; the old second name is refused, not half-honoured.
        {{"--window", "540x960"}, "unknown argument '--window'"},
    };
    for (const Case& c : cases) {
        ParseResult r = parseCommandLine(c.args);
        // The last argument labels a failure, so a row needs at least one argument: back() on an
        // empty vector is undefined.
        EXPECT_THAT(r.error, HasSubstr(c.says)) << c.args.back();
    }
    // The largest accepted lengths still fit the frame counter.
    EXPECT_EQ(parseCommandLine({"--frames", "2147483647"}).error, "");
    // At 60 frames a second this is 35791394 × 60 = 2147483640 frames, 7 below the largest 32-bit
    // signed value. One second more would be 2147483700, which is why 35791395 is in the table of
    // refusals.
    EXPECT_EQ(parseCommandLine({"--seconds", "35791394"}).error, "");
    // Both limits are inclusive: 16 and 8192 pass here, while 15 and 8193 are refused above.
    EXPECT_EQ(parseCommandLine({"--size", "16x8192"}).error, "");
}

// A length is rounded up to whole frames: 1.001 s is 60.06 frames and gives 61, and 1e-300 s still
// gives 1. Exact multiples must not be pushed up by rounding error, so 1.0 s stays at 60 although
// 1/60 has no exact binary form.
TEST(CommandLine, AnyPositiveLengthRunsWholeFrames) {
    constexpr double kFrame = 1.0 / 60.0;
    struct Case {
        double seconds;
        int64_t frames;
    } cases[] = {
        {1e-300, 1}, {1e-9, 1},   {kFrame / 2, 1},          {kFrame, 1},
        {1.0, 60},   {1.001, 61}, {35791394.0, 2147483640},
    };
    for (const Case& c : cases) EXPECT_EQ(framesFor(c.seconds, kFrame), c.frames) << c.seconds;
}

// These options are filled in by hand, without the parser, because the faults lie in how options
// combine or in what the file system allows. checkOptions answers with the reason for a refusal,
// or with an empty string when the run may start.
TEST(CommandLine, OptionsThatCannotRunAreRefusedBeforeStarting) {
    TempDir dir;
    Options shot;
    shot.headless = true;
    shot.screenshot = "s.png";
    EXPECT_THAT(checkOptions(shot), HasSubstr("--screenshot needs a window"));
    // Only the headless flag changes, which shows that the combination was refused and not the
    // file name.
    shot.headless = false;
    EXPECT_EQ(checkOptions(shot), "");
    Options sized;
    sized.headless = true;
    sized.window = WindowSize{270, 480};
    EXPECT_THAT(checkOptions(sized), HasSubstr("--size needs a window"));

    Options events;
    // The path names an existing folder, which cannot be opened as a file.
    events.eventsFile = dir.path().string();
    EXPECT_THAT(checkOptions(events), HasSubstr("--events: cannot open"));
    events.eventsFile = "-";
    EXPECT_EQ(checkOptions(events), "");

    Options log;
    // A plain file stands where the second bad path needs a folder. The temporary stream closes at
    // the end of this statement, so the file exists before the loop checks it.
    std::ofstream(dir.path() / "file") << "x";
    for (const std::filesystem::path& bad : {dir.path(), dir.path() / "file" / "run.log"}) {
        log.logFile = bad.string();
        EXPECT_THAT(checkOptions(log), HasSubstr("--log: cannot open")) << bad;
    }
    // A log that can be written is left as it was; the run's own log starts it afresh.
    log.logFile = (dir.path() / "run.log").string();
    std::ofstream(log.logFile) << "old\n";
    EXPECT_EQ(checkOptions(log), "");
    // Had the check truncated the file, the first line would now be empty instead of "old".
    std::ifstream in(log.logFile);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "old");
    // As the log itself does, a missing folder is made.
    log.logFile = (dir.path() / "new" / "run.log").string();
    EXPECT_EQ(checkOptions(log), "");
}

// The order of the arguments is swapped here: runBinary takes the environment first, while most
// callers have only arguments to give.
Outcome run(const std::string& args, const std::string& env = {}) {
    return runBinary(env, args, false);
}

TEST(Binary, BadArgumentExitsTwoAndHelpExitsZero) {
    EXPECT_EQ(run("--nope").status, 2);
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("--headless"));
}

// The reasons come from the parser as well as from checkOptions, and either way the process must
// end with status 2 and print the reason.
TEST(Binary, RefusedOptionsExitTwoWithTheReason) {
    TempDir dir;
    const std::string data = " --data-dir " + (dir.path() / "data").string();
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--headless --log " + (dir.path() / "file" / "run.log").string() + data, "--log: cannot open"},
        {"--headless --log " + dir.path().string() + data, "--log: cannot open"},
        {"--headless --seconds inf" + data, "--seconds takes a positive number"},
        {"--headless --frames 4294967296" + data, "--frames takes a positive count"},
        {"--headless --screenshot s.png" + data, "--screenshot needs a window"},
        {"--headless --data-dir ''", "--data-dir takes a folder"},
        {"--headless --events " + dir.path().string() + data, "--events: cannot open"},
    };
    // The table holds only paths, so the file can be made after it, but it must exist before the
    // first run. Without it "file" would be a missing folder, which the log check creates, and
    // that row would not be refused.
    std::ofstream(dir.path() / "file") << "x";
    for (const Case& c : cases) {
        Outcome r = runBinary("BRICKWAY_ASSETS=" + std::string(BRICKWAY_TEST_DATA), c.args, true);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_THAT(r.out, HasSubstr(c.says)) << c.args;
    }
    // The rows share this data folder, except the one with an empty --data-dir, so one look after
    // the loop covers those runs.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "a refused run must not open the store";
}

// The value is tiny but positive, so it is accepted and rounded up to one frame. The comma in the
// expected text keeps "frames":1 from matching 10 or 120.
TEST(Binary, TinySecondsRunOneFrame) {
    TempDir dir;
    Outcome r = runDemo("", "--headless --scene 0 --seconds 1e-300 --data-dir " + dir.path().string(), false);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(R"("frames":1,)"));
}

// The fields are matched as raw text, and the last check spans three neighbours, so reordering
// them in the exit line breaks this test even if the values are right.
TEST(Binary, HeadlessDemoReportsOneJsonLine) {
    TempDir dir;
    // The engine's own demo game: its scene lives with the test data, under its own build list.
    Outcome r = runDemo("", "--headless --scene 0 --frames 120 --data-dir " + dir.path().string(), false);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(R"("scene":0)"));
    EXPECT_THAT(r.out, HasSubstr(R"("outcome":"running")"));
    EXPECT_THAT(r.out, HasSubstr(R"("frames":120)"));
    // The ball fell through the gate once, the routine and the delayed call ran.
    EXPECT_THAT(r.out, HasSubstr(R"("enters":1,"pings":1,"routine_done":true)"));
}

// The whole game headless: the bot wins the first level with seed 1, and the
// stored balance is what the last finish step it touched pays on a fresh store.
// Its events, on stdout among the run's other lines, say so too.
TEST(Binary, AutoplayWinsTheFirstLevelAndTheLastStepDecidesTheCoins) {
    TempDir dir;
    Outcome r = run("--headless --scene 2 --autoplay --seed 1 --events - --data-dir " +
                    (dir.path() / "data").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(R"("outcome":"won")"));
    const GameEvent* end = nullptr;
    const std::vector<GameEvent> events = parseEventLines(r.out);
    // The loop has no break, so the last level_end wins. It must iterate by reference: end keeps
    // the address of an element in events, and the address of a loop copy would dangle.
    for (const GameEvent& e : events)
        if (e.name == "level_end") end = &e;
    ASSERT_TRUE(end) << r.out;
    EXPECT_EQ(end->text("outcome"), "won");
    // A step of 0 would make the expected coins 0 and let the comparisons below pass without a win
    // being paid.
    ASSERT_GT(end->number("step"), 0) << "no finish step was touched";
    // Each step is worth 50 coins, so step 4 pays 200. The exit line is searched with a comma
    // after the number, so that 200 does not match 2000.
    const int64_t coins = 50 * end->number("step");
    EXPECT_EQ(end->number("coins"), coins);
    EXPECT_THAT(r.out, HasSubstr("\"coins\":" + std::to_string(coins) + ","));
    EXPECT_EQ(events.front().name, "level_start") << "the sink is open before the first scene starts";
}

}  // namespace
}  // namespace bw::test
