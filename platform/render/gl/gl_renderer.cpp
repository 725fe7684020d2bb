#include "platform/render/gl/gl_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/render/gl/canvas_pass.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/pose_smoother.h"
#include "platform/render/gl/scene_target.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/gl/ui_batch.h"

namespace bw {

namespace {
// Dead assets' GPU copies are looked for this often, in frames.
constexpr uint64_t kCollectEvery = 300;
// GLSL ES 3.00 guarantees 256 vertex uniform vectors; the palette leaves room for the rest.
constexpr int kBoneCap = 64;
#ifdef __EMSCRIPTEN__
// A browser hides which GPU it draws with, and a phone's page is as many
// pixels as its screen (the page caps the ratio at 2): the 3D pass keeps to
// the pixel budget there whatever draws it; the canvas stays at full size.
constexpr bool kBudgetEverywhere = true;
#else
constexpr bool kBudgetEverywhere = false;
#endif
}  // namespace

struct GlRenderer::Impl {
    GlRendererDef def;
    gl::ShaderLibrary shaders;
    gl::GpuCache cache;
    gl::FontAtlas font{gl::uiFontData()};
    gl::UiBatch ui;
    gl::ScenePass scene{shaders, cache};
    gl::CanvasPass canvas{shaders, cache};
    PoseSmoother smoother;
    gl::SceneTarget target;
    glm::ivec2 sceneSize{0};
    gl::DrawList list;
    gl::RenderStats stats;
    unsigned fontTexture = 0;
    uint32_t fontVersion = 0;
    uint64_t frames = 0;
    bool software = false;
    bool reportedTarget = false;

    Impl(GlRendererDef d, int maxBones) : def(std::move(d)), shaders(maxBones) {}
    ~Impl() {
        if (fontTexture) glDeleteTextures(1, &fontTexture);
    }

    bool reportedError = false;

    // A GL error means a bug of ours; it is reported once, not every frame.
    void checkErrors(Log& log) {
#ifdef __EMSCRIPTEN__
        // In a page glGetError waits for the browser's GPU process to run the
        // whole frame (tens of milliseconds where it draws on the CPU), and the
        // browser writes every WebGL error to the console itself.
        (void)log;
        return;
#endif
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR || reportedError) return;
        reportedError = true;
        log.warn(fmt::format("renderer: GL error 0x{:x} in a frame", unsigned(e)));
    }

    unsigned uploadFont() {
        if (fontTexture && fontVersion == font.version()) return fontTexture;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const gl::FontAtlas::Rows rows = font.takeChangedRows();
        if (!fontTexture) {
            glGenTextures(1, &fontTexture);
            glBindTexture(GL_TEXTURE_2D, fontTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.size(), font.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         font.pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else if (rows.end > rows.first) {
            // Only the rows new glyphs went into: the whole atlas is a
            // megabyte, which a browser copies to its GPU process each time.
            glBindTexture(GL_TEXTURE_2D, fontTexture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.first, font.size(), rows.end - rows.first, GL_RED,
                            GL_UNSIGNED_BYTE,
                            font.pixels().data() + size_t(rows.first) * size_t(font.size()));
        }
        fontVersion = font.version();
        return fontTexture;
    }

    // After the first frame, every program and the printable glyphs are made
    // ahead of their first use, a little each frame: what a race first shows
    // (a burst of particles, the win screen's text) then costs its frame
    // nothing. Glyphs rendered a frame where none are baked: a few
    // milliseconds' worth of fields.
    static constexpr int kGlyphsPerFrame = 6;
    bool warm = false;
    void warmUp() {
        if (warm || frames == 0) return;
        const bool glyphs = font.addPrintable(kGlyphsPerFrame);
        warm = shaders.warmUp() && glyphs;
    }
};

std::unique_ptr<GlRenderer> GlRenderer::create(GlRendererDef def, std::string& error) {
    if (gl::contextVersion() < 30) {
        error = "no OpenGL ES 3.0 context is current";
        return nullptr;
    }
    GLint vectors = 256;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
    const int maxBones = std::clamp((vectors - 48) / 4, 8, kBoneCap);
    auto impl = std::make_unique<Impl>(std::move(def), maxBones);
    // Build the programs every frame needs now, so a broken one is reported
    // at start-up instead of as a missing picture.
    const bool built = impl->shaders.mesh(gl::kVariantLit) && impl->shaders.sky() &&
                       impl->shaders.ui(int(gl::UiMode::Quad)) && impl->shaders.ui(int(gl::UiMode::Text));
    if (!built) {
        error = "renderer programs did not build: " + impl->shaders.lastError();
        return nullptr;
    }
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    impl->software = name && gl::isSoftwareRenderer(name);
    if (!impl->font.valid()) {
        error = "the embedded UI font did not load";
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::render(World& world, const DrawFrame& frame) {
    Impl& m = *impl_;
    m.stats.clear();
    Context& context = world.context();
    const glm::ivec2 viewport(std::max(1, frame.width), std::max(1, frame.height));
    const float alpha = frame.alpha;
    const Time& time = context.time();
    m.warmUp();
    m.smoother.beginFrame(frame.steps);
    gl::collectScene(world, m.smoother, alpha, m.shaders.maxBones(), m.list);
    m.smoother.endFrame();
    // Glyphs new this frame go into the atlas while text is laid out; each
    // draw asks for the atlas, which is uploaded again only when it grew.
    const std::function<unsigned()> font = [&m] { return m.uploadFont(); };
    const double budget =
        m.software || kBudgetEverywhere ? m.def.scenePixelBudget : std::numeric_limits<double>::infinity();
    const float scale = gl::sceneScale(viewport, m.def.sceneScale, budget);
    m.sceneSize = glm::max(glm::ivec2(glm::round(Vec2(viewport) * scale)), glm::ivec2(1));
    // Under an opaque full-screen image (a splash, a fade at its darkest)
    // nothing of the 3D picture shows: it is not drawn, and the image is
    // the clear. A first frame under one compiles no program for either.
    if (const std::optional<Color> cover = m.canvas.findCover(world, viewport)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, viewport.x, viewport.y);
        glClearColor(cover->r, cover->g, cover->b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m.canvas.draw(world, viewport, m.font, font, m.ui, m.stats);
        if (++m.frames % kCollectEvery == 0) m.cache.collect();
        m.checkErrors(context.log());
        return;
    }
    const bool scaled = m.sceneSize != viewport;
    const unsigned fbo = scaled ? m.target.prepare(m.sceneSize) : 0u;
    if (scaled && !fbo) {
        m.sceneSize = viewport;  // no framebuffer: full size it is
        if (!m.reportedTarget)
            context.log().warn("renderer: drawing the scene at full size: " + m.target.error());
        m.reportedTarget = true;
    }
    m.scene.draw(m.list, m.def.look, fbo, m.sceneSize, time.time(), m.font, font, m.ui, m.stats);
    if (fbo) {
        m.target.present(viewport);
        ++m.stats.drawCalls;
    }
    m.canvas.draw(world, viewport, m.font, font, m.ui, m.stats);
    if (++m.frames % kCollectEvery == 0) m.cache.collect();
    m.checkErrors(context.log());
}

void GlRenderer::present() {
    if (impl_->def.present) impl_->def.present();
}

int GlRenderer::drawCalls() const {
    return impl_->stats.drawCalls;
}
const gl::RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}
gl::SceneLook& GlRenderer::look() {
    return impl_->def.look;
}
GlRendererDef& GlRenderer::settings() {
    return impl_->def;
}
glm::ivec2 GlRenderer::sceneSize() const {
    return impl_->sceneSize;
}
bool GlRenderer::softwareRasteriser() const {
    return impl_->software;
}

RgbImage readFramebuffer(int width, int height) {
    RgbImage img;
    if (width <= 0 || height <= 0) return img;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    img.width = width;
    img.height = height;
    img.pixels.resize(size_t(width) * size_t(height) * 3);
    // GL's rows start at the bottom; images start at the top.
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = &rgba[size_t(height - 1 - y) * size_t(width) * 4];
        uint8_t* dst = &img.pixels[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return img;
}

}  // namespace bw
