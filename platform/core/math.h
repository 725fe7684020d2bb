#pragma once
// World conventions: y is up, +z is forward and +x is right (a left-handed
// frame, the usual one for games). Positive yaw turns +z toward +x.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, each channel 0..1.
using Color = glm::vec4;

inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

/// How far in from each screen edge something covers the screen (a notch,
/// the system bars, an ad banner), pixels.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;

    /// Both sets at once: the larger of each edge's.
    ScreenInsets max(const ScreenInsets& o) const {
        return {left > o.left ? left : o.left, right > o.right ? right : o.right, top > o.top ? top : o.top,
                bottom > o.bottom ? bottom : o.bottom};
    }
};

/// `from` moved toward `to` by at most `maxDistance`, never past it.
Vec3 moveTowards(Vec3 from, Vec3 to, float maxDistance);
/// 2D variant of `moveTowards`.
Vec2 moveTowards(Vec2 from, Vec2 to, float maxDistance);
/// a + (b − a)·t with t clamped to [0, 1].
float lerpClamped(float a, float b, float t);
/// The rotation whose forward (+z) points along `direction` with `up` as up.
/// A zero direction gives the identity.
Quat lookRotation(Vec3 direction, Vec3 up = kUp);
/// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat eulerDegrees(Vec3 degrees);
/// Colour from hue, saturation and value, each 0..1; alpha 1.
Color hsvToRgb(float h, float s, float v);

}  // namespace bw
