#pragma once
#include <cstdint>

namespace bw {

/// Game time as the frame loop sees it. Owned by the Engine; read-only for
/// components. Inside `fixedUpdate` and trigger enters `deltaTime` is the
/// physics step, elsewhere the duration of the current frame.
class Time {
public:
    /// Seconds of game time since the engine started (paused time excluded).
    double time() const { return time_; }
    /// Duration in seconds of the current frame, or the physics step inside one.
    float deltaTime() const { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
    /// Duration of the current frame in seconds, even inside a physics step.
    float frameDeltaTime() const { return deltaTime_; }
    /// The fixed physics step, 0.02 s.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Frames begun since the engine started (the first frame is 1).
    int64_t frameCount() const { return frame_; }

    // --- written by the engine's frame loop ---
    void beginFrame(float dt) { deltaTime_ = dt; }
    void advance(float dt) { time_ += dt; }
    void countFrame() { ++frame_; }
    void setInFixed(bool on) { inFixed_ = on; }

private:
    double time_ = 0;
    float deltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    int64_t frame_ = 0;
    bool inFixed_ = false;
};

}  // namespace bw
