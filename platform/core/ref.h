#pragma once
#include <cstdint>
#include <typeinfo>
#include <utility>

#include "platform/core/assert.h"

namespace bw {

/// Shared liveness record of one engine object. The object and every Ref to it
/// hold a count; the object marks it dead when it is destroyed, and the record
/// itself is freed when the last holder lets go. Main loop only: not atomic.
struct LifeToken {
    uint32_t holders = 1;
    bool alive = true;
};

namespace detail {
inline void hold(LifeToken* t) {
    if (t) ++t->holders;
}
inline void release(LifeToken* t) {
    if (t && --t->holders == 0) delete t;
}
[[noreturn]] void deadReference(const std::type_info& type);
}  // namespace detail

/// Base of every object that can be referenced across frames (nodes and
/// components). Not copyable: identity is the point.
class Tracked {
public:
    Tracked() : token_(new LifeToken) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        token_->alive = false;
        detail::release(token_);
    }
    /// The liveness record; valid for as long as this object lives.
    LifeToken* lifeToken() const { return token_; }

private:
    LifeToken* token_;
};

/// A checked reference to a node or component. It knows whether its target
/// still lives: a reference to an object of a closed scene is dead, never
/// dangling. `get()` gives nullptr for a dead or empty reference;
/// dereferencing one is a loud failure (see `fail`), never undefined behaviour.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// A reference to `obj` (nullptr gives an empty reference).
    Ref(T* obj) : ptr_(obj), token_(obj ? obj->lifeToken() : nullptr) { detail::hold(token_); }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    Ref(const Ref& o) : ptr_(o.ptr_), token_(o.token_) { detail::hold(token_); }
    Ref(Ref&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)), token_(std::exchange(o.token_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(token_, o.token_);
        return *this;
    }
    ~Ref() { detail::release(token_); }

    /// True while the target lives.
    bool alive() const { return token_ && token_->alive; }
    explicit operator bool() const { return alive(); }
    /// The target, or nullptr if the reference is empty or dead.
    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }
    /// True if both name the same object (dead or alive).
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && token_ == o.token_; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T& checked() const {
        if (!alive()) detail::deadReference(typeid(T));
        return *ptr_;
    }
    T* ptr_ = nullptr;
    LifeToken* token_ = nullptr;
};

}  // namespace bw
