#pragma once
// What opening the store's file shares with the store itself: the handles of a
// file that has been opened and checked, and the few settings both sides use.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/store/sqlite_store.h"

namespace bw::store_detail {

// How long a statement waits for a lock held by another connection before giving up. Only a second
// copy of the game (or a tool inspecting the file) ever holds one. During play a wait comes out of a
// frame, so it is kept to a sliver of one: a value that meets a lock waits in memory for the next try.
constexpr int kBusyTimeoutMs = 2;

// Opening happens once, before the first frame, and waits out a lock that passes (a tool that had the
// file open, another copy of the game finishing its last write): starting from defaults instead would
// show the player's progress as gone for the whole session. One budget for the whole open, every
// statement and every attempt (writable, then read-only) drawing from it, so a lock that does not pass
// holds start-up up for this long once.
constexpr int kOpenWaitMs = 5000;

struct OpenWait {
    int leftMs = kOpenWaitMs;
    int waitedMs = 0;
    // SQLite's busy handler: sleeps through SQLite (so a test's VFS sees every wait) until the budget is
    // spent.
    static int onBusy(void* self, int attempts);
};

// The message of a failed call, with the result code's own text when the connection has none.
std::string errorText(sqlite3* db, int rc);

}  // namespace bw::store_detail

namespace bw {

// Everything an opened and checked file gives the store. Built apart from the store so a file that
// fails half-way releases its handles (and can be renamed) before anything else happens.
struct SqliteStore::Handles {
    // Damaged: the file itself is bad. Unavailable: the file may be fine, but the disk, a lock or the
    // permissions refuse what was asked; such a file must be left exactly as it is.
    enum class Result { Ok, Damaged, Unavailable };
    // Immutable: read without any lock or index file, for a place where even those cannot be made (a
    // read-only mount, a folder of another user's). Only exact while no write-ahead log holds values.
    enum class Mode { ReadWrite, ReadOnly, Immutable };

    // Declared before the statements so it is closed after they are finalised.
    std::unique_ptr<sqlite3, CloseDb> db;
    std::unique_ptr<sqlite3_stmt, Finalize> upsert;
    std::unique_ptr<sqlite3_stmt, Finalize> checkpoint;
    MemoryStore cache;
    int skipped = 0;
    std::string journalMode;
    bool readOnly = false;
    // The result code of the call that failed, if one did.
    int failure = 0;

    // `wait` is the open's budget for locks; without one a lock is waited for a sliver of a frame.
    Result open(const std::filesystem::path& file, Mode mode, std::string& reason,
                store_detail::OpenWait* wait = nullptr);
    // Opens `file` for reading only, in whatever way it can be read.
    Result openForReading(const std::filesystem::path& file, std::string& reason,
                          store_detail::OpenWait& wait);

private:
    Result fail(int rc, std::string why, std::string& reason);
    Result damaged(std::string why, std::string& reason);
    int prepare(const char* sql, std::unique_ptr<sqlite3_stmt, Finalize>& out);
    Result checkLayout(bool& hasTable, std::string& reason);
    Result load(std::string& reason);
};

}  // namespace bw
