/*
 * Vector, rotation and colour helpers whose results depend on their arguments alone.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace bw {

template <class V>
static V moveTowardsImpl(V from, V to, float maxDistance) {
    V delta = to - from;
    float dist = glm::length(delta);
    // The zero test matters when maxDistance is negative, where the division would otherwise be by
    // zero. From (0, 0) to (3, 4) with a limit of 1, dist is 5 and the result is (0.6, 0.8).
    if (dist <= maxDistance || dist == 0.f) return to;
    return from + delta / dist * maxDistance;
}

Vec3 moveTowards(Vec3 from, Vec3 to, float maxDistance) {
    return moveTowardsImpl(from, to, maxDistance);
}
Vec2 moveTowards(Vec2 from, Vec2 to, float maxDistance) {
    return moveTowardsImpl(from, to, maxDistance);
}

float lerpClamped(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

Quat lookRotation(Vec3 direction, Vec3 up) {
    float len = glm::length(direction);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 z = direction / len;
    Vec3 x = glm::cross(up, z);
    // With up parallel to z the cross product vanishes and could not be normalised. For z = (0, 1,
    // 0) the replacement gives x = (1, 0, 0).
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3(0, 0, -1), z);  // looking straight up or down
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

Quat eulerDegrees(Vec3 d) {
    Vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

Color hsvToRgb(float h, float s, float v) {
    h = h - std::floor(h);
    float hh = h * 6.f;
    // The modulo covers h rounding up to 1 for a tiny negative hue. Hue 0.5 gives sector 3 with f
    // = 0, so s = v = 1 yields (0, 1, 1).
    int i = int(hh) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

}  // namespace bw
