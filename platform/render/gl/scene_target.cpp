/*
 * Keeps an offscreen colour and depth buffer for the 3D scene and stretches the result over the
 * window. Each frame, prepare() comes first and returns the framebuffer to draw into, then
 * present() copies its colour to framebuffer 0. The buffers are remade only when the size changes,
 * while the stretch program and its vertex array last as long as the object. The free functions
 * choose the scale and recognise CPU renderers by name.
 */
#include "platform/render/gl/scene_target.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/shader_sources.h"

namespace bw::gl {

SceneTarget::~SceneTarget() {
    release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Zeroing the names makes a second call harmless and forces the next prepare() to build anew. The
// stretch program and vao_ are kept.
void SceneTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    size_ = glm::ivec2(0);
}

unsigned SceneTarget::prepare(glm::ivec2 size) {
    // After a failure fbo_ is 0, so the next call tries again even at the same size.
    if (fbo_ && size == size_) return fbo_;
    release();
    if (!stretch_.valid()) {
        if (!stretch_.build(shaders::kStretchVertex, shaders::kStretchFragment, "", error_)) return 0;
        glGenVertexArrays(1, &vao_);
    }
    size_ = size;
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    // Zero is neither filter present() uses, so it will set the filter on the new texture.
    filter_ = 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        release();
        error_ = "the scaled scene's framebuffer is incomplete";
    }
    return fbo_;
}

void SceneTarget::present(glm::ivec2 screen) {
    if (!fbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Every pixel is written, so the window's old contents need no clear.
    stretch_.use();
    stretch_.set("uScene", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // A whole-number stretch repeats pixels: nearest sampling gives the same
    // picture as filtering and lets llvmpipe copy instead of blend texels
    // (a third of the cost). Other ratios are filtered.
    const bool whole =
        screen.x % size_.x == 0 && screen.y % size_.y == 0 && screen.x / size_.x == screen.y / size_.y;
    // From 540 × 960 to 1080 × 1920 both ratios are 2, so nearest is used; from 432 wide, 1080
    // leaves a remainder of 216 and the picture is filtered.
    const int filter = whole ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }
    glBindVertexArray(vao_);
    // vao_ has no attribute arrays, so the vertex shader has to place the four strip vertices
    // itself.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

float sceneScale(glm::ivec2 screen, float requested, double pixelBudget) {
    if (requested > 0.f && requested <= 1.f) return requested;
    // Sides below 1 count as 1. For 1080 × 1920 and a budget of 600,000 the ratio is 3.456, its
    // root about 1.86, rounded up to 2, so the scale is 0.5. Taking off 1e-4 keeps a root a hair
    // above a whole number from moving to the next divisor.
    const double pixels = double(std::max(screen.x, 1)) * double(std::max(screen.y, 1));
    if (pixels <= pixelBudget) return 1.f;
    // A whole divisor keeps the stretch a plain repeat of pixels.
    return 1.f / std::ceil(float(std::sqrt(pixels / pixelBudget)) - 1e-4f);
}

bool isSoftwareRenderer(std::string_view name) {
    // Matches anywhere in the name, since drivers add versions and other details around it; case
    // matters.
    for (std::string_view kind : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (name.find(kind) != std::string_view::npos) return true;
    return false;
}

}  // namespace bw::gl
