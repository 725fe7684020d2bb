#include "platform/engine/stores.h"

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace bw {

std::unique_ptr<SettingsStore> openProgressStore(const std::filesystem::path& dataDir, Log& log) {
    return SqliteStore::open(dataDir, log);
}

std::unique_ptr<SettingsStore> memoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace bw
