#pragma once
#include <deque>
#include <memory>
#include <optional>

#include "platform/core/math.h"

namespace bw {

/// The primary pointer as one frame sees it. A touch counts as the primary
/// button; `dragX` is the horizontal movement in this frame in axis units
/// (see docs/ENGINE.md for the scale).
struct PointerState {
    bool held = false;      ///< the primary button or a finger is down
    bool released = false;  ///< it went up during this frame
    float dragX = 0;        ///< horizontal axis: positive when moved right
    /// Where the pointer is, screen pixels from the bottom-left (y up), when known.
    std::optional<Vec2> position;
};

/// Where pointer input comes from: SDL in the window, a script in tests and
/// bots. Polled once per frame, before the physics steps.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// The state for the frame about to run.
    virtual PointerState poll() = 0;
};

/// No input at all (headless default).
class NullInput final : public InputSource {
public:
    PointerState poll() override { return {}; }
};

/// Input set by code: a queue of per-frame states, then a steady state.
/// Tests and the autoplay bot drive the runner through this, exactly as a finger would.
class ScriptedInput final : public InputSource {
public:
    /// Appends one frame's state to the queue.
    void push(PointerState s) { queue_.push_back(s); }
    /// The state used once the queue is empty (e.g. held with no drag).
    void setSteady(PointerState s) { steady_ = s; }
    PointerState poll() override;

private:
    std::deque<PointerState> queue_;
    PointerState steady_;
};

/// The pointer state of the current frame, read by components.
class Input {
public:
    Input();
    ~Input();
    /// True while the primary button (or a touch) is held.
    bool held() const { return state_.held; }
    /// True in the frame in which it was released.
    bool released() const { return state_.released; }
    /// The horizontal drag axis of this frame ("Mouse X").
    float axisX() const { return state_.dragX; }
    /// True when the pointer was released this frame at a known screen position (a tap or click).
    bool tapped() const { return state_.released && state_.position.has_value(); }
    /// The pointer's screen position (pixels, origin bottom-left); (0, 0) when unknown.
    Vec2 position() const { return state_.position.value_or(Vec2(0.f)); }
    /// Replaces the source; the engine owns it.
    void setSource(std::unique_ptr<InputSource> s) { source_ = std::move(s); }
    InputSource& source() { return *source_; }
    /// Engine-internal: reads the source for the new frame.
    void poll() { state_ = source_->poll(); }

private:
    std::unique_ptr<InputSource> source_;
    PointerState state_;
};

}  // namespace bw
