#include "platform/store/memory_store.h"

namespace bw {

int32_t MemoryStore::read(std::string_view key, int32_t fallback) const {
    const int32_t* value = find(key);
    return value ? *value : fallback;
}

void MemoryStore::write(std::string_view key, int32_t value) {
    // Look up first so overwriting an existing key (the common case) builds no std::string.
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
        return;
    }
    values_.emplace(std::string(key), value);
}

const int32_t* MemoryStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() ? &it->second : nullptr;
}

}  // namespace bw
