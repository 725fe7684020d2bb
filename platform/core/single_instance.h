#pragma once
#include <cstddef>

#include "platform/core/context.h"
#include "platform/core/ref.h"

namespace bw {

/// A static field holding the registered single instance of a component
/// class (`GameManager::Instance`). It reads and writes the current engine's
/// slot (`Context::current()`), so every engine of a process keeps its own
/// instance while the field reads like a plain static: `if (!Instance)
/// Instance = this;`, `Instance->startGame`. Like a `Ref`, it reads as empty
/// once its component has ended.
template <class T>
class SingleInstance {
public:
    SingleInstance() : slot_(Context::newSingleSlot()) {}
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// The current engine's instance, or null (none registered, it ended, or no engine).
    T* get() const {
        Context* c = Context::current();
        return c ? static_cast<T*>(c->singleInstance(slot_)) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    /// The instance; a loud failure when there is none.
    T* operator->() const {
        T* t = get();
        BW_ASSERT(t, "no live single instance is registered");
        return t;
    }
    T& operator*() const { return *operator->(); }
    /// A checked reference to the current instance (empty if none).
    operator Ref<T>() const { return Ref<T>(get()); }
    bool operator==(const T* p) const { return get() == p; }

    /// Registers `t` (null clears) as the current engine's instance.
    SingleInstance& operator=(T* t) {
        Context* c = Context::current();
        BW_ASSERT(c, "a single instance registered outside any engine");
        c->setSingleInstance(slot_, t);
        return *this;
    }

private:
    const size_t slot_;
};

}  // namespace bw
