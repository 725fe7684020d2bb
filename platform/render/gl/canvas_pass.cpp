/*
 * Turns the canvases' node trees into quads and glyph runs queued on a UiBatch. findCover and draw
 * make the same walk, with a Frame carrying the state of one pass. The first looks for the last
 * opaque full-screen image and keeps its number in cover_; the second draws what comes after that
 * number and uses the number up. Since both count drawables alike, the tree and the viewport have
 * to stay the same between the two calls.
 */
#include "platform/render/gl/canvas_pass.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/gl/ui_batch.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace bw::gl {

namespace {

// Flat panels get rounded corners of this share of their shorter side, up
// to this many reference pixels; ones spanning the screen stay square.
constexpr float kCornerShare = 0.2f;
// At a canvas scale of 1, a 100 by 300 panel gets corners of 20 pixels; from a shorter side of 200
// on they stay at 40.
constexpr float kMaxCorner = 40.f;
// A button stands on a darker lip this share of its height (at most this
// many reference pixels), which reads as something to press.
constexpr float kLipShare = 0.07f;
constexpr float kMaxLip = 12.f;
constexpr float kLipShade = 0.7f;
// Outline of light text, in distance-field units: a soft dark edge that keeps
// white labels readable over a bright sky.
constexpr float kTextOutline = 0.2f;

}  // namespace

// During the cover search ui, font and stats are all null, so visit must be done with a component
// before it touches any of them.
struct CanvasPass::Frame {
    UiBatch* ui = nullptr;  // null while the cover is looked for
    FontAtlas* font = nullptr;
    RenderStats* stats = nullptr;
    glm::ivec2 viewport{0};
    float scale = 1;
    // Runs on from canvas to canvas and also counts drawables that turn out to draw nothing, so
    // that a number means the same component in both walks.
    int64_t next = 0;    // the visiting order's number of the next drawable component
    int64_t cover = -1;  // drawing: the cover, drawn by the clear; finding: the last cover seen
    Color coverColor{0.f};
    std::vector<PlacedGlyph> glyphs;
    std::vector<Particle> particles;
};

void CanvasPass::walk(Frame& f, World& world) {
    for (Canvas* c : canvasesInDrawOrder(world)) {
        if (!c->isActiveAndEnabled()) continue;
        f.scale = c->scaleFactor();
        visit(f, c->node(), c->rect().min, c->rect().size);
    }
}

std::optional<Color> CanvasPass::findCover(World& world, glm::ivec2 viewport) {
    Frame f;
    f.viewport = viewport;
    walk(f, world);
    cover_ = f.cover;
    if (cover_ < 0) return std::nullopt;
    return f.coverColor;
}

void CanvasPass::draw(World& world, glm::ivec2 viewport, FontAtlas& font,
                      const std::function<unsigned()>& fontTexture, UiBatch& ui, RenderStats& stats) {
    if (canvasesInDrawOrder(world).empty()) return;
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 leaves 0.75, where the
    // colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 ortho = glm::ortho(0.f, float(viewport.x), 0.f, float(viewport.y), -1.f, 1.f);
    ui.begin(shaders_, ortho, fontTexture, kTextOutline, stats);
    Frame f;
    f.ui = &ui;
    f.font = &font;
    f.stats = &stats;
    f.viewport = viewport;
    // Taking the number out makes it count for this draw alone; with -1 nothing is skipped, since
    // numbers start at 0.
    f.cover = std::exchange(cover_, -1);
    walk(f, world);
    ui.flush();
    glDisable(GL_BLEND);
}

// Handles one node, then its children. The rect passed in is the nearest one above, which a node
// without a RectTransform keeps and hands on.
void CanvasPass::visit(Frame& f, Node& node, Vec2 rectMin, Vec2 rectSize) {
    if (!node.activeSelf()) return;
    if (const auto* rt = node.getComponent<RectTransform>()) {
        rectMin = rt->rect().min;
        rectSize = rt->rect().size;
    }
    const Vec2 rectMax = rectMin + rectSize;
    const bool isButton = node.getComponent<Button>() != nullptr;
    for (const auto& c : node.components()) {
        if (c->isRemoved()) continue;
        const Component& component = *c;
        const auto& t = typeid(component);
        if (t != typeid(Image) && t != typeid(Text) && t != typeid(ParticleSystem)) continue;
        // Has to come before the tests for invisible content below, or the two walks would number
        // the same component differently.
        const int64_t order = f.next++;
        if (!f.ui) {
            // Looking for the cover: an image every pixel of which is its own flat colour.
            const auto* img = t == typeid(Image) ? static_cast<const Image*>(c.get()) : nullptr;
            if (img && !img->sprite && img->color.a >= 1.f && img->fillMethod == FillMethod::None &&
                rectMin.x <= 0.f && rectMin.y <= 0.f && rectMax.x >= float(f.viewport.x) &&
                rectMax.y >= float(f.viewport.y)) {
                f.cover = order;
                f.coverColor = img->color;
            }
            continue;
        }
        if (order <= f.cover) continue;  // the cover is the clear; what it hides is not drawn
        if (t == typeid(Image)) {
            const auto& img = static_cast<const Image&>(*c);
            if (img.color.a <= 0 || rectSize.x <= 0 || rectSize.y <= 0) continue;
            f.ui->sprite(img.sprite ? cache_.texture(img.sprite) : cache_.white());
            UiQuad q;
            q.min = rectMin;
            q.max = rectMax;
            q.color = img.color;
            // Either side is enough: in a viewport 1000 wide, a bar 985 wide keeps square corners.
            // A cover passes this test too, so clearing to its colour loses no rounding.
            const bool spansScreen =
                rectSize.x >= 0.98f * float(f.viewport.x) || rectSize.y >= 0.98f * float(f.viewport.y);
            if (!img.sprite && !spansScreen)
                q.param = std::min(std::min(rectSize.x, rectSize.y) * kCornerShare, kMaxCorner * f.scale);
            const float fill = img.fillAmount();
            switch (img.fillMethod) {
                case FillMethod::None:
                    break;
                case FillMethod::Horizontal:
                    // max is cut to the filled part while the shape rect keeps the full size. A
                    // rect 200 wide at x = 10 with a fill of 0.25 ends at x = 60 and samples u up
                    // to 0.25, so a sprite is cropped instead of squeezed.
                    q.shapeMin = rectMin;
                    q.shapeMax = rectMax;
                    q.max.x = rectMin.x + rectSize.x * fill;
                    q.uvBottomRight.x = fill;
                    break;
                case FillMethod::Vertical:
                    q.shapeMin = rectMin;
                    q.shapeMax = rectMax;
                    q.max.y = rectMin.y + rectSize.y * fill;
                    q.uvTopLeft.y = 1.f - fill;
                    break;
                case FillMethod::Radial360:
                    q.mode = UiMode::Radial;
                    // Replaces any corner radius set above, as param holds the filled fraction in
                    // this mode.
                    q.param = fill;
                    break;
            }
            if (q.max.x <= q.min.x || q.max.y <= q.min.y) continue;
            if (isButton && q.mode == UiMode::Quad) {
                // The lip is a darker copy of the quad shifted down, added first so that the
                // button covers all but the strip sticking out below.
                UiQuad lip = q;
                const float drop = std::min(rectSize.y * kLipShare, kMaxLip * f.scale);
                lip.min.y -= drop;
                lip.max.y -= drop;
                if (lip.shapeMax != lip.shapeMin) {
                    lip.shapeMin.y -= drop;
                    lip.shapeMax.y -= drop;
                }
                lip.color = Color(Vec3(q.color) * kLipShade, q.color.a);
                f.ui->add(lip);
            }
            f.ui->add(q);
        } else if (t == typeid(Text)) {
            const auto& text = static_cast<const Text&>(*c);
            if (text.text.empty() || text.color.a <= 0) continue;
            // layoutText appends, so the glyphs of the previous text must go first.
            f.glyphs.clear();
            layoutText(*f.font, text.text, float(text.fontSize) * f.scale, rectMin, rectSize, text.alignment,
                       f.glyphs);
            f.ui->sprite(cache_.white());
            f.ui->addText(f.glyphs, text.color);
            f.stats->glyphs += int(f.glyphs.size());
        } else if (t == typeid(ParticleSystem)) {
            const auto& ps = static_cast<const ParticleSystem&>(*c);
            if (ps.particleCount() == 0) continue;
            ps.getParticles(f.particles);
            const bool world = ps.simulationSpace == "world";
            const Mat4& toScreen = node.worldMatrix();
            Color tint(1.f);
            const std::shared_ptr<Texture>* tex = nullptr;
            if (ps.material) {
                tint = ps.material->color();
                auto it = ps.material->textures().find(kMainTex);
                if (it != ps.material->textures().end() && it->second) tex = &it->second;
            }
            f.ui->sprite(tex ? cache_.texture(*tex) : cache_.white());
            for (const Particle& pt : f.particles) {
                const Color col = pt.color * tint;
                if (col.a <= 0.f || pt.size <= 0.f) continue;
                // World-simulated positions are taken as canvas pixels already; others go through
                // the node's matrix. That matrix moves only the centre, while the size follows the
                // canvas scale: 20 at a scale of 1.5 gives a half side of 15.
                const Vec3 at = world ? pt.position : Vec3(toScreen * glm::vec4(pt.position, 1.f));
                const float half = 0.5f * pt.size * f.scale;
                UiQuad q;
                q.min = Vec2(at) - Vec2(half);
                q.max = Vec2(at) + Vec2(half);
                q.color = col;
                q.mode = tex ? UiMode::Quad : UiMode::Disc;
                f.ui->add(q);
                ++f.stats->particles;
            }
        }
    }
    // Comes after the node's own components, so children are drawn over them.
    for (const auto& child : node.children()) visit(f, *child, rectMin, rectSize);
}

}  // namespace bw::gl
