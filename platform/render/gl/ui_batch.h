#pragma once
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/render_stats.h"

namespace bw::gl {

class Program;
class ShaderLibrary;

/// How the UI program shades a quad.
enum class UiMode {
    Quad = 0,    ///< sprite or flat colour; `param` rounds the corners (pixels)
    Text = 1,    ///< distance-field glyph; `param` 1 draws the outline
    Disc = 2,    ///< round disc inscribed in the quad (canvas particles)
    Radial = 3,  ///< sprite or flat colour cut by a clockwise sweep; `param` is the filled fraction
};

/// One quad in a 2D frame (pixels, y up). Texture coordinates are given at
/// the top-left and bottom-right corners (v runs down, as texture rows do).
struct UiQuad {
    Vec2 min{0.f};            ///< lower-left corner
    Vec2 max{0.f};            ///< upper-right corner
    Vec2 uvTopLeft{0.f};      ///< texture coordinates at (min.x, max.y)
    Vec2 uvBottomRight{1.f};  ///< texture coordinates at (max.x, min.y)
    Color color{1.f};
    UiMode mode = UiMode::Quad;
    float param = 0;
    /// The whole element's box when this quad is a cut part of it (radial
    /// and rounded shapes are measured on the whole box); zero: the quad itself.
    Vec2 shapeMin{0.f}, shapeMax{0.f};
};

/// Collects canvas quads and draws them in as few calls as the sprites and
/// modes allow: each run of quads of one sprite texture (the font atlas is
/// always bound too) and one mode goes into one draw, with the mode's
/// program. Quads may be placed in 3D through a model matrix (world labels).
class UiBatch {
public:
    UiBatch();
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    /// Gives the font atlas texture, uploaded with every glyph laid out so far.
    using FontSource = std::function<unsigned()>;
    /// Starts drawing with the UI programs of `shaders` under `matrix` (to
    /// clip space), the font atlas from `font` (asked at each draw, so glyphs
    /// laid out since are in) and text outline width `outline` (field units);
    /// draws are counted into `stats` (which must outlive the batch's use).
    void begin(ShaderLibrary& shaders, const Mat4& matrix, FontSource font, float outline,
               RenderStats& stats);
    /// Uses `texture` for the quads that follow (flushing the earlier ones if it changes).
    void sprite(unsigned texture);
    /// Adds `q`, placed by `model` (2D frame → world) when given.
    void add(const UiQuad& q, const Mat4* model = nullptr);
    /// Adds laid-out `glyphs` as text quads of `color` (light text gets the
    /// dark outline), placed by `model` when given. The font atlas must be
    /// the sprite's companion, so the caller has set the white sprite.
    void addText(const std::vector<PlacedGlyph>& glyphs, Color color, const Mat4* model = nullptr);
    /// Draws everything added since the last flush.
    void flush();

private:
    struct Vertex {
        float pos[3];
        float uv[2];
        float color[4];
        float shape[4];
        float local[2];
    };
    std::vector<Vertex> vertices_;
    ShaderLibrary* shaders_ = nullptr;
    Mat4 matrix_{1.f};
    float outline_ = 0;
    UiMode mode_ = UiMode::Quad;
    RenderStats* stats_ = nullptr;
    unsigned sprite_ = 0;
    FontSource font_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t capacity_ = 0;  // quads the index buffer covers
};

}  // namespace bw::gl
