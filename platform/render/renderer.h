#pragma once
#include <memory>

namespace bw {

class World;

/// What the engine tells the renderer about the frame to draw.
struct DrawFrame {
    /// Where the frame lies between the last two physics steps (0 the one, 1
    /// the other, a little beyond 1 while a step waits for its tick), for the
    /// smoothed poses of simulated bodies.
    float alpha = 1.f;
    /// Physics steps run since the previous drawn frame (0 or more).
    int steps = 0;
    int width = 1;   ///< the screen's width, pixels
    int height = 1;  ///< the screen's height, pixels
};

/// Draws the open scene: the 3D world, then the canvases. The engine calls
/// `render` in the frame's draw phase and `present` after the end-of-frame
/// routines (so a screen capture sees the finished frame). Owned by the Engine;
/// the headless engine uses `NullRenderer`.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws `world` as `frame` describes.
    virtual void render(World& world, const DrawFrame& frame) = 0;
    /// Shows the drawn frame (swap buffers); nothing headless.
    virtual void present() {}
    /// Draw calls issued by the last `render` (benchmarks, tests).
    virtual int drawCalls() const { return 0; }
};

/// Draws nothing: headless runs, tests and benchmarks.
class NullRenderer final : public Renderer {
public:
    void render(World&, const DrawFrame&) override {}
};

}  // namespace bw
