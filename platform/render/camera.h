#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

class World;

/// The view the 3D scene is drawn from ("Camera"; fields `fieldOfView`,
/// `nearClipPlane`, `farClipPlane`, `backgroundColor`). It looks along its
/// node's forward (+z) with the node's up as up. The first active camera in
/// tree order is used; a scene without one is seen from a node named
/// "Camera" with these defaults, or from a default view.
class Camera final : public Component {
public:
    float fieldOfView = 52;      ///< vertical field of view, degrees
    float nearClipPlane = 0.3f;  ///< distance to the near plane, scene units
    float farClipPlane = 400;    ///< distance to the far plane, scene units
    /// The sky straight up; the horizon and the fog are a lighter blend of it.
    Color backgroundColor{0.35f, 0.64f, 0.95f, 1.f};

    /// Registry description: name and scene fields.
    static void describe(TypeBuilder<Camera>& b);
};

/// What a frame is drawn with: the camera's settings and its pose.
struct CameraView {
    Mat4 world{1.f};  ///< camera-to-world (the camera node's world matrix, as drawn)
    float fieldOfView = 52;
    float nearClip = 0.3f;
    float farClip = 400;
    Color background{0.35f, 0.64f, 0.95f, 1.f};

    /// World → view space. The world frame is left-handed (y up, +z forward,
    /// +x right); view space is GL's (looking down −z), so the z flip here
    /// keeps +x on the right of the picture.
    Mat4 view() const;
    /// View → clip space for a viewport of `aspect` = width / height.
    Mat4 projection(float aspect) const;
    /// The camera's position in the world.
    Vec3 position() const { return Vec3(world[3]); }
    /// The direction the camera looks along (its node's forward).
    Vec3 forward() const { return glm::normalize(Vec3(world[2])); }
};

/// The default view when the scene names no camera: behind and above the
/// origin, looking forward and down as the level's camera rig does.
CameraView defaultCameraView();

}  // namespace bw
