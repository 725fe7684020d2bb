/*
 * Turns a camera's pose and lens settings into the matrices a frame is drawn with, and supplies a
 * fixed pose for scenes without a camera.
 */
#include "platform/render/camera.h"

namespace bw {

void Camera::describe(TypeBuilder<Camera>& b) {
    b.name("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .range(1, 179)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .range(1e-4, 1e4)
        .field("farClipPlane", &Camera::farClipPlane)
        .range(1e-3, 1e6)
        .field("backgroundColor", &Camera::backgroundColor);
}

Mat4 CameraView::view() const {
    // Only the rotation and translation of the camera count: a scaled rig
    // must not squash the picture.
    Vec3 x = glm::normalize(Vec3(world[0]));
    Vec3 y = glm::normalize(Vec3(world[1]));
    Vec3 z = glm::normalize(Vec3(world[2]));
    Mat4 rigid(glm::vec4(x, 0.f), glm::vec4(y, 0.f), glm::vec4(z, 0.f), world[3]);
    // The inverse applies first, then the flip: a point 5 ahead of the camera ends at z = −5.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(rigid);
}

Mat4 CameraView::projection(float aspect) const {
    // Near and far must be positive and apart, or the perspective divides by zero; 0 and 0 become
    // 0.0001 and 0.0011.
    const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    const float f = farClip > n + 1e-3f ? farClip : n + 1e-3f;
    return glm::perspective(glm::radians(fieldOfView), aspect > 0 ? aspect : 1.f, n, f);
}

CameraView defaultCameraView() {
    CameraView v;
    const Quat pitch = eulerDegrees(Vec3(34.f, 0.f, 0.f));
    // The pitch applies before the translation, so the camera tilts in place at (0, 8, −9).
    v.world = glm::translate(Mat4(1.f), Vec3(0.f, 8.f, -9.f)) * glm::mat4_cast(pitch);
    return v;
}

}  // namespace bw
