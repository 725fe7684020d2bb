#include "platform/engine/stores.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

#ifdef __EMSCRIPTEN__
// The page's write-back of the data folder to IndexedDB (platform/web/progress.js).
// It runs after this call returns, and writes after one in flight are folded into the next.
EM_JS(void, persistProgress, (), {
    if (Module['persistProgress']) Module['persistProgress']();
});
// The same, started after the frame this is called in.
EM_JS(void, persistProgressSoon, (), {
    if (Module['persistProgressSoon']) Module['persistProgressSoon']();
});
#endif

namespace bw {

#ifdef __EMSCRIPTEN__
namespace {

// In a page the data folder is in memory until written back: every value the
// store acknowledges is written back too, so a reload or a closed tab keeps it.
// The store itself stays as on every other platform.
class PersistedStore final : public SettingsStore {
public:
    explicit PersistedStore(std::unique_ptr<SettingsStore> store) : store_(std::move(store)) {}
    ~PersistedStore() override {
        store_.reset();  // the last checkpoint and the file's close
        persistProgress();
    }
    PersistedStore(const PersistedStore&) = delete;
    PersistedStore& operator=(const PersistedStore&) = delete;

    int32_t read(std::string_view key, int32_t fallback) const override {
        return store_->read(key, fallback);
    }
    // The game writes a few values a level; each write-back copies a file of
    // a few kilobytes, after the frame and off its path.
    void write(std::string_view key, int32_t value) override {
        store_->write(key, value);
        persistProgressSoon();
    }
    void checkpoint() override {
        store_->checkpoint();
        persistProgressSoon();
    }
    int32_t stored(std::string_view key, int32_t fallback) const override {
        return store_->stored(key, fallback);
    }
    std::size_t unsaved() const override { return store_->unsaved(); }

private:
    std::unique_ptr<SettingsStore> store_;
};

}  // namespace
#endif

std::unique_ptr<SettingsStore> openProgressStore(const std::filesystem::path& dataDir, Log& log) {
#ifdef __EMSCRIPTEN__
    return std::make_unique<PersistedStore>(SqliteStore::open(dataDir, log));
#else
    return SqliteStore::open(dataDir, log);
#endif
}

std::unique_ptr<SettingsStore> memoryStore() {
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<SettingsStore> unsavedStore() {
    return std::make_unique<MemoryStore>(true);
}

}  // namespace bw
