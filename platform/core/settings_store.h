#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

/// The persistent key-value store of signed 32-bit integers that holds the
/// player's progress. Keys are compared exactly. Every write is durable when
/// it returns; `checkpoint` folds the write-ahead log into the main file and is
/// called when the app pauses, goes to the background or closes.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// The value stored under `key`, or `fallback` if the key was never written.
    virtual int32_t read(std::string_view key, int32_t fallback) const = 0;
    /// Stores `value` under `key`, replacing any earlier value.
    virtual void write(std::string_view key, int32_t value) = 0;
    /// Full checkpoint of the backing file (no-op for stores without one).
    virtual void checkpoint() {}
};

}  // namespace bw
