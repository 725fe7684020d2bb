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
    /// A store of its own (`standIn` false), or the stand-in for a disk store that could not be opened
    /// (`standIn` true): nothing such a store holds will be there after a restart, so its `stored` gives
    /// the fallback for every key and `unsaved` counts every key written.
    explicit MemoryStore(bool standIn = false) : standIn_(standIn) {}

    /// The value stored under `key`, or `fallback` if the key was never written. No allocation.
    int32_t read(std::string_view key, int32_t fallback) const override;
    /// Stores `value` under `key`; allocates only the first time a key is written.
    void write(std::string_view key, int32_t value) override;

    /// `read` for a store of its own; `fallback` for a stand-in.
    int32_t stored(std::string_view key, int32_t fallback) const override {
        return standIn_ ? fallback : read(key, fallback);
    }
    /// 0 for a store of its own; every key for a stand-in.
    std::size_t unsaved() const override { return standIn_ ? values_.size() : 0; }
    /// Whether this is the stand-in for a disk store.
    bool standIn() const { return standIn_; }

    /// The value under `key` if present; `nullptr` otherwise. Valid while the store lives.
    const int32_t* find(std::string_view key) const;
    /// Every key and its value, in key order.
    const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }
    /// Number of keys held.
    std::size_t size() const { return values_.size(); }

private:
    // An ordered map with a transparent comparator: lookups take the string_view as is, and the
    // container is plain enough for every standard library the game is built with.
    std::map<std::string, int32_t, std::less<>> values_;
    bool standIn_ = false;
};

}  // namespace bw
