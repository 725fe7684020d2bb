#include "platform/store/sqlite_store.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/store/sqlite_handles.h"

namespace bw {

namespace fs = std::filesystem;
using store_detail::errorText;
using store_detail::kBusyTimeoutMs;

namespace store_detail {

std::string errorText(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return message && *message ? message : sqlite3_errstr(rc);
}

}  // namespace store_detail

void SqliteStore::CloseDb::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteStore::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStore::SqliteStore(Log& log, fs::path file, Handles&& handles, OwnerLock owner, bool guest)
    : log_(log), file_(std::move(file)), owner_(std::move(owner)), guest_(guest) {
    cache_ = handles.cache;
    adopt(std::move(handles));
    if (guest_) readOnly_ = true;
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
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
        device_ = uint64_t(st.st_dev);
        inode_ = uint64_t(st.st_ino);
    }
}

bool SqliteStore::replaced() const {
    struct stat st {};
    return ::stat(file_.c_str(), &st) != 0 || uint64_t(st.st_dev) != device_ || uint64_t(st.st_ino) != inode_;
}

// The file at the store's path is not the one it has open (another file moved over it, or it was
// removed): what that one takes no restart will find. The store moves to the file there now (a fresh
// one if there is none) and saves into it every value of this session it does not hold, so that what
// the player saw is what the next start finds.
void SqliteStore::followReplacement() {
    // The old file is closed first: its log and index are under the names the new file uses, and
    // closing folds the log into the old file and removes them, so the new file never replays them.
    checkpoint_.reset();
    upsert_.reset();
    db_.reset();
    Handles handles;
    std::string reason;
    if (handles.open(file_, Handles::Mode::ReadWrite, reason) == Handles::Result::Ok) {
        adopt(std::move(handles));
    } else {
        durable_ = MemoryStore();  // nothing is known of what is there; every save tries to reopen it
        readOnly_ = true;
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0) {
            device_ = uint64_t(st.st_dev);
            inode_ = uint64_t(st.st_ino);
        }
    }
    for (const auto& [key, value] : cache_.values())
        if (const int32_t* there = durable_.find(key); !there || *there != value) pending_.emplace(key);
    log_.warn(
        fmt::format("progress store: {} was replaced while the game ran; saving the {} value(s) of "
                    "this session it lacks into the file there now",
                    file_.string(), pending_.size()));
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
    if (!guest_ && replaced()) followReplacement();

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
    if (handles.open(file_, Handles::Mode::ReadWrite, reason) != Handles::Result::Ok) return false;
    // Keys this run has not written keep what the file holds now; the waiting ones are written below.
    adopt(std::move(handles));
    return true;
}

bool SqliteStore::saveWaiting() {
    if (pending_.empty()) return true;
    if (guest_) return false;  // said once at open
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
    if (!guest_ && replaced()) followReplacement();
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
