#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

/// The persistent key-value store of signed 32-bit integers that holds the
/// player's progress. Keys are compared exactly. A write is durable when it
/// returns, unless the disk refuses it (full, read-only, failing, or locked by
/// another process): then the value is kept for this run, `read` returns it,
/// `stored` still tells what the disk holds, and the store saves it as soon as
/// the disk takes writes again (at a later write or checkpoint). `checkpoint`
/// folds the write-ahead log into the main file and is called when the app
/// pauses, goes to the background or closes.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// The value last written under `key` in this run or found at start, or `fallback` if none.
    virtual int32_t read(std::string_view key, int32_t fallback) const = 0;
    /// Stores `value` under `key`, replacing any earlier value.
    virtual void write(std::string_view key, int32_t value) = 0;
    /// Full checkpoint of the backing file (no-op for stores without one); also retries unsaved values.
    virtual void checkpoint() {}
    /// The value under `key` that a restart would find, or `fallback`. A store with no disk has nothing
    /// it could fall behind on, so by default this is `read`.
    virtual int32_t stored(std::string_view key, int32_t fallback) const { return read(key, fallback); }
    /// Number of keys whose last written value is not yet on disk.
    virtual std::size_t unsaved() const { return 0; }
};

}  // namespace bw
