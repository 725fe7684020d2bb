#include "platform/render/gl/scene_target.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/gl_api.h"

namespace bw::gl {

SceneTarget::~SceneTarget() {
    release();
}

void SceneTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    size_ = glm::ivec2(0);
}

unsigned SceneTarget::prepare(glm::ivec2 size) {
    if (fbo_ && size == size_) return fbo_;
    release();
    size_ = size;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) release();
    return fbo_;
}

void SceneTarget::present(glm::ivec2 screen) const {
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

float sceneScale(glm::ivec2 screen, float requested, double pixelBudget) {
    if (requested > 0.f && requested <= 1.f) return requested;
    const double pixels = double(std::max(screen.x, 1)) * double(std::max(screen.y, 1));
    if (pixels <= pixelBudget) return 1.f;
    return float(std::sqrt(pixelBudget / pixels));
}

}  // namespace bw::gl
