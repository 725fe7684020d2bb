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
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

TEST(CommandLine, ParsesEveryOption) {
    auto r = parseCommandLine({"--headless", "--scene", "3", "--autoplay", "--frames", "120", "--seed", "9",
                               "--data-dir", "d", "--screenshot", "s.png", "--log", "l.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, 3);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.seed, 9u);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.screenshot, "s.png");
    EXPECT_EQ(r.options.logFile, "l.txt");
    auto timed = parseCommandLine({"--seconds", "2.5"});
    ASSERT_EQ(timed.error, "");
    EXPECT_EQ(timed.options.seconds, 2.5);
}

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
    };
    for (const Case& c : cases) EXPECT_THAT(parseCommandLine(c.args).error, HasSubstr(c.says)) << c.says;
}

Outcome run(const std::string& args, const std::string& env = {}) {
    return runBinary(env, args, false);
}

TEST(Binary, BadArgumentExitsTwoAndHelpExitsZero) {
    EXPECT_EQ(run("--nope").status, 2);
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("--headless"));
}

TEST(Binary, HeadlessDemoReportsOneJsonLine) {
    TempDir dir;
    // The engine's own demo scene lives with the test data, under its own build list.
    Outcome r = run("--headless --scene 0 --frames 120 --data-dir " + dir.path().string(),
                    "BRICKWAY_ASSETS=" + std::string(BRICKWAY_TEST_DATA));
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(R"("scene":0)"));
    EXPECT_THAT(r.out, HasSubstr(R"("outcome":"running")"));
    EXPECT_THAT(r.out, HasSubstr(R"("frames":120)"));
    // The ball fell through the gate once, the routine and the delayed call ran.
    EXPECT_THAT(r.out, HasSubstr(R"("enters":1,"pings":1,"routine_done":true)"));
}

// The whole game headless: the bot wins the first level with seed 1, and the
// stored balance is what the last finish step it touched pays on a fresh store.
TEST(Binary, AutoplayWinsTheFirstLevelAndTheLastStepDecidesTheCoins) {
    TempDir dir;
    auto logFile = dir.path() / "run.log";
    Outcome r = run("--headless --scene 2 --autoplay --seed 1 --data-dir " + (dir.path() / "data").string() +
                    " --log " + logFile.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(R"("outcome":"won")"));
    // The log names each step touched on the line after "addPos!".
    std::ifstream in(logFile);
    std::string line, lastStep;
    bool next = false;
    while (std::getline(in, line)) {
        if (next) lastStep = line.substr(line.find(']') + 2);
        next = line.find("addPos!") != std::string::npos;
    }
    ASSERT_FALSE(lastStep.empty()) << "no finish step was touched";
    int coins = 50 * std::stoi(lastStep);
    EXPECT_THAT(r.out, HasSubstr("\"coins\":" + std::to_string(coins) + ","));
}

}  // namespace
}  // namespace bw::test
