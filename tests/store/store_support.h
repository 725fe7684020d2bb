#pragma once
// What the store's tests share: a folder for the store file, a silent log that
// keeps what the store said, and a look at what was set aside.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "support/temp_dir.h"

namespace bw::test {

/// A temporary folder with the store's file name in it.
class StoreDir : public TempDir {
public:
    StoreDir() : TempDir("brickway-store") {}
    std::filesystem::path db() const { return path() / SqliteStore::kFileName; }
};

/// Stores are opened against a silent, capturing log so the tests can read what the store said.
struct QuietLog : Log {
    QuietLog() {
        setQuiet(true);
        capture(true);
    }
};

inline std::vector<std::string> warnings(const Log& log) {
    std::vector<std::string> out;
    for (const LogLine& line : log.captured())
        if (line.level == LogLevel::Warning) out.push_back(line.text);
    return out;
}

inline bool isOnDisk(const SettingsStore& store) {
    return dynamic_cast<const SqliteStore*>(&store) != nullptr;
}

/// The files a damaged store was moved to (not their -wal/-shm companions).
inline std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.starts_with(std::string(SqliteStore::kFileName) + ".corrupt-") && !companion)
            out.push_back(entry.path());
    }
    return out;
}

}  // namespace bw::test
