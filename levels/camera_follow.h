#pragma once
// The player's camera rig in motion: it follows the runner with its position
// and heading each eased by a critically damped spring, the heading slower
// than the position, so a steer turns the runner first and the world a moment
// later. The finish, the win and a fall each get their own framing, eased
// into the same way. Presentation only: no rule reads the camera.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"

namespace bw {

class Camera;
class PlayerScript;

/// A critically damped spring toward a moving goal: no overshoot, and the
/// distance to a still goal halves every `halfLife` seconds.
struct DampedSpring {
    float value = 0;
    float velocity = 0;
    void step(float goal, float halfLife, float dt);
};

/// What the camera frames, eased from one to the next.
enum class CameraShot { race, finish, win, fall };

/// How a shot places the rig around its focus: the rig's offset in the
/// heading's frame (x right, y up, z forward) and its downward pitch, degrees.
struct CameraFraming {
    Vec3 offset{0.f};
    float pitch = 0;
};

/// The framing of each shot.
CameraFraming framingOf(CameraShot shot);

/// The vertical field of view, degrees, that keeps at least the horizontal
/// view `base` gives on a 9:16 screen on a screen of `aspect` = width / height.
float portraitFieldOfView(float base, float aspect);

/// Added to the player's camera rig when the level starts (it is not scene
/// data); the rig stays a child of the runner until a fall leaves it behind.
class CameraFollow final : public Component {
public:
    /// Half-lives of the position and the heading springs, seconds.
    static constexpr float kPositionHalfLife = 0.08f;
    static constexpr float kHeadingHalfLife = 0.25f;
    /// Half-life of the ease from one shot's framing to the next, seconds
    /// (about 0.4 s to get most of the way).
    static constexpr float kShotHalfLife = 0.12f;
    /// The win's slow orbit, degrees per second.
    static constexpr float kOrbitSpeed = 24.f;
    /// How much wider the view grows while the bridging boost lasts, degrees.
    static constexpr float kBoostWiden = 5.f;

    Ref<PlayerScript> runner;  ///< whom the camera follows

    static void describe(TypeBuilder<CameraFollow>& b);
    void start() override;
    void update() override;

    CameraShot shot() const { return shot_; }
    /// Where the camera looks: the runner, or where it fell.
    Vec3 focus() const { return {x_.value, y_.value, z_.value}; }
    /// The heading the rig is turned to, degrees about +y (0 looks along +z).
    float heading() const { return yaw_.value; }

private:
    CameraShot chooseShot() const;
    void place(float dt);

    Ref<Camera> camera_;
    float baseFieldOfView_ = 0;
    CameraShot shot_ = CameraShot::race;
    DampedSpring x_, y_, z_, yaw_;
    // The framing, eased toward the shot's: offset and pitch.
    DampedSpring ox_, oy_, oz_, pitch_, widen_;
    Vec3 fellAt_{0.f};
    bool placed_ = false;
};

}  // namespace bw
