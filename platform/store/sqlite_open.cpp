// Opening the progress store's file: the checks that tell a damaged file from
// one the disk, a lock or the permissions refuse for now, and the recovery of a
// damaged one (set aside, replaced by a fresh file).
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/store/owner_lock.h"
#include "platform/store/sqlite_handles.h"
#include "platform/store/sqlite_store.h"

namespace bw {

namespace fs = std::filesystem;
using store_detail::errorText;
using store_detail::OpenWait;

int OpenWait::onBusy(void* self, int /*attempts*/) {
    auto& wait = *static_cast<OpenWait*>(self);
    if (wait.leftMs <= 0) return 0;
    constexpr int kStepMs = 10;
    const int slept = sqlite3_sleep(std::min(wait.leftMs, kStepMs));
    wait.leftMs -= std::max(slept, 1);
    wait.waitedMs += std::max(slept, 1);
    return 1;
}

namespace {

// The tail of every warning that leaves the game on the in-memory store.
constexpr std::string_view kNotSaved = "progress starts from defaults and will not be saved this session";

// The table as the store makes it, which is also the text SQLite keeps of it.
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM settings";
// Fails to prepare on a table whose key is not unique, which is how a foreign layout is caught.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(FULL)";

// Left alone, the write-ahead log grows about a page (4 KB) a write until a checkpoint at 1,000 pages:
// 4 MB, which fills a small partition or a nearly full phone before the store ever folds it back. Folding
// every 64 pages bounds it to about 260 KB, and the size limit truncates a longer log (one an older build
// left) back to that once it is folded. A fold costs two syncs, so it comes one write in 64.
constexpr const char* kLogSettings =
    "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=64; PRAGMA journal_size_limit=266240";

// What SQLite says of the file itself, as opposed to of the disk, the lock or the permissions: only
// these (and a failed integrity check or a foreign layout) are reason to set a file aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Every object under the table's name, or attached to it (indexes, triggers); names compare as SQL's do.
constexpr const char* kSchemaOfTable =
    "SELECT type, sql FROM sqlite_schema WHERE name = 'settings' COLLATE NOCASE OR tbl_name = 'settings' "
    "COLLATE NOCASE";

// A CREATE statement in one spelling: lower case, whitespace only where it parts two words.
std::string canonicalSql(std::string_view sql) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string out;
    bool gap = false;
    for (const char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        if (gap && !out.empty() && word(out.back()) && word(c)) out += ' ';
        gap = false;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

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

// The first of the store's files that exists but is not a regular file (a FIFO, a device, a folder),
// or an empty string. SQLite would open a FIFO and block in its first read for good.
std::string notRegular(const fs::path& file) {
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        const fs::path path = withSuffix(file, suffix);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) return path.filename().string();
    }
    return {};
}

// `file` as a URI that opens it immutable: every byte but the unreserved ones and '/' escaped.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~')
            uri += char(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    return uri + "?immutable=1";
}

// Whether a write-ahead log beside `file` may hold values the database file does not; an immutable
// read would miss them and show older progress.
bool logMayHoldValues(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(withSuffix(file, "-wal"), ec);
    return !ec && size > 0;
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
    if (!fs::exists(fs::symlink_status(file, ec))) return true;  // only a companion was in the way
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

}  // namespace

SqliteStore::Handles::Result SqliteStore::Handles::fail(int rc, std::string why, std::string& reason) {
    reason = std::move(why);
    failure = rc;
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

SqliteStore::Handles::Result SqliteStore::Handles::open(const fs::path& file, Mode mode, std::string& reason,
                                                        OpenWait* wait) {
    sqlite3* raw = nullptr;
    // The game loop is the only user of the connection, so SQLite's own mutexes are not needed.
    const int flags = (mode == Mode::ReadWrite  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                       : mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                                : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) |
                      SQLITE_OPEN_NOMUTEX;
    const std::string name = mode == Mode::Immutable ? immutableUri(file) : file.string();
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);  // SQLite hands out a handle even when opening fails; it must still be closed.
    if (rc != SQLITE_OK) return fail(rc, errorText(raw, rc), reason);
    // Closing a connection normally checkpoints the write-ahead log into the file and deletes it. On a
    // file that turns out to be damaged that would rewrite it and drop the log a killed writer left,
    // before either could be set aside; so that waits until the file has passed every check below.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db.get(), 1);
    if (wait)
        sqlite3_busy_handler(db.get(), &OpenWait::onBusy, wait);
    else
        sqlite3_busy_timeout(db.get(), store_detail::kBusyTimeoutMs);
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
        rc = sqlite3_exec(db.get(), kLogSettings, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, errorText(db.get(), rc), reason);
    }

    // The first problem found is reason enough to set the file aside; finding more only costs time.
    rc = prepare("PRAGMA quick_check(1)", statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return fail(rc, errorText(db.get(), rc), reason);
    if (std::string verdict = columnText(statement.get(), 0); verdict != "ok")
        return damaged("integrity check failed: " + oneLine(verdict), reason);
    statement.reset();

    bool hasTable = false;
    if (Result r = checkLayout(hasTable, reason); r != Result::Ok) return r;
    // A file that cannot be written cannot be given its table either; without one it holds nothing.
    if (mode != Mode::ReadWrite) return hasTable ? load(reason) : Result::Ok;
    if (!hasTable) {
        rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, errorText(db.get(), rc), reason);
    }
    if (Result r = load(reason); r != Result::Ok) return r;
    if ((rc = prepare(kUpsert, upsert)) != SQLITE_OK ||
        (rc = prepare(kCheckpoint, checkpoint)) != SQLITE_OK) {
        if ((rc & 0xff) != SQLITE_ERROR) return fail(rc, errorText(db.get(), rc), reason);
        return damaged(fmt::format("unexpected table layout: {}", errorText(db.get(), rc)), reason);
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Result::Ok;
}

// A table of the right name but another making (an extra column, a key of another type or collation, a
// constraint or a trigger) may read, yet refuse every write or find keys the store did not write: the
// game would play a session that is never saved. Only the store's own layout, and nothing attached to
// it, is taken.
SqliteStore::Handles::Result SqliteStore::Handles::checkLayout(bool& hasTable, std::string& reason) {
    std::unique_ptr<sqlite3_stmt, Finalize> statement;
    int rc = prepare(kSchemaOfTable, statement);
    const std::string ours = canonicalSql(kCreateTable);
    std::string foreign;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const std::string type = columnText(statement.get(), 0);
        const std::string sql = columnText(statement.get(), 1);
        if (type == "table" && canonicalSql(sql) == ours && !hasTable)
            hasTable = true;
        else if (foreign.empty())
            foreign = fmt::format("{} '{}'", type, oneLine(sql));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return fail(rc, errorText(db.get(), rc), reason);
    if (!foreign.empty()) return damaged("unexpected table layout: " + foreign, reason);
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

// Through the log and its index where it can, else (in a place where not even the index can be made)
// the file as it stands, when no log holds values it lacks.
SqliteStore::Handles::Result SqliteStore::Handles::openForReading(const fs::path& file, std::string& reason,
                                                                  OpenWait& wait) {
    const Result result = open(file, Mode::ReadOnly, reason, &wait);
    const int primary = failure & 0xff;
    const bool locked = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    // Never past a lock: the file may be half-way through another process's write.
    if (result != Result::Unavailable || locked || logMayHoldValues(file)) return result;
    Handles still;
    std::string stillReason;
    if (still.open(file, Mode::Immutable, stillReason, &wait) != Result::Ok) return result;
    *this = std::move(still);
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

    OpenWait wait;
    std::string lockReason;
    OwnerLock owner = OwnerLock::take(dir, lockReason);
    if (owner.state() == OwnerLock::State::HeldElsewhere) {
        // Another running copy owns the store: this one plays from what the file holds and saves
        // nothing, so neither overwrites the other's progress and neither reports as saved what is not.
        Handles reader;
        std::string readReason;
        if (reader.openForReading(file, readReason, wait) != Handles::Result::Ok) {
            log.warn(
                fmt::format("progress store: another copy of the game has {} open, and it cannot be "
                            "read ({}); {}",
                            file.string(), readReason, kNotSaved));
            return std::make_unique<MemoryStore>(true);
        }
        log.warn(
            fmt::format("progress store: another copy of the game has {} open; playing from the {} "
                        "value(s) it holds, and nothing of this session is saved",
                        file.string(), reader.cache.size()));
        return std::unique_ptr<SettingsStore>(
            new SqliteStore(log, file, std::move(reader), OwnerLock(), true));
    }
    auto opened = [&](Handles&& handles, const std::string& refused) -> std::unique_ptr<SettingsStore> {
        if (handles.journalMode != "wal" && !handles.readOnly)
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
        if (owner.state() == OwnerLock::State::Unavailable && !handles.readOnly)
            log.info(
                fmt::format("progress store: no owner lock ({}); a second copy is not kept out", lockReason));
        if (wait.waitedMs > 0)
            log.info(fmt::format("progress store: waited {} ms for another process to let go of {}",
                                 wait.waitedMs, file.string()));
        return std::unique_ptr<SettingsStore>(
            new SqliteStore(log, file, std::move(handles), std::move(owner), false));
    };

    Handles handles;
    std::string reason;
    Handles::Result result = Handles::Result::Damaged;
    if (const std::string odd = notRegular(file); !odd.empty())
        reason = fmt::format("{} is not a regular file", odd);
    else
        result = handles.open(file, Handles::Mode::ReadWrite, reason, &wait);
    if (result == Handles::Result::Ok) return opened(std::move(handles), {});
    if (result != Handles::Result::Damaged && !fs::exists(file, ec)) {
        // Nothing to set aside or read: the folder itself refuses the file.
        log.warn(fmt::format("progress store: cannot create {} ({}); {}", file.string(), reason, kNotSaved));
        return std::make_unique<MemoryStore>(true);
    }
    if (result == Handles::Result::Unavailable) {
        // Read-only, full, locked or failing: no sign of damage, so the file is left alone. If it can be
        // read, the game plays from it and saves into it once it can.
        Handles reader;
        std::string readReason;
        result = reader.openForReading(file, readReason, wait);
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
    if (fresh.open(file, Handles::Mode::ReadWrite, reason, &wait) == Handles::Result::Ok)
        return opened(std::move(fresh), {});
    log.warn(
        fmt::format("progress store: cannot create a fresh {} ({}); {}", file.string(), reason, kNotSaved));
    return std::make_unique<MemoryStore>(true);
}

}  // namespace bw
