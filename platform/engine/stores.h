#pragma once
#include <filesystem>
#include <memory>

namespace bw {

class Log;
class SettingsStore;

/// The progress store kept in `dataDir` (SQLite; see platform/store/sqlite_store.h
/// for what happens to a store that cannot be opened). Owned by the caller.
std::unique_ptr<SettingsStore> openProgressStore(const std::filesystem::path& dataDir, Log& log);

/// A store in memory only, for runs that must leave nothing behind.
std::unique_ptr<SettingsStore> memoryStore();

/// The stand-in for a progress store that has no folder: plays in memory, and reports every value
/// written as unsaved.
std::unique_ptr<SettingsStore> unsavedStore();

}  // namespace bw
