#pragma once
// Runs the game binary as a child process from a test and collects its output.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace bw::test {

/// How a run of the binary ended.
struct Outcome {
    int status = -1;  ///< exit status, −1 if it did not exit normally
    std::string out;  ///< stdout (and stderr when `withStderr`)
};

/// Runs `env binary args` through the shell (the game's binary unless told);
/// the arguments are the test's own.
inline Outcome runBinary(const std::string& env, const std::string& args, bool withStderr = true,
                         const std::string& binary = BRICKWAY_BINARY) {
    const std::string cmd = env + " " + binary + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    const int st = p ? pclose(p) : -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

#ifdef BRICKWAY_DEMO_BINARY
/// Runs the engine's demo game (a ball through a trigger, on the test data)
/// through the same app as the game.
inline Outcome runDemo(const std::string& env, const std::string& args, bool withStderr = true) {
    return runBinary(env, args, withStderr, BRICKWAY_DEMO_BINARY);
}
#endif

}  // namespace bw::test
