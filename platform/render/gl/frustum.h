#pragma once
#include "platform/core/math.h"

namespace bw::gl {

/// The six planes of a view volume, for culling: what lies wholly outside
/// is neither shaded nor even sent through the (single-threaded) vertex stage.
struct Frustum {
    glm::vec4 planes[6];  ///< inward-facing planes (normal, distance), normalised

    /// The view volume of `viewProj` (world → clip space).
    static Frustum of(const Mat4& viewProj);
    /// True unless the sphere at `centre` with `radius` lies wholly outside.
    bool touches(Vec3 centre, float radius) const;
};

}  // namespace bw::gl
