#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "store/store_support.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

using TempDir = test::StoreDir;
using test::asideFiles;
using test::isOnDisk;
using test::QuietLog;
using test::warnings;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a database file with SQLite directly, as a tool (or a player) editing the file would.
void tamper(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Runs `body` in a forked child and returns its exit status, or -1 if it did not exit normally.
// The child never returns into the test framework.
int inChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keys and values every store must hand back exactly, including keys that would break SQL built by
// pasting strings together.
const std::vector<std::pair<std::string, int32_t>> kSamples = {
    {"coins", 1250},
    {"level", 7},
    {"lowest", kMin},
    {"highest", kMax},
    {"zero", 0},
    {"", -1},
    {"it's'); DROP TABLE settings; --", 42},
    {"skin.\xc3\xa9t\xc3\xa9", 3},
    {std::string(300, 'k'), 99},
};

// ---- Behaviour shared by every store -------------------------------------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<SettingsStore>(const fs::path& dir, Log& log)> make;
};

void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class AnyStore : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { store_ = GetParam().make(dir_.path(), log_); }
    TempDir dir_;
    QuietLog log_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_P(AnyStore, AbsentKeyReadsFallback) {
    store_->write("coins", 5);
    for (int32_t fallback : {0, -1, 17, kMin, kMax}) {
        EXPECT_EQ(store_->read("never-written", fallback), fallback);
        EXPECT_EQ(store_->read("coin", fallback), fallback) << "a prefix of a stored key is another key";
    }
    EXPECT_TRUE(warnings(log_).empty());
}

TEST_P(AnyStore, ReadsBackWhatWasWritten) {
    for (const auto& [key, value] : kSamples) store_->write(key, value);
    for (const auto& [key, value] : kSamples) EXPECT_EQ(store_->read(key, 12345), value) << key;
}

TEST_P(AnyStore, OverwriteKeepsTheLastValue) {
    // Includes writing a value back to what it was before, and writing the same value twice.
    for (int32_t value : {10, 20, 10, 10, kMin, 3}) {
        store_->write("best-level", value);
        EXPECT_EQ(store_->read("best-level", -1), value);
    }
}

TEST_P(AnyStore, KeysAreCaseSensitive) {
    store_->write("coins", 1);
    store_->write("Coins", 2);
    store_->write("COINS", 3);
    EXPECT_EQ(store_->read("coins", 0), 1);
    EXPECT_EQ(store_->read("Coins", 0), 2);
    EXPECT_EQ(store_->read("COINS", 0), 3);
    EXPECT_EQ(store_->read("cOINS", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, AnyStore,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&, Log&) -> std::unique_ptr<SettingsStore> {
                                    return std::make_unique<MemoryStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const fs::path& dir, Log& log) { return SqliteStore::open(dir, log); }}),
    [](const ::testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

// ---- The disk store ----------------------------------------------------------------------------

TEST(SqliteStore, ValuesSurviveReopening) {
    TempDir dir;
    QuietLog log;
    {
        auto store = SqliteStore::open(dir.path() / "nested" / "data", log);  // the folder is created
        ASSERT_TRUE(isOnDisk(*store));
        for (const auto& [key, value] : kSamples) store->write(key, value);
        store->write("coins", 1300);
    }
    auto store = SqliteStore::open(dir.path() / "nested" / "data", log);
    ASSERT_TRUE(isOnDisk(*store));
    for (const auto& [key, value] : kSamples)
        EXPECT_EQ(store->read(key, 12345), key == "coins" ? 1300 : value) << key;
    EXPECT_TRUE(warnings(log).empty());
}

TEST(SqliteStore, KilledWriterLosesNothing) {
    TempDir dir;
    constexpr int kKeys = 200;
    const int status = inChild([&] {
        QuietLog log;
        auto store = SqliteStore::open(dir.path(), log);
        if (!isOnDisk(*store)) return 3;
        for (int i = 0; i < kKeys; ++i) {
            store->write(fmt::format("key{}", i), i);
            store->write(fmt::format("key{}", i), i * 1000 + 1);  // the second write is the one to keep
        }
        // Dies the instant the last write returns: no destructor, no checkpoint, no close.
        _exit(warnings(log).empty() ? 0 : 4);
        return 5;
    });
    ASSERT_EQ(status, 0);
    // The values must be in the write-ahead log only, or this would not test a crash at all.
    ASSERT_TRUE(fs::exists(dir.db().string() + "-wal"));
    ASSERT_GT(fs::file_size(dir.db().string() + "-wal"), 0u);

    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    ASSERT_TRUE(isOnDisk(*store));
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store->read(fmt::format("key{}", i), -1), i * 1000 + 1) << i;
    EXPECT_TRUE(warnings(log).empty());
}

TEST(SqliteStore, CheckpointMovesValuesIntoTheDatabaseFile) {
    TempDir dir;
    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    ASSERT_TRUE(isOnDisk(*store));
    store->write("coins", 77);

    // A copy of the database file alone (without its log) holds the value only after a checkpoint.
    auto copyHas = [&](const char* name) {
        const fs::path copy = dir.path() / name;
        fs::create_directories(copy);
        fs::copy_file(dir.db(), copy / SqliteStore::kFileName);
        QuietLog copyLog;
        return SqliteStore::open(copy, copyLog)->read("coins", -1) == 77;
    };
    EXPECT_FALSE(copyHas("before"));
    store->checkpoint();
    EXPECT_TRUE(copyHas("after"));
    EXPECT_TRUE(warnings(log).empty());
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& db)> apply;
};

TEST(SqliteStore, DamagedFileIsSetAsideAndAFreshOneStarts) {
    const std::vector<Damage> damages = {
        {"garbage bytes",
         [](const fs::path& db) {
             std::string bytes;
             for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xff));
             spit(db, bytes);
         }},
        {"foreign columns",
         [](const fs::path& db) {
             tamper(db, "DROP TABLE settings; CREATE TABLE settings(name TEXT, amount REAL)");
         }},
        {"key not unique",
         [](const fs::path& db) {
             tamper(db,
                    "DROP TABLE settings; CREATE TABLE settings(key TEXT, value INTEGER);"
                    "INSERT INTO settings VALUES('coins', 500)");
         }},
        // Tables of the right name that read but refuse every write, or find keys the store never wrote.
        {"an extra column that must be filled",
         [](const fs::path& db) {
             tamper(
                 db,
                 "DROP TABLE settings; CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL, "
                 "owner TEXT NOT NULL) WITHOUT ROWID");
         }},
        {"an integer key",
         [](const fs::path& db) {
             tamper(db, "DROP TABLE settings; CREATE TABLE settings(key INTEGER PRIMARY KEY, value INTEGER)");
         }},
        {"a check no value passes",
         [](const fs::path& db) {
             tamper(db,
                    "DROP TABLE settings; CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL "
                    "CHECK(value < 0)) WITHOUT ROWID");
         }},
        {"a trigger that refuses inserts",
         [](const fs::path& db) {
             tamper(db,
                    "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END");
         }},
        {"keys without case",
         [](const fs::path& db) {
             tamper(db,
                    "DROP TABLE settings; CREATE TABLE settings(key TEXT COLLATE NOCASE PRIMARY KEY, "
                    "value INTEGER NOT NULL) WITHOUT ROWID; INSERT INTO settings VALUES('Coins', 2800)");
         }},
        {"a view in its place",
         [](const fs::path& db) {
             tamper(db, "DROP TABLE settings; CREATE VIEW settings AS SELECT 1 AS key");
         }},
        {"broken page",
         [](const fs::path& db) {
             {
                 QuietLog log;
                 auto store = SqliteStore::open(db.parent_path(), log);
                 for (int i = 0; i < 2000; ++i) store->write(fmt::format("padding-key-{:04}", i), i);
             }  // closed and checkpointed: every page is in the main file
             std::string bytes = slurp(db);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Page 2 is the table's root; scribble over its header.
             for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xff';
             spit(db, bytes);
         }},
        {"page nothing uses",  // every row still reads; only the integrity check notices
         [](const fs::path& db) {
             std::string bytes = slurp(db);
             ASSERT_EQ(bytes.size() % 4096, 0u);
             // Grow the page count in the header (big-endian, offset 28) to cover one appended page.
             const auto pages = static_cast<uint32_t>(bytes.size() / 4096 + 1);
             for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
             spit(db, bytes + std::string(4096, '\0'));
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        {
            QuietLog log;
            SqliteStore::open(dir.path(), log)->write("coins", 500);
        }
        damage.apply(dir.db());
        const std::string damagedBytes = slurp(dir.db());

        QuietLog log;
        {
            auto store = SqliteStore::open(dir.path(), log);
            ASSERT_TRUE(isOnDisk(*store));

            const std::vector<fs::path> aside = asideFiles(dir.path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(slurp(aside[0]), damagedBytes) << "the damaged file is kept as it was";

            const std::vector<std::string> lines = warnings(log);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(dir.db().string()), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(aside[0].filename().string()), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("defaults"), std::string::npos) << lines[0];

            EXPECT_EQ(store->read("coins", -1), -1);
            store->write("coins", 9);
        }
        QuietLog reopenLog;
        auto reopened = SqliteStore::open(dir.path(), reopenLog);
        EXPECT_EQ(reopened->read("coins", -1), 9);
        EXPECT_TRUE(warnings(reopenLog).empty());
    }
}

// None of these may be opened as a file: a FIFO blocks the first read for good.
TEST(SqliteStore, AStoreFileThatIsNoRegularFileIsSetAsideWithoutBlocking) {
    struct Case {
        const char* name;
        const char* suffix;  // which of the store's files it is
        bool folder;         // a folder, else a FIFO
    };
    const Case cases[] = {
        {"a FIFO as the store", "", false},
        {"a FIFO as its log", "-wal", false},
        {"a FIFO as its log's index", "-shm", false},
        {"a folder as the store", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path odd = dir.db().string() + c.suffix;
        if (*c.suffix) {
            QuietLog log;
            SqliteStore::open(dir.path(), log)->write("coins", 500);
        }
        if (c.folder)
            fs::create_directory(odd);
        else
            ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
        QuietLog log;
        {
            auto store = SqliteStore::open(dir.path(), log);
            ASSERT_TRUE(isOnDisk(*store));
            store->write("coins", 9);
            EXPECT_EQ(store->unsaved(), 0u);
        }
        ASSERT_EQ(warnings(log).size(), 1u);
        EXPECT_NE(warnings(log)[0].find("not a regular file"), std::string::npos) << warnings(log)[0];
        EXPECT_FALSE(fs::is_fifo(odd) || fs::is_directory(odd)) << "the odd file was moved aside";
        QuietLog reopenLog;
        EXPECT_EQ(SqliteStore::open(dir.path(), reopenLog)->read("coins", -1), 9);
    }
}

TEST(SqliteStore, EachSetAsideGetsItsOwnName) {
    TempDir dir;
    for (int round = 0; round < 3; ++round) {  // well within one second
        spit(dir.db(), fmt::format("not a database, round {}", round));
        QuietLog log;
        ASSERT_TRUE(isOnDisk(*SqliteStore::open(dir.path(), log)));
    }
    EXPECT_EQ(asideFiles(dir.path()).size(), 3u);
}

TEST(SqliteStore, LogOfADamagedFileMovesWithIt) {
    TempDir dir;
    {
        QuietLog log;
        SqliteStore::open(dir.path(), log)->write("coins", 500);
    }
    // A writer killed mid-game leaves its last values in the write-ahead log.
    ASSERT_EQ(inChild([&] {
                  QuietLog log;
                  auto store = SqliteStore::open(dir.path(), log);
                  store->write("gems", 7);
                  _exit(0);
                  return 0;
              }),
              0);
    const fs::path log = dir.db().string() + "-wal";
    ASSERT_TRUE(fs::exists(log));
    const std::string logBytes = slurp(log);
    const std::string damagedBytes(fs::file_size(dir.db()), '?');
    spit(dir.db(), damagedBytes);

    QuietLog quiet;
    auto store = SqliteStore::open(dir.path(), quiet);
    ASSERT_TRUE(isOnDisk(*store));
    const std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // Both are kept exactly as found, not merged or dropped by the failed attempt to open them.
    EXPECT_EQ(slurp(aside[0]), damagedBytes);
    EXPECT_EQ(slurp(aside[0].string() + "-wal"), logBytes);
    // The old log must not be replayed into the fresh file.
    EXPECT_EQ(store->read("gems", -1), -1);
    store.reset();
    QuietLog reopenLog;
    EXPECT_EQ(SqliteStore::open(dir.path(), reopenLog)->read("gems", -1), -1);
}

TEST(SqliteStore, OutOfRangeOrNonIntegerValuesReadAsFallbacks) {
    TempDir dir;
    {
        QuietLog log;
        SqliteStore::open(dir.path(), log)->write("good", 5);
    }
    tamper(dir.db(),
           "INSERT INTO settings VALUES('huge', 1099511627776), ('very-negative', -2147483649),"
           " ('text', 'abc'), ('fraction', 1.5), ('edge', 2147483647)");

    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    ASSERT_TRUE(isOnDisk(*store));
    EXPECT_TRUE(asideFiles(dir.path()).empty()) << "a tampered value is no reason to drop the file";
    EXPECT_EQ(store->read("good", -1), 5);
    EXPECT_EQ(store->read("edge", -1), kMax);
    for (const char* key : {"huge", "very-negative", "text", "fraction"})
        EXPECT_EQ(store->read(key, -1), -1) << key;
    const std::vector<std::string> lines = warnings(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("4 value"), std::string::npos) << lines[0];

    store->write("huge", 6);
    store.reset();
    QuietLog reopenLog;
    EXPECT_EQ(SqliteStore::open(dir.path(), reopenLog)->read("huge", -1), 6);
}

TEST(SqliteStore, UnusableFolderGivesAWorkingMemoryStore) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& root)> folder;  // returns the folder to open in
    };
    const std::vector<Case> cases = {
        {"the folder is a file",
         [](const fs::path& root) {
             spit(root / "file", "x");
             return root / "file";
         }},
        {"the folder would be inside a file",
         [](const fs::path& root) {
             spit(root / "file", "x");
             return root / "file" / "data";
         }},
        {"the folder is read-only",
         [](const fs::path& root) {
             fs::create_directories(root / "locked");
             fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
             return root / "locked";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = c.folder(dir.path());
        // An emptied read-only folder is still removable, so no permissions need restoring.
        if (fs::is_directory(folder)) {
            // Permissions do not bind for a privileged user; say so instead of passing for nothing.
            std::ofstream probe(folder / "probe");
            if (probe) {
                std::cout << "[   NOTE   ] skipped '" << c.name << "': this user can write anywhere\n";
                fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
                continue;
            }
        }
        QuietLog log;
        auto store = SqliteStore::open(folder, log);
        ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
        EXPECT_EQ(warnings(log).size(), 1u);
        EXPECT_EQ(store->read("coins", 4), 4);
        store->write("coins", 8);
        EXPECT_EQ(store->read("coins", 4), 8);
        store->checkpoint();  // harmless on a store without a file
    }
}

TEST(SqliteStore, FailingDiskKeepsValuesInMemoryAndWarnsOnce) {
    TempDir dir;
    const int status = inChild([&] {
        QuietLog log;
        auto store = SqliteStore::open(dir.path(), log);
        if (!isOnDisk(*store)) return 3;
        store->write("saved", 1);

        // The file-size limit makes every write past the first byte of a file fail, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t previous = limit.rlim_cur;
        limit.rlim_cur = 1;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
        for (int i = 0; i < 50; ++i) store->write("unsaved", i);
        store->checkpoint();
        if (store->read("unsaved", -1) != 49) return 5;
        if (warnings(log).size() != 1) return 6;

        // Once the disk takes writes again, writing the same value saves it.
        limit.rlim_cur = previous;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 7;
        store->write("unsaved", 49);
        return 0;
    });
    ASSERT_EQ(status, 0);
    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    EXPECT_EQ(store->read("saved", -1), 1);
    EXPECT_EQ(store->read("unsaved", -1), 49);
}

}  // namespace
}  // namespace bw
