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

/// Runs `env brickway args` through the shell; the arguments are the test's own.
inline Outcome runBinary(const std::string& env, const std::string& args, bool withStderr = true) {
    const std::string cmd =
        env + " " + std::string(BRICKWAY_BINARY) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    const int st = p ? pclose(p) : -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace bw::test
