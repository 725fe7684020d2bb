#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"

struct SDL_Window;

namespace bw::gl {

/// How to make a GL surface.
struct GlSurfaceDef {
    std::string title = "Game";  ///< window title
    int width = 540;             ///< window size in screen points (portrait by default)
    int height = 960;            ///< window size in screen points
    bool visible = true;         ///< false: a hidden window, for tests and benchmarks
    bool resizable = true;       ///< the player may resize the window
    bool vsync = true;           ///< wait for the display between frames when it can
    /// Samples per pixel of the window's framebuffer (multisample
    /// anti-aliasing); where the driver has no such framebuffer the window
    /// is made without. 0 or 1: none.
    int samples = 4;
};

/// An SDL window with an OpenGL ES 3.0 context made through EGL (the path
/// phones take), current on the calling thread while the surface lives. The
/// window is high-DPI aware: `drawableSize()` is in pixels and may exceed the
/// point size. Without any display SDL picks its offscreen driver, which gives
/// an EGL pbuffer of the window's size; that is how tests render.
class GlSurface {
public:
    /// Makes the window and the context, or returns nullptr with the reason in `error`.
    /// Starts SDL's video subsystem (stopped again with the surface).
    static std::unique_ptr<GlSurface> create(const GlSurfaceDef& def, std::string& error);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    /// The window (owned by the surface).
    SDL_Window* window() const { return window_; }
    /// Drawable size in pixels (the viewport of a full-window frame).
    glm::ivec2 drawableSize() const;
    /// Window size in screen points (what mouse coordinates are given in).
    glm::ivec2 windowSize() const;
    /// Shows the back buffer.
    void swap();
    /// Waits until every GL command sent so far has been carried out.
    void finish();

private:
    GlSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace bw::gl
