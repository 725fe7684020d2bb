#pragma once
// Runs the game binary as a child process with its output discarded: for the
// benchmarks that measure a whole process (start-up time, peak memory) and the
// tests that kill one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace bw::test {

/// What a finished child left behind.
struct ChildRun {
    int status = -1;  ///< exit status, −1 if it did not exit normally
    long peakKb = 0;  ///< peak resident memory, KiB
};

/// Starts `args` (args[0] is the program) with stdout and stderr discarded;
/// the child's pid, or −1 if it could not be started. The caller waits for it.
inline pid_t spawnQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return rc == 0 ? pid : -1;
}

/// Runs `args` (args[0] is the program) with stdout and stderr discarded and
/// waits for it; nothing if it could not be started.
inline std::optional<ChildRun> runQuiet(const std::vector<std::string>& args) {
    const pid_t pid = spawnQuiet(args);
    if (pid < 0) return std::nullopt;
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    return ChildRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, use.ru_maxrss};
}

}  // namespace bw::test
