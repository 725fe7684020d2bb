/*
 * Queues 2D quads in a CPU vertex list and draws each run that shares a mode and a sprite texture
 * with one indexed draw call. begin() sets the state of a pass, sprite() picks the texture, and
 * add() or addText() queue quads; a change of texture or mode flushes what is already waiting. The
 * caller has to end with flush(), because begin() discards quads still in the list. The vertices
 * are uploaded afresh at each flush, while the index buffer keeps what the constructor put in it.
 */
#include "platform/render/gl/ui_batch.h"

#include <cstdint>

#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/shader.h"
#include "platform/render/gl/shader_library.h"

namespace bw::gl {

namespace {
constexpr unsigned kAttribShape = 4;
constexpr unsigned kAttribLocal = 5;
// 16-bit indices reach 65536 vertices: 16384 quads per draw.
constexpr size_t kMaxQuads = 16384;
}  // namespace

UiBatch::UiBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout and the index buffer binding made while it is
    // bound, so flush() only has to bind it again.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const int stride = sizeof(Vertex);
    auto attrib = [&](unsigned loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(kAttribPosition, 3, offsetof(Vertex, pos));
    attrib(kAttribUv, 2, offsetof(Vertex, uv));
    attrib(kAttribColor, 4, offsetof(Vertex, color));
    attrib(kAttribShape, 4, offsetof(Vertex, shape));
    attrib(kAttribLocal, 2, offsetof(Vertex, local));
    std::vector<uint16_t> idx(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // The largest base is 16383 * 4 = 65532, whose last corner is 65535, so the cast to 16
        // bits loses nothing. Quad 1 gives 4, 5, 6, 6, 5, 7: two triangles of the same winding
        // that share the edge 5-6.
        const auto b = uint16_t(q * 4);
        const uint16_t quad[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::copy(quad, quad + 6, idx.begin() + ptrdiff_t(q * 6));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    capacity_ = kMaxQuads;
    // Unbound first, so that later index buffer bindings elsewhere do not alter this vertex array.
    glBindVertexArray(0);
}

UiBatch::~UiBatch() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

void UiBatch::begin(ShaderLibrary& shaders, const Mat4& matrix, FontSource font, float outline,
                    RenderStats& stats) {
    vertices_.clear();
    stats_ = &stats;
    shaders_ = &shaders;
    matrix_ = matrix;
    outline_ = outline;
    font_ = std::move(font);
    // Texture 0 means none is bound, so the caller picks a sprite before adding quads that sample
    // one.
    sprite_ = 0;
    mode_ = UiMode::Quad;
}

void UiBatch::sprite(unsigned texture) {
    if (texture == sprite_) return;
    // The waiting quads were added for the old texture, so they must be drawn before sprite_
    // changes.
    flush();
    sprite_ = texture;
}

void UiBatch::add(const UiQuad& q, const Mat4* model) {
    if (q.mode != mode_) {
        flush();
        mode_ = q.mode;
    }
    if (vertices_.size() / 4 >= capacity_) return;
    // Equal shape corners mean the quad is the whole element. For a cut part, 0..50 of an element
    // 0..100 wide, the centre is 50 and the half width 50, so local x runs from -50 to 0 and the
    // shape is still measured on the full box.
    const Vec2 smin = q.shapeMax == q.shapeMin ? q.min : q.shapeMin;
    const Vec2 smax = q.shapeMax == q.shapeMin ? q.max : q.shapeMax;
    const Vec2 centre = (smin + smax) * 0.5f;
    const Vec2 half = (smax - smin) * 0.5f;
    // Corner order: top-left, top-right, bottom-left, bottom-right (two triangles).
    const Vec2 corners[4] = {{q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.min.x, q.min.y}, {q.max.x, q.min.y}};
    const Vec2 uvs[4] = {
        q.uvTopLeft, {q.uvBottomRight.x, q.uvTopLeft.y}, {q.uvTopLeft.x, q.uvBottomRight.y}, q.uvBottomRight};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        glm::vec4 p(corners[i], 0.f, 1.f);
        // Only the position goes through the model; half size and local coordinates stay in frame
        // units, so shapes keep their proportions in 3D.
        if (model) p = *model * p;
        v.pos[0] = p.x;
        v.pos[1] = p.y;
        v.pos[2] = p.z;
        v.uv[0] = uvs[i].x;
        v.uv[1] = uvs[i].y;
        for (int k = 0; k < 4; ++k) v.color[k] = q.color[k];
        v.shape[0] = float(int(q.mode));
        v.shape[1] = q.param;
        v.shape[2] = half.x;
        v.shape[3] = half.y;
        v.local[0] = corners[i].x - centre.x;
        v.local[1] = corners[i].y - centre.y;
        vertices_.push_back(v);
    }
}

void UiBatch::addText(const std::vector<PlacedGlyph>& glyphs, Color color, const Mat4* model) {
    // Light text reads over a bright sky only with its outline.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    UiQuad q;
    q.color = color;
    q.mode = UiMode::Text;
    // Yellow (1, 1, 0) has luminance 0.89 and gets the outline; pure green has 0.59 and does not.
    q.param = luminance > 0.6f ? 1.f : 0.f;
    for (const PlacedGlyph& g : glyphs) {
        q.min = g.min;
        q.max = g.max;
        q.uvTopLeft = g.uvMin;
        q.uvBottomRight = g.uvMax;
        add(q, model);
    }
}

void UiBatch::flush() {
    if (vertices_.empty() || !shaders_) return;
    Program* program = shaders_->ui(int(mode_));
    if (!program) {
        // Without a program the quads are dropped, so they cannot turn up later in a draw of
        // another mode.
        vertices_.clear();
        return;
    }
    program->use();
    program->set("uMatrix", matrix_);
    program->set("uSprite", 0);
    program->set("uFont", 1);
    program->set("uOutline", outline_);
    glActiveTexture(GL_TEXTURE1);
    // The font source is asked here and not in begin(), so glyphs laid out while the quads were
    // queued are in the atlas.
    glBindTexture(GL_TEXTURE_2D, font_ ? font_() : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sprite_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // Four vertices make six indices: 8 vertices are 2 quads and 12 indices.
    glDrawElements(GL_TRIANGLES, GLsizei(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    if (stats_) ++stats_->drawCalls;
    vertices_.clear();
}

}  // namespace bw::gl
