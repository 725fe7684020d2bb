#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/settings_store.h"
#include "platform/store/memory_store.h"
#include "platform/store/owner_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bw {

class Log;

/// The player's progress on disk: one SQLite file, `progress.db`, in the data folder. Every value is
/// also held in memory, so `read` runs no SQL and is cheap enough for the main loop; `write` updates
/// the memory copy and then the file, one transaction per call. Single-threaded, like the game loop.
///
/// The store never blocks a frame for long: during play a lock held by another process is waited for a
/// couple of milliseconds at most. Opening, before the first frame, waits up to a few seconds for a lock
/// to pass, reading included, so the player sees their progress after a tool or a closing copy let go. A
/// write the disk refuses (full, read-only, locked, failing) is kept in memory, one warning says so, and
/// every later write and checkpoint tries again to save all that is waiting; `stored` tells what the file
/// holds meanwhile. Nothing acknowledged by the file is ever given up.
class SqliteStore final : public SettingsStore {
public:
    /// Name of the database file inside the data folder.
    static constexpr std::string_view kFileName = "progress.db";

    /// Opens (creating `dir` and the file if needed) the store in `dir`. Only a file that is really
    /// damaged (not a database, corrupt, failing the integrity check, or of a foreign layout) is renamed
    /// aside and replaced by a fresh one. A healthy file that cannot be written now (read-only, disk
    /// full, locked, I/O errors) is read and played from, and written once it can be; in a place where not
    /// even the log's index can be made (a read-only mount, another user's folder) a file with no log to
    /// replay is read as it stands (immutable). If no file can be read at all, a MemoryStore is returned and
    /// the file is left as it is. Each of these says why in one warning line in `log`. Never null. `log` must
    /// outlive the store.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dir, Log& log);

    /// Runs a full checkpoint (saving what is still waiting, if it can) and closes the file.
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// The value under `key` from the in-memory copy, or `fallback`. Runs no SQL.
    int32_t read(std::string_view key, int32_t fallback) const override;
    /// Stores `value` under `key`; once it is in the write-ahead log a killed process keeps it. Rewriting
    /// the value a key already holds does no disk work unless values are waiting to be saved.
    void write(std::string_view key, int32_t value) override;
    /// Saves waiting values, then folds the write-ahead log into the database file
    /// (`PRAGMA wal_checkpoint(FULL)`).
    void checkpoint() override;
    /// The value under `key` as the file holds it (the last write the file acknowledged), or `fallback`.
    int32_t stored(std::string_view key, int32_t fallback) const override;
    /// Number of keys whose last written value the file has not taken yet.
    std::size_t unsaved() const override { return pending_.size(); }

    /// The database file this store writes to.
    const std::filesystem::path& file() const { return file_; }
    /// True while the file could only be opened for reading; each save attempt tries to reopen it.
    bool readOnly() const { return readOnly_; }
    /// True when another running copy of the game owned the file at open: this store saves nothing.
    bool guest() const { return guest_; }

private:
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    struct Handles;

    SqliteStore(Log& log, std::filesystem::path file, Handles&& handles, OwnerLock owner, bool guest);
    void adopt(Handles&& handles);
    bool replaced() const;
    void followReplacement();
    int upsert(std::string_view key, int32_t value);
    bool saveWaiting();
    bool reopenWritable(std::string& reason);
    void failed(std::string_view what, std::string_view why);
    void saved(std::size_t count);

    Log& log_;
    std::filesystem::path file_;
    // Held until the file is closed, so no other copy starts writing while this one still does.
    OwnerLock owner_;
    // Another running copy owns the file: nothing is written to it.
    bool guest_ = false;
    // Which file `file_` named when it was opened; another one there means it was replaced.
    uint64_t device_ = 0, inode_ = 0;
    MemoryStore cache_;    // what this run reads: the file's values and every write since
    MemoryStore durable_;  // what the file holds, as far as this store knows
    // Keys whose value in `cache_` the file has not acknowledged yet.
    std::set<std::string, std::less<>> pending_;
    // Declared before the statements so it is closed after they are finalised.
    std::unique_ptr<sqlite3, CloseDb> db_;
    std::unique_ptr<sqlite3_stmt, Finalize> upsert_;
    std::unique_ptr<sqlite3_stmt, Finalize> checkpoint_;
    bool readOnly_ = false;
    // Set from the first refused save until values are saved again, so an outage gives one line.
    bool refusing_ = false;
    // Set once a checkpoint has failed: the values are safe in the write-ahead log, one line is enough.
    bool checkpointWarned_ = false;
};

}  // namespace bw
