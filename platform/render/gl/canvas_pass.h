#pragma once
#include <functional>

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

    /// Draws every canvas of `world` over a `viewport` of pixels.
    void draw(World& world, glm::ivec2 viewport, FontAtlas& font,
              const std::function<unsigned()>& fontTexture, UiBatch& ui, RenderStats& stats);

private:
    struct Frame;
    void visit(Frame& f, Node& node, Vec2 rectMin, Vec2 rectSize);

    ShaderLibrary& shaders_;
    GpuCache& cache_;
};

}  // namespace bw::gl
