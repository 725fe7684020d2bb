// The progress store on a disk that misbehaves, through a VFS of our own: full,
// failing, read-only, without a shared-memory index, and locked by another
// process. Nothing the file acknowledged may be lost, nothing healthy may be
// set aside, and what the run reports as kept must be what the file holds.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "levels/game.h"
#include "platform/app/run_report.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/engine/stores.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "store/fault_vfs.h"
#include "store/store_support.h"

namespace bw::test {
namespace {

// The whole of a store file's table, read with SQLite directly as a later run would find it.
std::map<std::string, int64_t> onDisk(const std::filesystem::path& db) {
    std::map<std::string, int64_t> out;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT key, value FROM settings", -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                    sqlite3_column_int64(select, 1);
        sqlite3_finalize(select);
    }
    sqlite3_close(raw);
    return out;
}

class StoreFaults : public ::testing::Test {
protected:
    // A healthy file from an earlier run: 900 coins at level 5, closed properly.
    void SetUp() override {
        QuietLog log;
        auto store = SqliteStore::open(dir.path(), log);
        ASSERT_TRUE(isOnDisk(*store));
        store->write("coins", 900);
        store->write("level", 5);
    }
    StoreDir dir;
    FaultVfs vfs;
};

struct StartFault {
    const char* name;
    std::function<void(FaultPlan&)> apply;
};

TEST_F(StoreFaults, AHealthyFileThatCannotBeWrittenAtStartIsPlayedFromAndSavedLater) {
    const std::vector<StartFault> faults = {
        {"disk full", [](FaultPlan& p) { p.writeFault = SQLITE_FULL; }},
        {"failing disk",
         [](FaultPlan& p) {
             p.writeFault = SQLITE_IOERR_WRITE;
             p.failSync = true;
         }},
        {"read-only file", [](FaultPlan& p) { p.readOnlyDatabases = true; }},
        // A write-ahead-log file cannot be opened where its index cannot be made, but one with no log
        // to replay can be read as it stands.
        {"read-only place",
         [](FaultPlan& p) {
             p.readOnlyDatabases = true;
             p.noShmFile = true;
         }},
    };
    for (const StartFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        {
            QuietLog reset;
            auto store = SqliteStore::open(dir.path(), reset);
            store->write("coins", 900);
            store->write("level", 5);
        }
        fault.apply(vfs.plan);
        QuietLog log;
        {
            auto store = SqliteStore::open(dir.path(), log);
            ASSERT_TRUE(isOnDisk(*store));
            EXPECT_TRUE(asideFiles(dir.path()).empty()) << "a healthy file was set aside";
            EXPECT_EQ(store->read("coins", -1), 900) << "the game plays from the file's values";
            EXPECT_EQ(store->read("level", -1), 5);

            store->write("coins", 1000);
            store->write("level", 6);
            store->checkpoint();  // a pause: the disk still refuses
            EXPECT_EQ(store->read("coins", -1), 1000) << "this run reads what it wrote";
            EXPECT_EQ(store->stored("coins", -1), 900) << "but does not claim the file holds it";
            EXPECT_EQ(store->unsaved(), 2u);
            EXPECT_EQ(warnings(log).size(), 1u) << "one line says the file cannot be written";
            const FaultPlan during = vfs.plan;
            vfs.plan.heal();  // a look from outside, which the fault would keep out too
            EXPECT_EQ(onDisk(dir.db())["coins"], 900);
            vfs.plan = during;

            // Space is freed, or the permission given back: the next save takes everything waiting.
            vfs.plan.heal();
            store->write("coins", 1000);
            EXPECT_EQ(store->unsaved(), 0u);
            EXPECT_EQ(store->stored("coins", -1), 1000);
            EXPECT_EQ(store->stored("level", -1), 6);
            EXPECT_EQ(warnings(log).size(), 1u);
        }
        QuietLog reopenLog;
        auto reopened = SqliteStore::open(dir.path(), reopenLog);
        EXPECT_EQ(reopened->read("coins", -1), 1000);
        EXPECT_EQ(reopened->read("level", -1), 6);
        EXPECT_TRUE(warnings(reopenLog).empty());
    }
}

TEST_F(StoreFaults, AFileThatCannotBeReadAtAllIsLeftAsItIs) {
    {
        // A killed run's last value, still only in the write-ahead log; the file alone says 700.
        sqlite3* killed = nullptr;
        ASSERT_EQ(sqlite3_open(dir.db().c_str(), &killed), SQLITE_OK);
        sqlite3_db_config(killed, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(
                      killed,
                      "PRAGMA journal_mode=WAL; UPDATE settings SET value = 700 WHERE key = 'coins';"
                      "PRAGMA wal_checkpoint(TRUNCATE); UPDATE settings SET value = 900 WHERE key = 'coins'",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(killed);
    }
    ASSERT_GT(std::filesystem::file_size(dir.path() / "progress.db-wal"), 0u);
    const std::string before = fmt::format("{}", onDisk(dir.db())["coins"]);
    // The write-ahead log's index cannot be made, so nothing can be read: the file alone would be older.
    vfs.plan.failShm = true;
    QuietLog log;
    {
        auto store = SqliteStore::open(dir.path(), log);
        EXPECT_FALSE(isOnDisk(*store));
        store->write("coins", 50);  // kept for this run only; the file must not be touched
        EXPECT_EQ(store->read("coins", -1), 50);
        EXPECT_EQ(store->stored("coins", -1), -1) << "nothing of this run will be there after a restart";
        EXPECT_EQ(store->unsaved(), 1u);
    }
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    ASSERT_EQ(warnings(log).size(), 1u);
    EXPECT_NE(warnings(log)[0].find("left as it is"), std::string::npos) << warnings(log)[0];
    vfs.plan.heal();
    QuietLog reopenLog;
    auto reopened = SqliteStore::open(dir.path(), reopenLog);
    EXPECT_EQ(reopened->read("coins", -1), 900);
    EXPECT_EQ(before, "900");
}

TEST_F(StoreFaults, TheExitLineReportsWhatTheFileHoldsAndCatchesUpOnceSpaceReturns) {
    EngineDef def;
    Engine engine(def);
    engine.log().setQuiet(true);
    engine.setStore(SqliteStore::open(dir.path(), engine.log()));
    engine.store().write("coins", 600);

    vfs.plan.writeFault = SQLITE_FULL;  // the disk fills up during play
    engine.store().write("coins", 1000);
    engine.store().write("levelshow", 4);
    engine.store().checkpoint();
    const std::string full = runReportJson(engine, brickwayGame(), 0);
    EXPECT_NE(full.find(R"("coins":600,)"), std::string::npos) << full;
    EXPECT_NE(full.find(R"("levelshow":1,)"), std::string::npos) << full;

    vfs.plan.heal();
    engine.store().checkpoint();  // the exit (or the next pause, or the next write)
    const std::string freed = runReportJson(engine, brickwayGame(), 0);
    EXPECT_NE(freed.find(R"("coins":1000,)"), std::string::npos) << freed;
    EXPECT_NE(freed.find(R"("levelshow":4,)"), std::string::npos) << freed;
    EXPECT_EQ(onDisk(dir.db())["coins"], 1000);
}

TEST_F(StoreFaults, ALockHeldAtStartIsWaitedOutAndThePlayerSeesTheirProgress) {
    struct Case {
        const char* name;
        int64_t heldMicros;
        bool readOnly;  // the reader's open must wait too
        bool outlasts;  // held past what start-up may wait
    };
    const Case cases[] = {
        {"a tool's lock of 1.5 s", 1'500'000, false, false},
        {"the same lock on a file that can only be read", 1'500'000, true, false},
        {"a lock that does not pass", 600'000'000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vfs.plan.heal();
        {
            QuietLog reset;
            SqliteStore::open(dir.path(), reset)->write("coins", 900);
        }
        vfs.plan.readOnlyDatabases = c.readOnly;
        vfs.plan.lockHeldMicros = c.heldMicros;
        vfs.resetSleep();
        QuietLog log;
        {
            auto store = SqliteStore::open(dir.path(), log);
            // However long the lock, start-up waits a bounded time once (not once per statement).
            EXPECT_LE(vfs.sleptMicros(), 6'000'000);
            EXPECT_TRUE(asideFiles(dir.path()).empty()) << "a locked file is not a damaged one";
            if (c.outlasts) {
                EXPECT_FALSE(isOnDisk(*store));
                EXPECT_EQ(store->stored("coins", -1), -1) << "nothing is claimed as kept";
                continue;
            }
            ASSERT_TRUE(isOnDisk(*store));
            EXPECT_EQ(store->read("coins", -1), 900) << "the player sees their progress";
            EXPECT_EQ(store->read("level", -1), 5);
            if (c.readOnly) continue;
            store->write("coins", 950);
            EXPECT_EQ(store->unsaved(), 0u) << "and the session's writes are saved";
        }
        EXPECT_EQ(onDisk(dir.db())["coins"], 950);
    }
}

// A phone's nearly full storage, or a small partition: the log must not grow until it fills the disk.
TEST_F(StoreFaults, TheLogStaysSmallOnASmallDisk) {
    constexpr int64_t kDisk = 1 << 20;
    vfs.plan.diskBytes = kDisk;
    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    ASSERT_TRUE(isOnDisk(*store));
    int64_t largest = 0;
    for (int i = 1; i <= 3000; ++i) {
        store->write(i % 2 ? "coins" : "levelshow", i);
        ASSERT_EQ(store->unsaved(), 0u) << "write " << i << " was refused: " << warnings(log).front();
        largest = std::max(largest, vfs.diskUsed());
    }
    EXPECT_LT(largest, kDisk / 2) << "the store's files took most of the disk";
    EXPECT_TRUE(warnings(log).empty());
    store.reset();
    EXPECT_EQ(onDisk(dir.db())["coins"], 2999);
}

TEST_F(StoreFaults, ALockHeldByAnotherProcessHoldsUpNoFrame) {
    QuietLog log;
    auto store = SqliteStore::open(dir.path(), log);
    ASSERT_TRUE(isOnDisk(*store));

    // Another process (a second copy of the game, a tool) holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Well under a frame of 1/60 s per write, however many writes meet the lock.
    constexpr int64_t kFrameMicros = 16'667;
    for (int i = 1; i <= 5; ++i) {
        vfs.resetSleep();
        store->write("coins", 900 + 10 * i);
        EXPECT_LT(vfs.sleptMicros(), kFrameMicros / 4) << "write " << i << " waited for the lock";
        EXPECT_EQ(store->read("coins", -1), 900 + 10 * i);
    }
    EXPECT_EQ(store->stored("coins", -1), 900);
    EXPECT_EQ(store->unsaved(), 1u);
    EXPECT_EQ(warnings(log).size(), 1u);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store->write("level", 6);  // the next write takes what waited along
    EXPECT_EQ(store->unsaved(), 0u);
    EXPECT_EQ(onDisk(dir.db())["coins"], 950);
    EXPECT_EQ(onDisk(dir.db())["level"], 6);
}

// Two copies of the game on one data folder: the first owns the store, the second plays from it, saves
// nothing and says so, so neither overwrites the other's coins and neither claims what is not kept.
TEST_F(StoreFaults, ASecondCopyPlaysFromTheStoreAndSavesNothing) {
    QuietLog firstLog;
    auto first = SqliteStore::open(dir.path(), firstLog);
    ASSERT_TRUE(isOnDisk(*first));

    EngineDef def;
    Engine second(def);
    second.log().setQuiet(true);
    second.log().capture(true);
    second.setStore(SqliteStore::open(dir.path(), second.log()));
    ASSERT_TRUE(isOnDisk(second.store()));
    EXPECT_TRUE(dynamic_cast<const SqliteStore&>(second.store()).guest());
    ASSERT_EQ(warnings(second.log()).size(), 1u);
    EXPECT_NE(warnings(second.log())[0].find("another copy"), std::string::npos) << warnings(second.log())[0];
    EXPECT_EQ(second.store().read("coins", -1), 900) << "the second copy shows the player's progress";

    second.store().write("coins", 5000);
    second.store().checkpoint();
    first->write("coins", 1150);
    EXPECT_EQ(first->unsaved(), 0u) << "the owner saves as ever";
    const std::string exitLine = runReportJson(second, brickwayGame(), 0);
    EXPECT_NE(exitLine.find(R"("coins":900,)"), std::string::npos) << exitLine;
    EXPECT_NE(exitLine.find(R"("unsaved":1,)"), std::string::npos) << exitLine;
    second.setStore(memoryStore());
    EXPECT_EQ(onDisk(dir.db())["coins"], 1150) << "the second copy overwrote the owner's coins";

    first.reset();
    QuietLog nextLog;
    auto next = SqliteStore::open(dir.path(), nextLog);
    EXPECT_FALSE(dynamic_cast<const SqliteStore&>(*next).guest()) << "ownership ends with the owner";
    EXPECT_EQ(next->read("coins", -1), 1150);
}

// A store file replaced (another file moved over it) or removed while the game runs: the values went to
// a file no restart finds, until the store follows the name to the file there now.
TEST_F(StoreFaults, AStoreReplacedWhileRunningGetsThisSessionsValues) {
    struct Case {
        const char* name;
        bool removed;       // else another store's file is moved over it
        bool byCheckpoint;  // noticed at a pause or the exit, not at a write
    };
    const Case cases[] = {
        {"replaced, then a write", false, false},
        {"replaced, then the exit", false, true},
        {"removed, then a write", true, false},
    };
    int32_t level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++level;  // a value each case changes, so its write does reach the disk
        StoreDir other;
        {
            QuietLog log;
            SqliteStore::open(other.path(), log)->write("coins", 7);
        }
        QuietLog log;
        auto store = SqliteStore::open(dir.path(), log);
        store->write("coins", 26300);
        store->write("level", level);
        if (c.removed)
            std::filesystem::remove(dir.db());
        else
            std::filesystem::rename(other.db(), dir.db());
        if (c.byCheckpoint)
            store.reset();
        else
            store->write("levelshow", level);
        if (store) {
            EXPECT_EQ(store->unsaved(), 0u);
            EXPECT_EQ(store->stored("coins", -1), 26300);
        }
        EXPECT_EQ(onDisk(dir.db())["coins"], 26300) << "what the store reported is what a restart finds";
        EXPECT_EQ(onDisk(dir.db())["level"], level);
        EXPECT_NE(log.captured().back().text.find("replaced"), std::string::npos);
    }
}

// Random faults over many rounds of play: after each round a look at the file with the faults gone
// must find every value the store reported as stored (or the newer one it was still trying to save).
TEST_F(StoreFaults, RandomFaultsLoseNothingTheFileAcknowledged) {
    const char* env = std::getenv("BRICKWAY_FAULT_ROUNDS");
    const int rounds = env ? std::atoi(env) : 300;
    std::mt19937 random(14);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const std::vector<std::string> keys = {"coins", "level", "levelshow", "charno", "bg", "matno", "skin1"};

    auto log = std::make_unique<QuietLog>();
    std::unique_ptr<SettingsStore> store = SqliteStore::open(dir.path(), *log);
    int refused = 0, reopened = 0, locks = 0;
    std::size_t expectedAside = 0;
    bool foreignThere = false;  // planted and not set aside yet (an open that cannot read leaves it)
    const std::vector<const char*> foreign = {
        "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END",
        "DROP TABLE settings; CREATE TABLE settings(key TEXT COLLATE NOCASE PRIMARY KEY, value INTEGER)",
        "DROP TABLE settings; CREATE TABLE settings(key INTEGER PRIMARY KEY, value INTEGER)",
        "CREATE UNIQUE INDEX one_value ON settings(value)",
    };
    std::map<std::string, int64_t> acknowledged = onDisk(dir.db());
    std::map<std::string, int64_t> closedWith;  // what the last store closed holding
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        switch (random() % 9) {
            case 0:
                vfs.plan.heal();
                break;
            case 1:
            case 2:
                vfs.plan.writeFault = SQLITE_FULL;
                vfs.plan.writeBudget = int64_t(random() % 20000);
                break;
            case 3:
                vfs.plan.writeFault = SQLITE_IOERR_WRITE;
                vfs.plan.writeBudget = int64_t(random() % 20000);
                vfs.plan.failSync = chance(50);
                break;
            case 4:
                vfs.plan.readOnlyDatabases = true;
                break;
            case 5:
                vfs.plan.failShm = chance(30);
                break;
            case 6:  // another process holds the file for a while; at times past what opening waits
                vfs.plan.lockHeldMicros = int64_t(random() % 8'000'000);
                ++locks;
                break;
            case 7:  // a small disk that the log must not fill
                vfs.plan.diskBytes = vfs.diskUsed() + int64_t(random() % 300'000);
                break;
            case 8:  // a read-only place, where not even the log's index can be made
                vfs.plan.readOnlyDatabases = true;
                vfs.plan.noShmFile = true;
                break;
        }
        bool planted = false;  // an open this round met a foreign table, and may have set it aside
        if (chance(15)) {      // the game is closed and started again on the misbehaving disk
            // Closing may still save what was waiting.
            closedWith.clear();
            for (const std::string& key : keys) closedWith[key] = store->read(key, -999999);
            store.reset();
            if (!foreignThere && chance(10)) {
                // Someone else's table under the store's name: set aside at the open, nothing carried over.
                const FaultPlan during = vfs.plan;
                vfs.plan.heal();
                sqlite3* other = nullptr;
                if (sqlite3_open(dir.db().c_str(), &other) == SQLITE_OK &&
                    sqlite3_exec(other, foreign[random() % foreign.size()], nullptr, nullptr, nullptr) ==
                        SQLITE_OK) {
                    ++expectedAside;
                    foreignThere = true;
                }
                sqlite3_close(other);
                acknowledged = onDisk(dir.db());
                vfs.plan = during;
                closedWith.clear();
            }
            log = std::make_unique<QuietLog>();
            const std::size_t asideBefore = asideFiles(dir.path()).size();
            store = SqliteStore::open(dir.path(), *log);
            planted = foreignThere;
            if (asideFiles(dir.path()).size() > asideBefore) foreignThere = false;
            ++reopened;
        }
        const int writes = 1 + int(random() % 8);
        for (int w = 0; w < writes; ++w)
            store->write(keys[random() % keys.size()], int32_t(random() % 100000) - 1000);
        if (chance(30)) store->checkpoint();
        refused += int(store->unsaved() > 0);

        vfs.plan.heal();
        const std::map<std::string, int64_t> disk = onDisk(dir.db());
        if (!isOnDisk(*store)) {
            // The stand-in of a file that could not be read must leave the file exactly as it was,
            // and must not report anything as stored.
            for (const std::string& key : keys) {
                auto it = disk.find(key);
                const int64_t found = it == disk.end() ? -999999 : it->second;
                const int64_t before = acknowledged.count(key) ? acknowledged.at(key) : -999999;
                if (!planted && found != before && found != closedWith[key])
                    ADD_FAILURE() << key << ": the file changed to " << found
                                  << " under a store that could not read it";
                EXPECT_EQ(store->stored(key, -999999), -999999) << key;
            }
            acknowledged = disk;
            continue;
        }
        for (const std::string& key : keys) {
            const int32_t kept = store->stored(key, -999999);
            const int32_t latest = store->read(key, -999999);
            auto it = disk.find(key);
            const int64_t found = it == disk.end() ? -999999 : it->second;
            if (found != kept && found != latest)
                ADD_FAILURE() << key << ": the file holds " << found << ", the store said " << kept
                              << " was stored (latest " << latest << ")";
        }
        ASSERT_LE(asideFiles(dir.path()).size(), expectedAside) << "a healthy file was set aside";
        acknowledged = disk;
    }
    store.reset();
    std::printf(
        "[   NOTE   ] %d rounds, %d with values waiting, %d restarts, %d writes refused, %d locks, "
        "%zu foreign tables set aside\n",
        rounds, refused, reopened, vfs.refusedWrites(), locks, asideFiles(dir.path()).size());
    EXPECT_GT(refused, rounds / 10) << "the faults did not bite";
}

}  // namespace
}  // namespace bw::test
