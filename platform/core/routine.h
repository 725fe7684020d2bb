#pragma once
#include <exception>
#include <utility>

#include "platform/core/coroutine.h"

namespace bw {

/// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, Seconds, EndOfFrame };

/// A resumable routine: a C++20 coroutine returning `Routine` that awaits
/// `nextFrame()`, `waitSeconds(s)` or `endOfFrame()`. Start it with
/// `Component::startRoutine`; it then belongs to that component and dies with
/// it. Write routines as member functions or take parameters by value: a
/// capturing lambda's captures do not outlive its first suspension.
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    /// True if this holds a coroutine that has not finished.
    bool valid() const { return h_ && !h_.done(); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resume in the next frame's routine phase.
inline detail::WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}
/// Resume in the first frame at or after `seconds` more of game time.
inline detail::WaitAwaiter waitSeconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
/// Resume at the end of this frame, after rendering (screen capture).
inline detail::WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

}  // namespace bw
