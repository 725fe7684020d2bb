#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/image.h"
#include "platform/render/gl/render_stats.h"
#include "platform/render/gl/scene_pass.h"
#include "platform/render/renderer.h"

namespace bw {

/// Settings of the GL renderer.
struct GlRendererDef {
    /// Shows the finished frame (the window's buffer swap); empty for
    /// offscreen surfaces (tests, benchmarks), where nothing needs showing.
    std::function<void()> present;
    /// The scene's look: sun, ambient, fog, water, shadows.
    gl::SceneLook look;
    /// The 3D pass's resolution as a share of the screen's, in (0, 1]; the
    /// canvas is always drawn at the screen's full size. 0 picks it: full
    /// size on a GPU; on a software rasteriser, which pays for every pixel,
    /// and in a browser, full size up to `scenePixelBudget` pixels and scaled
    /// down above (a 1080 × 1920 screen gets a 3D pass of about half its
    /// size, see docs/RENDERING.md).
    float sceneScale = 0.f;
    /// Pixels the 3D pass may have when `sceneScale` is 0 on a software rasteriser or in a browser.
    double scenePixelBudget = 540.0 * 960.0;
};

/// The OpenGL ES 3.0 renderer: the 3D scene from the camera (lit, fogged,
/// shadowed, instanced by mesh and material), its particles and world
/// labels, then the canvases, into the current GL context's default
/// framebuffer at the size the engine gives each frame. Create it with the context
/// current; it must be destroyed while the context still lives.
class GlRenderer final : public Renderer {
public:
    /// A renderer for the current context, or nullptr with the reason in `error`
    /// (no context, a program that does not build).
    static std::unique_ptr<GlRenderer> create(GlRendererDef def, std::string& error);
    ~GlRenderer() override;

    void render(World& world, const DrawFrame& frame) override;
    void present() override;
    int drawCalls() const override;
    /// The last frame's draw calls, instances, particles and glyphs.
    const gl::RenderStats& stats() const;
    /// The look in use; changes take effect from the next frame.
    gl::SceneLook& look();
    /// The settings in use (look, scene scale); changes take effect from the next frame.
    GlRendererDef& settings();
    /// The 3D pass's size in the last frame, pixels.
    glm::ivec2 sceneSize() const;
    /// True when the context draws on the CPU (llvmpipe and its kin).
    bool softwareRasteriser() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// The current GL framebuffer's pixels in the lower-left `width` × `height`
/// (rows from the top, as images are stored). Call before the buffers swap.
RgbImage readFramebuffer(int width, int height);

}  // namespace bw
