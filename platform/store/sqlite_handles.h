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
// Opening happens once, before the first frame, and may wait longer for another writer to finish.
constexpr int kBusyTimeoutMs = 2;
constexpr int kOpenBusyTimeoutMs = 250;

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
    enum class Mode { ReadWrite, ReadOnly };

    // Declared before the statements so it is closed after they are finalised.
    std::unique_ptr<sqlite3, CloseDb> db;
    std::unique_ptr<sqlite3_stmt, Finalize> upsert;
    std::unique_ptr<sqlite3_stmt, Finalize> checkpoint;
    MemoryStore cache;
    int skipped = 0;
    std::string journalMode;
    bool readOnly = false;

    Result open(const std::filesystem::path& file, Mode mode, int busyTimeoutMs, std::string& reason);

private:
    Result fail(int rc, std::string why, std::string& reason);
    Result damaged(std::string why, std::string& reason);
    int prepare(const char* sql, std::unique_ptr<sqlite3_stmt, Finalize>& out);
    Result load(std::string& reason);
};

}  // namespace bw
