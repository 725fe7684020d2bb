#pragma once
// A SQLite VFS of the tests' own that forwards to the system's default one and
// can be told to misbehave as a disk does: writes that fail once a byte budget
// is spent (a full disk), writes and syncs that fail outright (a failing
// disk), database files that open read-only (a file without write
// permission, which root would otherwise ignore), and a shared-memory index
// that cannot be made, and a lock another process holds for a while. It also adds up the time SQLite asks to
// sleep, which is how long a busy handler held up its caller.
//
// While a FaultVfs lives it is SQLite's default VFS, so code that opens files
// with no VFS named (the store) goes through it. Single-threaded, like the store.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace bw::test {

/// What the FaultVfs does to the files opened through it. Change it at any time; it applies to the
/// next call.
struct FaultPlan {
    /// Result for a write beyond `writeBudget`: SQLITE_FULL for a full disk, an SQLITE_IOERR_* code for
    /// a failing one; SQLITE_OK writes everything.
    int writeFault = SQLITE_OK;
    /// Bytes that may still be written before writes fail with `writeFault`.
    int64_t writeBudget = 0;
    /// Syncs fail with SQLITE_IOERR_FSYNC (with a failing disk they usually go together with writes).
    bool failSync = false;
    /// Database files open read-only, as a file without write permission does.
    bool readOnlyDatabases = false;
    /// Mapping the write-ahead log's shared-memory index fails, as it does on a full disk when the
    /// index file cannot grow.
    bool failShm = false;
    /// The index cannot be made at all, as in a read-only place (a read-only mount, another user's
    /// folder): mapping it fails as opening its file there does.
    bool noShmFile = false;
    /// Another process holds the file's lock (as `locking_mode=EXCLUSIVE` does) for this many
    /// microseconds of SQLite's own sleeping: every lock is refused as busy until the waits add up to
    /// it, so a lock that passes is modelled without a clock.
    int64_t lockHeldMicros = 0;

    /// Size of the disk that holds the files, in bytes (0: unbounded). A write that would make the files
    /// opened through this VFS (the database and its log) together larger fails as a full disk does.
    int64_t diskBytes = 0;

    /// Clears every fault.
    void heal() { *this = FaultPlan{}; }
};

class FaultVfs {
public:
    FaultVfs() : real_(sqlite3_vfs_find(nullptr)) {
        std::memset(&vfs_, 0, sizeof vfs_);
        vfs_.iVersion = 2;
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "brickway-fault";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultVfs::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
            self(v).sizes_.erase(name);
            return self(v).real_->xDelete(self(v).real_, name, syncDir);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return self(v).real_->xAccess(self(v).real_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return self(v).real_->xFullPathname(self(v).real_, name, n, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
            return self(v).real_->xDlOpen(self(v).real_, name);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) {
            self(v).real_->xDlError(self(v).real_, n, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* sym) {
            return self(v).real_->xDlSym(self(v).real_, h, sym);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { self(v).real_->xDlClose(self(v).real_, h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
            return self(v).real_->xRandomness(self(v).real_, n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int micros) {
            self(v).sleptMicros_ += micros;
            // Waiting out a modelled lock takes no real time: the test runs at full speed.
            if (int64_t& held = self(v).plan.lockHeldMicros; held > 0) {
                held = held > micros ? held - micros : 0;
                return micros;
            }
            return self(v).real_->xSleep(self(v).real_, micros);
        };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
            return self(v).real_->xCurrentTime(self(v).real_, out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return self(v).real_->xGetLastError ? self(v).real_->xGetLastError(self(v).real_, n, out) : 0;
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return self(v).real_->xCurrentTimeInt64(self(v).real_, out);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    FaultPlan plan;
    /// Microseconds SQLite has asked to sleep through this VFS since it was made (or reset).
    int64_t sleptMicros() const { return sleptMicros_; }
    void resetSleep() { sleptMicros_ = 0; }
    /// Writes refused so far.
    int refusedWrites() const { return refusedWrites_; }
    /// Bytes the named files opened through this VFS take on the disk now.
    int64_t diskUsed() const {
        int64_t total = 0;
        for (const auto& [name, size] : sizes_) total += size;
        return total;
    }
    /// The size of one file as this VFS saw it last (0 if it never opened it or it was deleted).
    int64_t sizeOf(const std::string& name) const {
        auto it = sizes_.find(name);
        return it == sizes_.end() ? 0 : it->second;
    }

private:
    // Our file, with the default VFS's file right behind it in the same allocation.
    struct File {
        sqlite3_file base;
        FaultVfs* owner;
        int flags;
        const char* name;  // SQLite keeps it valid until the file is closed; null for temporary files
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    // The default VFS's file must start on its natural alignment.
    static_assert(sizeof(File) % alignof(void*) == 0);

    static FaultVfs& self(sqlite3_vfs* v) { return *static_cast<FaultVfs*>(v->pAppData); }
    static File& file(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return file(f).real(); }
    static FaultPlan& planOf(sqlite3_file* f) { return file(f).owner->plan; }

    static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        FaultVfs& me = self(v);
        File& ours = file(f);
        ours.base.pMethods = nullptr;
        ours.owner = &me;
        ours.name = nullptr;
        int openFlags = flags;
        if (me.plan.readOnlyDatabases && (flags & SQLITE_OPEN_MAIN_DB))
            openFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        ours.flags = openFlags;
        std::memset(ours.real(), 0, size_t(me.real_->szOsFile));
        const int rc = me.real_->xOpen(me.real_, name, ours.real(), openFlags, outFlags);
        if (rc != SQLITE_OK) {
            if (ours.real()->pMethods) ours.real()->pMethods->xClose(ours.real());
            return rc;
        }
        ours.base.pMethods = &kMethods;
        ours.name = name;
        if (name) {
            sqlite3_int64 size = 0;
            ours.real()->pMethods->xFileSize(ours.real(), &size);
            me.sizes_[name] = size;
        }
        return SQLITE_OK;
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        FaultPlan& plan = planOf(f);
        FaultVfs& me = *file(f).owner;
        if (plan.writeFault != SQLITE_OK) {
            if (amount > plan.writeBudget) {
                ++me.refusedWrites_;
                return plan.writeFault;
            }
            plan.writeBudget -= amount;
        }
        const char* name = file(f).name;
        const int64_t size = name ? me.sizeOf(name) : 0;
        const int64_t grows = name && offset + amount > size ? offset + amount - size : 0;
        if (plan.diskBytes > 0 && me.diskUsed() + grows > plan.diskBytes) {
            ++me.refusedWrites_;
            return SQLITE_FULL;
        }
        const int rc = real(f)->pMethods->xWrite(real(f), data, amount, offset);
        if (rc == SQLITE_OK && grows > 0) me.sizes_[name] = size + grows;
        return rc;
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        const int rc = real(f)->pMethods->xTruncate(real(f), size);
        if (rc == SQLITE_OK && file(f).name) file(f).owner->sizes_[file(f).name] = size;
        return rc;
    }
    static int sync(sqlite3_file* f, int flags) {
        if (planOf(f).failSync) return SQLITE_IOERR_FSYNC;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        if (planOf(f).failShm) return SQLITE_IOERR_SHMSIZE;
        if (planOf(f).noShmFile) return SQLITE_CANTOPEN;
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }

    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), out, amount, offset);
        },
        &FaultVfs::write,
        &FaultVfs::truncate,
        &FaultVfs::sync,
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) {
            return planOf(f).lockHeldMicros > 0 ? SQLITE_BUSY : real(f)->pMethods->xLock(real(f), lock);
        },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        &FaultVfs::shmMap,
        [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        // No memory-mapped reads: every byte goes through xRead, where nothing needs faking anyway.
        [](sqlite3_file*, sqlite3_int64, int, void** out) {
            *out = nullptr;
            return SQLITE_OK;
        },
        [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
    };

    sqlite3_vfs vfs_;
    sqlite3_vfs* real_;
    int64_t sleptMicros_ = 0;
    int refusedWrites_ = 0;
    std::map<std::string, int64_t> sizes_;  // what each named file takes on the modelled disk
};

}  // namespace bw::test
