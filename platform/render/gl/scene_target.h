#pragma once
#include "platform/core/math.h"

namespace bw::gl {

/// Where the 3D pass draws when it runs below the screen's resolution: a
/// colour and depth framebuffer of the scaled size, stretched onto the
/// window's framebuffer afterwards (the canvas is then drawn at full size).
/// A software rasteriser pays for every pixel; on a 1080 × 1920 screen the
/// scene at about 0.7 of the size looks the same at arm's length and costs half.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    /// Makes (or remakes) the buffers for `size` pixels; returns the framebuffer.
    unsigned prepare(glm::ivec2 size);
    /// Stretches the drawn picture over `screen` pixels of the window's framebuffer.
    void present(glm::ivec2 screen) const;
    /// The framebuffer's size.
    glm::ivec2 size() const { return size_; }

private:
    void release();
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    glm::ivec2 size_{0};
};

/// The 3D pass's scale for a `screen` of pixels: `requested` when it is in
/// (0, 1], otherwise the largest scale whose picture has at most `pixelBudget` pixels.
float sceneScale(glm::ivec2 screen, float requested, double pixelBudget);

}  // namespace bw::gl
