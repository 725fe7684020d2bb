#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/settings_store.h"

namespace bw {

/// A settings store that lives only as long as the object: used by tests, as the read cache of the
/// disk store, and as the stand-in when no disk store can be opened (progress is then not saved).
class MemoryStore final : public SettingsStore {
public:
    /// The value stored under `key`, or `fallback` if the key was never written. No allocation.
    int32_t read(std::string_view key, int32_t fallback) const override;
    /// Stores `value` under `key`; allocates only the first time a key is written.
    void write(std::string_view key, int32_t value) override;

    /// The value under `key` if present; `nullptr` otherwise. Valid while the store lives.
    const int32_t* find(std::string_view key) const;
    /// Number of keys held.
    std::size_t size() const { return values_.size(); }

private:
    // An ordered map with a transparent comparator: lookups take the string_view as is, and the
    // container is plain enough for every standard library the game is built with.
    std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace bw
