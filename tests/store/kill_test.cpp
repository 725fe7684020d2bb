// The game killed at random moments while the bot plays level after level: every
// reopened store must hold at least what the game logged as saved before it
// died, open without a word, and keep everything the previous kills left.
//
// A few dozen kills run with the suite; BRICKWAY_KILLS=5000 runs thousands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/store_support.h"
#include "support/spawn.h"

extern char** environ;

namespace bw::test {
namespace {

// The last coin total the log shows as stored: the game logs "addPos!", the finish step's name and then,
// once it is written, the total. A line cut short by the kill is not counted.
std::optional<int64_t> lastLoggedTotal(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    auto message = [](const std::string& line) {
        const std::size_t close = line.find("] ");
        return close == std::string::npos ? std::string() : line.substr(close + 2);
    };
    std::optional<int64_t> total;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (message(lines[i]) != "addPos!") continue;
        const std::string value = message(lines[i + 2]);
        if (value.empty() || value.find_first_not_of("-0123456789") != std::string::npos) continue;
        total = std::stoll(value);
    }
    return total;
}

TEST(KilledGame, EveryReopenedStoreHoldsWhatTheGameLoggedAsSaved) {
    StoreDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path log = dir.path() / "run.log";
    std::mt19937 random(1414);

    // How long this build takes to start and play about three levels: the kills fall in that time.
    // A sanitizer build is many times slower, so it gets fewer kills in the same budget.
    using Clock = std::chrono::steady_clock;
    const auto calibrationStart = Clock::now();
    const pid_t calibration =
        spawnQuiet({BRICKWAY_BINARY, "--headless", "--autoplay", "--scene", "2", "--frames", "5400",
                    "--data-dir", (dir.path() / "calibration").string()});
    ASSERT_GT(calibration, 0);
    int calibrationStatus = 0;
    ASSERT_EQ(waitpid(calibration, &calibrationStatus, 0), calibration);
    ASSERT_TRUE(WIFEXITED(calibrationStatus) && WEXITSTATUS(calibrationStatus) == 0);
    const auto window =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - calibrationStart);
    constexpr double kBudgetSeconds = 20;
    const char* env = std::getenv("BRICKWAY_KILLS");
    const int kills = env ? std::atoi(env)
                          : std::clamp(int(kBudgetSeconds / (double(window.count()) * 0.5e-6 + 0.05)), 6, 24);

    int64_t kept = 0;  // the balance the last reopened store held
    int withTotal = 0, deaths = 0, losses = 0;
    // On a machine busy with other work a slow build could outrun the test's time limit; past the
    // budget twice over no new kill starts (the count done is in the note).
    const auto deadline = Clock::now() + std::chrono::duration<double>(2 * kBudgetSeconds);
    int done = 0;
    for (int k = 0; k < kills && (env || k < 2 || Clock::now() < deadline); ++k, ++done) {
        SCOPED_TRACE("kill " + std::to_string(k));
        std::filesystem::remove(log);
        // A kill falls in start-up, in the middle of a level, on the stairs or in the move to the next.
        const pid_t pid = spawnQuiet({BRICKWAY_BINARY, "--headless", "--autoplay", "--scene", "2", "--seed",
                                      std::to_string(k + 1), "--frames", "100000", "--data-dir",
                                      data.string(), "--log", log.string()});
        ASSERT_GT(pid, 0);
        const uint64_t span = uint64_t(window.count());
        if (k % 2) {
            // Every other kill waits until the log shows a saved total, then comes a little later: in the
            // next steps of the stairs, the win, the move to the next level or its start.
            const auto giveUp = Clock::now() + 4 * window;
            while (!lastLoggedTotal(log) && Clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (span / 3 + 1)));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        deaths += WIFSIGNALED(status);

        const std::optional<int64_t> logged = lastLoggedTotal(log);
        if (!std::filesystem::exists(data / SqliteStore::kFileName))
            continue;  // killed before the store opened
        QuietLog quiet;
        auto store = SqliteStore::open(data, quiet);
        ASSERT_TRUE(isOnDisk(*store));
        EXPECT_TRUE(warnings(quiet).empty()) << warnings(quiet)[0];
        ASSERT_TRUE(asideFiles(data).empty()) << "a killed game's store was set aside";
        const int64_t coins = store->read("coins", 0);
        // The bot never spends, so the balance only grows: a smaller one lost a saved value.
        if (logged) {
            ++withTotal;
            if (coins < *logged) ++losses;
            EXPECT_GE(coins, *logged) << "the log said " << *logged << " was saved";
        }
        EXPECT_GE(coins, kept) << "a value kept by an earlier kill was lost";
        kept = coins;
    }
    std::printf(
        "[   NOTE   ] %d kills in a window of %.2f s (%d by the signal), %d after a logged total, "
        "%d losses, %lld coins kept\n",
        done, double(window.count()) * 1e-6, deaths, withTotal, losses, static_cast<long long>(kept));
    EXPECT_GT(withTotal, 0) << "no kill came after a saved total: the test proved nothing";
}

}  // namespace
}  // namespace bw::test
