#include "platform/store/sqlite_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// The tail of every warning that leaves the game on the in-memory store.
constexpr std::string_view kNotSaved = "progress starts from defaults and will not be saved this session";

// How long a statement waits for a lock held by another connection before giving up. Only a second
// copy of the game (or a tool inspecting the file) ever holds one. During play a wait comes out of a
// frame, so it is kept to a sliver of one: a value that meets a lock waits in memory for the next try.
// Opening happens once, before the first frame, and may wait longer for another writer to finish.
constexpr int kBusyTimeoutMs = 2;
constexpr int kOpenBusyTimeoutMs = 250;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM settings";
// Fails to prepare on a table whose key is not unique, which is how a foreign layout is caught.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(FULL)";

// What SQLite says of the file itself, as opposed to of the disk, the lock or the permissions: only
// these (and a failed integrity check or a foreign layout) are reason to set a file aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The message of a failed call, with the result code's own text when the connection has none.
std::string errorText(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return message && *message ? message : sqlite3_errstr(rc);
}

constexpr const char* kTableExists = "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'";

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// SQLite's integrity report spans lines; the log wants one line per event.
std::string oneLine(std::string text) {
    constexpr std::string_view kBanner = "*** in database main ***";
    if (text.starts_with(kBanner)) text.erase(0, kBanner.size());
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!out.empty() && out.back() != ' ') out += ';';
            c = ' ';
        }
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out;
}

std::string withSuffix(const fs::path& file, std::string_view suffix) {
    return file.string() + std::string(suffix);
}

// Moves `file` and its -wal/-shm companions to `<name>.corrupt-<unix seconds>[-n]` next to it, so the
// player's old data stays on disk for inspection. The companions go first: a write-ahead log left behind
// under the old name would be replayed into the fresh database.
bool setAside(const fs::path& file, fs::path& aside, std::string& error) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    const std::string stem = fmt::format("{}.corrupt-{}", file.filename().string(), seconds);
    std::error_code ec;
    for (int n = 1;; ++n) {
        if (n > 1000) {
            error = "no free name to move it to";
            return false;
        }
        aside = file.parent_path() / (n == 1 ? stem : fmt::format("{}-{}", stem, n));
        if (!fs::exists(aside, ec) && !fs::exists(withSuffix(aside, "-wal"), ec) &&
            !fs::exists(withSuffix(aside, "-shm"), ec))
            break;
    }
    for (std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path from = withSuffix(file, suffix);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, withSuffix(aside, suffix), ec);
        if (ec) fs::remove(from, ec);
        if (ec) {
            error = fmt::format("cannot move {}: {}", from.string(), ec.message());
            return false;
        }
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

}  // namespace

void SqliteStore::CloseDb::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteStore::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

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

    Result open(const fs::path& file, Mode mode, int busyTimeoutMs, std::string& reason);

private:
    Result fail(int rc, std::string why, std::string& reason);
    Result damaged(std::string why, std::string& reason);
    int prepare(const char* sql, std::unique_ptr<sqlite3_stmt, Finalize>& out);
    Result load(std::string& reason);
};

SqliteStore::Handles::Result SqliteStore::Handles::fail(int rc, std::string why, std::string& reason) {
    reason = std::move(why);
    checkpoint.reset();
    upsert.reset();
    db.reset();
    return isDamage(rc) ? Result::Damaged : Result::Unavailable;
}

SqliteStore::Handles::Result SqliteStore::Handles::damaged(std::string why, std::string& reason) {
    fail(SQLITE_CORRUPT, std::move(why), reason);
    return Result::Damaged;
}

int SqliteStore::Handles::prepare(const char* sql, std::unique_ptr<sqlite3_stmt, Finalize>& out) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    out.reset(statement);
    return rc;
}

SqliteStore::Handles::Result SqliteStore::Handles::open(const fs::path& file, Mode mode, int busyTimeoutMs,
                                                        std::string& reason) {
    sqlite3* raw = nullptr;
    // The game loop is the only user of the connection, so SQLite's own mutexes are not needed.
    const int flags =
        (mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
        SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    db.reset(raw);  // SQLite hands out a handle even when opening fails; it must still be closed.
    if (rc != SQLITE_OK) return fail(rc, errorText(raw, rc), reason);
    // Closing a connection normally checkpoints the write-ahead log into the file and deletes it. On a
    // file that turns out to be damaged that would rewrite it and drop the log a killed writer left,
    // before either could be set aside; so that waits until the file has passed every check below.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
    // SQLite opens a file it may not write read-only without a word; that is for the caller to decide.
    if (mode == Mode::ReadWrite && readOnly) return fail(SQLITE_READONLY, "the file is read-only", reason);

    // The first statement that reads the file: a file that is not a database fails here.
    std::unique_ptr<sqlite3_stmt, Finalize> statement;
    rc = prepare(mode == Mode::ReadWrite ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode", statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return fail(rc, errorText(db.get(), rc), reason);
    journalMode = columnText(statement.get(), 0);
    statement.reset();

    if (mode == Mode::ReadWrite) {
        // In WAL mode NORMAL skips the fsync per commit: a commit is in the log (the OS holds it) when the
        // write returns, which survives the process being killed; only a power cut can lose the last few.
        rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, errorText(db.get(), rc), reason);
    }

    // The first problem found is reason enough to set the file aside; finding more only costs time.
    rc = prepare("PRAGMA quick_check(1)", statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return fail(rc, errorText(db.get(), rc), reason);
    if (std::string verdict = columnText(statement.get(), 0); verdict != "ok")
        return damaged("integrity check failed: " + oneLine(verdict), reason);
    statement.reset();

    if (mode == Mode::ReadOnly) {
        // A file that cannot be written cannot be given its table either; without one it holds nothing.
        rc = prepare(kTableExists, statement);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, errorText(db.get(), rc), reason);
        const bool hasTable = rc == SQLITE_ROW;
        statement.reset();
        return hasTable ? load(reason) : Result::Ok;
    }

    rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, errorText(db.get(), rc), reason);
    if (Result r = load(reason); r != Result::Ok) return r;
    if ((rc = prepare(kUpsert, upsert)) != SQLITE_OK ||
        (rc = prepare(kCheckpoint, checkpoint)) != SQLITE_OK) {
        if ((rc & 0xff) != SQLITE_ERROR) return fail(rc, errorText(db.get(), rc), reason);
        return damaged(fmt::format("unexpected table layout: {}", errorText(db.get(), rc)), reason);
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Result::Ok;
}

SqliteStore::Handles::Result SqliteStore::Handles::load(std::string& reason) {
    std::unique_ptr<sqlite3_stmt, Finalize> select;
    int rc = prepare(kSelectAll, select);
    if (rc != SQLITE_OK) {
        // A plain SQL error on a file that has passed its checks is a table of someone else's making.
        if ((rc & 0xff) != SQLITE_ERROR) return fail(rc, errorText(db.get(), rc), reason);
        return damaged(fmt::format("unexpected table layout: {}", errorText(db.get(), rc)), reason);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        // Only a tampered file holds anything but text keys and 32-bit values. Such rows are skipped
        // rather than clamped: the game's fallback is a sane value, a clamped one (two billion coins,
        // level 2147483647) is not. The row stays in the file until the key is written again.
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER) {
            ++skipped;
            continue;
        }
        const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            ++skipped;
            continue;
        }
        cache.write(columnText(select.get(), 0), static_cast<int32_t>(value));
    }
    if (rc != SQLITE_DONE) return fail(rc, errorText(db.get(), rc), reason);
    return Result::Ok;
}

std::unique_ptr<SettingsStore> SqliteStore::open(const fs::path& dir, Log& log) {
    const fs::path file = dir / kFileName;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log.warn(fmt::format("progress store: cannot create the folder {} ({}); {}", dir.string(),
                             ec.message(), kNotSaved));
        return std::make_unique<MemoryStore>(true);
    }

    auto opened = [&](Handles&& handles, const std::string& refused) -> std::unique_ptr<SettingsStore> {
        if (handles.journalMode != "wal")
            log.warn(fmt::format("progress store: {} runs without a write-ahead log (journal mode '{}')",
                                 file.string(), handles.journalMode));
        if (handles.skipped > 0)
            log.warn(
                fmt::format("progress store: ignored {} value(s) in {} that are not 32-bit integers; "
                            "those keys read as defaults",
                            handles.skipped, file.string()));
        if (handles.readOnly)
            log.warn(
                fmt::format("progress store: {} cannot be written ({}); playing from the {} value(s) it "
                            "holds, and changes are saved once it can be written",
                            file.string(), refused, handles.cache.size()));
        else
            log.info(fmt::format("progress store: {} ({} values)", file.string(), handles.cache.size()));
        return std::unique_ptr<SettingsStore>(new SqliteStore(log, file, std::move(handles)));
    };

    Handles handles;
    std::string reason;
    Handles::Result result = handles.open(file, Handles::Mode::ReadWrite, kOpenBusyTimeoutMs, reason);
    if (result == Handles::Result::Ok) return opened(std::move(handles), {});
    if (!fs::exists(file, ec)) {
        // Nothing to set aside or read: the folder itself refuses the file.
        log.warn(fmt::format("progress store: cannot create {} ({}); {}", file.string(), reason, kNotSaved));
        return std::make_unique<MemoryStore>(true);
    }
    if (result == Handles::Result::Unavailable) {
        // Read-only, full, locked or failing: no sign of damage, so the file is left alone. If it can be
        // read, the game plays from it and saves into it once it can.
        Handles reader;
        std::string readReason;
        result = reader.open(file, Handles::Mode::ReadOnly, kOpenBusyTimeoutMs, readReason);
        if (result == Handles::Result::Ok) return opened(std::move(reader), reason);
        if (result == Handles::Result::Unavailable) {
            log.warn(
                fmt::format("progress store: {} cannot be used now ({}) nor read ({}); left as it is; {}",
                            file.string(), reason, readReason, kNotSaved));
            return std::make_unique<MemoryStore>(true);
        }
        reason = readReason;  // reading it found the damage
    }

    fs::path aside;
    std::string moveError;
    if (!setAside(file, aside, moveError)) {
        log.warn(fmt::format("progress store: {} cannot be used ({}) nor moved aside ({}); {}", file.string(),
                             reason, moveError, kNotSaved));
        return std::make_unique<MemoryStore>(true);
    }
    log.warn(
        fmt::format("progress store: {} cannot be used ({}); moved it to {}; progress starts from defaults",
                    file.string(), reason, aside.string()));

    Handles fresh;
    if (fresh.open(file, Handles::Mode::ReadWrite, kOpenBusyTimeoutMs, reason) == Handles::Result::Ok)
        return opened(std::move(fresh), {});
    log.warn(
        fmt::format("progress store: cannot create a fresh {} ({}); {}", file.string(), reason, kNotSaved));
    return std::make_unique<MemoryStore>(true);
}

SqliteStore::SqliteStore(Log& log, fs::path file, Handles&& handles) : log_(log), file_(std::move(file)) {
    cache_ = handles.cache;
    adopt(std::move(handles));
    // Opening said the file cannot be written; the saves it refuses need no line of their own.
    refusing_ = readOnly_;
}

void SqliteStore::adopt(Handles&& handles) {
    // The old statements go before the connection they belong to.
    checkpoint_.reset();
    upsert_.reset();
    durable_ = std::move(handles.cache);
    db_ = std::move(handles.db);
    upsert_ = std::move(handles.upsert);
    checkpoint_ = std::move(handles.checkpoint);
    readOnly_ = handles.readOnly;
    // From here on a lock costs a frame at most a sliver of its time.
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
}

SqliteStore::~SqliteStore() {
    checkpoint();
    if (pending_.empty()) return;
    std::string keys;
    for (const std::string& key : pending_) keys += (keys.empty() ? "'" : ", '") + key + "'";
    log_.warn(
        fmt::format("progress store: {}: closed with {} value(s) the file never took ({}); they are lost",
                    file_.string(), pending_.size(), keys));
}

int32_t SqliteStore::read(std::string_view key, int32_t fallback) const {
    return cache_.read(key, fallback);
}

int32_t SqliteStore::stored(std::string_view key, int32_t fallback) const {
    return durable_.read(key, fallback);
}

int SqliteStore::upsert(std::string_view key, int32_t value) {
    sqlite3_stmt* statement = upsert_.get();
    // An empty view may have a null data pointer, which SQLite would bind as NULL rather than ''.
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(statement, 2, value);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);  // The key's buffer belongs to the caller; drop it now.
    return rc;
}

void SqliteStore::write(std::string_view key, int32_t value) {
    const int32_t* current = cache_.find(key);
    const bool unchanged = current && *current == value;
    // Game code may store the same value every frame; that needs no disk work once it is on disk.
    if (unchanged && pending_.empty()) return;
    if (!unchanged) cache_.write(key, value);

    if (pending_.empty() && !readOnly_) {
        // The usual case: one autocommitted statement, no bookkeeping beyond the copy of what is on disk.
        const int rc = upsert(key, value);
        if (rc == SQLITE_DONE) {
            durable_.write(key, value);
            return;
        }
        pending_.emplace(key);
        failed(fmt::format("saving '{}' failed", key), errorText(db_.get(), rc));
        return;
    }
    // Values are already waiting: this one joins them, unless the file already holds it.
    if (const int32_t* onDisk = durable_.find(key); onDisk && *onDisk == value) {
        if (auto it = pending_.find(key); it != pending_.end()) pending_.erase(it);
    } else if (pending_.find(key) == pending_.end()) {
        pending_.emplace(key);
    }
    saveWaiting();
}

bool SqliteStore::reopenWritable(std::string& reason) {
    Handles handles;
    if (handles.open(file_, Handles::Mode::ReadWrite, kBusyTimeoutMs, reason) != Handles::Result::Ok)
        return false;
    // Keys this run has not written keep what the file holds now; the waiting ones are written below.
    adopt(std::move(handles));
    return true;
}

bool SqliteStore::saveWaiting() {
    if (pending_.empty()) return true;
    if (readOnly_) {
        std::string reason;
        if (!reopenWritable(reason)) {
            failed("the file cannot be written", reason);
            return false;
        }
    }
    // All waiting values in one transaction: one lock to take, one commit, all or none.
    sqlite3* db = db_.get();
    const bool several = pending_.size() > 1;
    int rc = several ? sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    std::string what = "saving waiting values failed";
    if (rc == SQLITE_OK) {
        for (const std::string& key : pending_) {
            rc = upsert(key, cache_.read(key, 0));
            if (rc != SQLITE_DONE) {
                what = fmt::format("saving '{}' failed", key);
                break;
            }
            rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK && several) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = errorText(db, rc);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        failed(what, why);
        return false;
    }
    for (const std::string& key : pending_) durable_.write(key, cache_.read(key, 0));
    const std::size_t count = pending_.size();
    pending_.clear();
    saved(count);
    return true;
}

void SqliteStore::checkpoint() {
    saveWaiting();
    if (readOnly_) return;
    // The row (busy, log frames, checkpointed frames) only matters when another connection holds the
    // log open, which the game never does; a real failure comes back as the step's result. A failed
    // checkpoint loses nothing: the values stay in the write-ahead log, which the next open replays.
    const int rc = sqlite3_step(checkpoint_.get());
    // While saves are refused the disk has already had its line.
    if (rc != SQLITE_ROW && !checkpointWarned_ && !refusing_) {
        checkpointWarned_ = true;
        log_.warn(
            fmt::format("progress store: {}: checkpoint failed ({}); the values stay in its write-ahead log",
                        file_.string(), errorText(db_.get(), rc)));
    }
    sqlite3_reset(checkpoint_.get());
}

void SqliteStore::failed(std::string_view what, std::string_view why) {
    if (refusing_) return;
    refusing_ = true;
    log_.warn(
        fmt::format("progress store: {}: {} ({}); {} value(s) kept for now and saved as soon as the "
                    "file takes writes again",
                    file_.string(), what, why, pending_.size()));
}

void SqliteStore::saved(std::size_t count) {
    if (!refusing_) return;
    refusing_ = false;
    log_.info(fmt::format("progress store: {} takes writes again; saved {} waiting value(s)", file_.string(),
                          count));
}

}  // namespace bw
