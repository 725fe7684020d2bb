#pragma once
#include <memory>

namespace bw {

class World;

/// Draws the open scene: the 3D world, then the canvases. The engine calls
/// `render` in the frame's draw phase and `present` after the end-of-frame
/// routines (so a screen capture sees the finished frame). Owned by the Engine;
/// the headless engine uses `NullRenderer`.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws `world`. `alpha` in [0, 1] is how far the frame lies between the
    /// last two physics steps, for interpolated poses of simulated bodies.
    virtual void render(World& world, float alpha) = 0;
    /// Shows the drawn frame (swap buffers); nothing headless.
    virtual void present() {}
    /// Draw calls issued by the last `render` (benchmarks, tests).
    virtual int drawCalls() const { return 0; }
};

/// Draws nothing: headless runs, tests and benchmarks.
class NullRenderer final : public Renderer {
public:
    void render(World&, float) override {}
};

}  // namespace bw
