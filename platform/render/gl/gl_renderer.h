#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/render/gl/render_stats.h"
#include "platform/render/gl/scene_pass.h"
#include "platform/render/renderer.h"
#include "platform/services/device.h"

namespace bw {

/// Settings of the GL renderer.
struct GlRendererDef {
    /// Shows the finished frame (the window's buffer swap); empty for
    /// offscreen surfaces (tests, benchmarks), where nothing needs showing.
    std::function<void()> present;
    /// The scene's look: sun, ambient, fog, water, shadows.
    gl::SceneLook look;
};

/// The OpenGL ES 3.0 renderer: the 3D scene from the camera (lit, fogged,
/// shadowed, instanced by mesh and material), its particles and world
/// labels, then the canvases, into the current GL context's default
/// framebuffer at the engine device's screen size. Create it with the context
/// current; it must be destroyed while the context still lives.
class GlRenderer final : public Renderer {
public:
    /// A renderer for the current context, or nullptr with the reason in `error`
    /// (no context, a program that does not build).
    static std::unique_ptr<GlRenderer> create(GlRendererDef def, std::string& error);
    ~GlRenderer() override;

    void render(World& world, float alpha) override;
    void present() override;
    int drawCalls() const override;
    /// The last frame's draw calls, instances, particles and glyphs.
    const gl::RenderStats& stats() const;
    /// The look in use; changes take effect from the next frame.
    gl::SceneLook& look();

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// The current GL framebuffer's pixels in the lower-left `width` × `height`
/// (rows from the top, as images are stored). Call before the buffers swap.
RgbImage readFramebuffer(int width, int height);

}  // namespace bw
