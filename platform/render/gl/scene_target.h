#pragma once
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/render/gl/shader.h"

namespace bw::gl {

/// Where the 3D pass draws when it runs below the screen's resolution: a
/// colour texture and depth buffer of the scaled size, stretched onto the
/// window's framebuffer afterwards by one textured triangle (the canvas is
/// then drawn at full size). A software rasteriser pays for every pixel; on
/// a 1080 × 1920 screen the scene at half the size looks much the same at
/// arm's length and costs a quarter of the pixels. The stretch is drawn, not
/// blitted: llvmpipe's framebuffer blit at that size costs as much as the
/// scene it saves.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    /// Makes (or remakes) the buffers for `size` pixels; returns the
    /// framebuffer, or 0 when it cannot be made (the reason in `error()`).
    unsigned prepare(glm::ivec2 size);
    /// Stretches the drawn picture over `screen` pixels of the window's
    /// framebuffer, which is bound afterwards.
    void present(glm::ivec2 screen);
    /// Why the last `prepare` gave no framebuffer.
    const std::string& error() const { return error_; }
    /// The framebuffer's size.
    glm::ivec2 size() const { return size_; }

private:
    void release();
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
    int filter_ = 0;
    glm::ivec2 size_{0};
    Program stretch_;
    std::string error_;
};

/// The 3D pass's scale for a `screen` of pixels: `requested` when it is in
/// (0, 1], otherwise the largest 1 / n whose picture has at most `pixelBudget` pixels.
float sceneScale(glm::ivec2 screen, float requested, double pixelBudget);

/// True for a GL_RENDERER string of a rasteriser that runs on the CPU.
bool isSoftwareRenderer(std::string_view rendererName);

}  // namespace bw::gl
