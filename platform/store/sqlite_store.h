#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/store/memory_store.h"
#include "platform/core/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bw {

class Log;

/// The player's progress on disk: one SQLite file, `progress.db`, in the data folder. Every value is
/// also held in memory, so `read` runs no SQL and is cheap enough for the main loop; `write` updates
/// the memory copy and then the file, one transaction per call. Single-threaded, like the game loop.
class SqliteStore final : public SettingsStore {
public:
    /// Name of the database file inside the data folder.
    static constexpr std::string_view kFileName = "progress.db";

    /// Opens (creating `dir` and the file if needed) the store in `dir`. A file that cannot be opened or
    /// is damaged is renamed aside and a fresh one is made; if no file can be used at all, a MemoryStore
    /// is returned. Either way one warning line in `log` says why. Never null. `log` must outlive it.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dir, Log& log);

    /// Runs a full checkpoint and closes the file.
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// The value under `key` from the in-memory copy, or `fallback`. Runs no SQL.
    int32_t read(std::string_view key, int32_t fallback) const override;
    /// Stores `value` under `key`; on return it is in the write-ahead log, so a killed process keeps it.
    /// Rewriting the value a key already holds does no disk work. A failing disk is logged once and
    /// the value is still kept in memory for this session.
    void write(std::string_view key, int32_t value) override;
    /// Folds the write-ahead log into the database file (`PRAGMA wal_checkpoint(FULL)`).
    void checkpoint() override;

    /// The database file this store writes to.
    const std::filesystem::path& file() const { return file_; }

private:
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    struct Handles;

    SqliteStore(Log& log, std::filesystem::path file, Handles&& handles);
    void warnIoOnce(std::string_view what);

    Log& log_;
    std::filesystem::path file_;
    MemoryStore cache_;
    // Declared before the statements so it is closed after they are finalised.
    std::unique_ptr<sqlite3, CloseDb> db_;
    std::unique_ptr<sqlite3_stmt, Finalize> upsert_;
    std::unique_ptr<sqlite3_stmt, Finalize> checkpoint_;
    // Set once the disk has refused a write or checkpoint, so a full disk gives one line, not one a frame.
    bool ioWarned_ = false;
    // Set when a write did not reach the file: from then on an unchanged value is written again too.
    bool unsaved_ = false;
};

}  // namespace bw
