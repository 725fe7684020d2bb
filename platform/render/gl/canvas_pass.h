#pragma once
#include <functional>
#include <optional>

#include "platform/core/math.h"
#include "platform/render/gl/render_stats.h"

namespace bw {
class Node;
class World;
}  // namespace bw

namespace bw::gl {

class FontAtlas;
class GpuCache;
class ShaderLibrary;
class UiBatch;

/// Draws the canvases over the 3D picture, in `canvasesInDrawOrder` and tree
/// order within each: images (flat colour with rounded corners, or a sprite;
/// horizontal, vertical and radial fills), text in the embedded font, and the
/// live particles of particle systems inside a canvas (the coin burst) as
/// discs in screen space. Sizes in reference pixels (font sizes, particle
/// sizes) are scaled by the canvas's scale factor.
class CanvasPass {
public:
    CanvasPass(ShaderLibrary& shaders, GpuCache& cache) : shaders_(shaders), cache_(cache) {}

    /// Finds, for the next `draw`, the topmost image that hides the whole
    /// `viewport`: a flat colour, fully opaque, whole and over every pixel.
    /// Its colour when there is one: clearing the screen to it draws the
    /// same pixels, and what lies below it (the 3D picture, the canvas drawn
    /// before it) need not be drawn, since nothing of it shows.
    std::optional<Color> findCover(World& world, glm::ivec2 viewport);
    /// Draws every canvas of `world` over a `viewport` of pixels; after a
    /// `findCover` that found one, only what lies above the cover.
    void draw(World& world, glm::ivec2 viewport, FontAtlas& font,
              const std::function<unsigned()>& fontTexture, UiBatch& ui, RenderStats& stats);

private:
    struct Frame;
    void visit(Frame& f, Node& node, Vec2 rectMin, Vec2 rectSize);
    // Walks the canvases as `draw` does, and either draws (f.draw) or finds the cover.
    void walk(Frame& f, World& world);

    // The visiting order's number of the cover's image (-1: none).
    int64_t cover_ = -1;

    ShaderLibrary& shaders_;
    GpuCache& cache_;
};

}  // namespace bw::gl
