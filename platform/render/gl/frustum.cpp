#include "platform/render/gl/frustum.h"

namespace bw::gl {

Frustum Frustum::of(const Mat4& m) {
    // Each plane is the fourth row of the matrix plus or minus another row
    // (clip-space −w ≤ x, y, z ≤ w).
    const glm::mat4 t = glm::transpose(m);
    Frustum f;
    f.planes[0] = t[3] + t[0];
    f.planes[1] = t[3] - t[0];
    f.planes[2] = t[3] + t[1];
    f.planes[3] = t[3] - t[1];
    f.planes[4] = t[3] + t[2];
    f.planes[5] = t[3] - t[2];
    for (glm::vec4& p : f.planes) p /= glm::length(Vec3(p));
    return f;
}

bool Frustum::touches(Vec3 c, float r) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

}  // namespace bw::gl
