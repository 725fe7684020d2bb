#include "levels/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "levels/camera_rig.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/services/device.h"
#include "runners/player_script.h"

namespace bw {

namespace {

constexpr float kLn2 = 0.69314718f;
// The screen the race view was made for: 9:16 portrait.
constexpr float kDesignAspect = 9.f / 16.f;
// A frame longer than this (a hitch, a pause) moves the springs no further.
constexpr float kLongestStep = 0.1f;

// The heading of a node, degrees about +y, 0 along +z.
float yawOf(const Node& n) {
    const Vec3 f = n.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// `goal` moved by whole turns to lie within half a turn of `from`, so a
// spring on an angle takes the short way round.
float nearestTurn(float goal, float from) {
    return from + std::remainder(goal - from, 360.f);
}

}  // namespace

void DampedSpring::step(float goal, float halfLife, float dt) {
    // Critically damped: x(t) = (j0 + j1 t) e^(-y t), with y chosen so a still
    // goal's distance halves every half-life.
    const float y = 2.f * kLn2 / std::max(halfLife, 1e-4f);
    const float j0 = value - goal;
    const float j1 = velocity + j0 * y;
    const float e = std::exp(-y * dt);
    value = goal + (j0 + j1 * dt) * e;
    velocity = (velocity - j1 * y * dt) * e;
}

CameraFraming framingOf(CameraShot shot) {
    switch (shot) {
        case CameraShot::race:
            return {{kCameraRigPosition[0], kCameraRigPosition[1], kCameraRigPosition[2]}, kCameraRigPitch};
        case CameraShot::finish:
            // Higher and further back, so the steps ahead read as a staircase.
            return {{0.f, 19.f, -12.f}, 50.f};
        case CameraShot::win:
            // Close and low: the character's celebration is the picture.
            return {{0.f, 5.5f, -9.f}, 24.f};
        case CameraShot::fall:
            // Over the edge the runner went off, looking down into the gap.
            return {{0.f, 11.f, -9.f}, 46.f};
    }
    return {};
}

float portraitFieldOfView(float base, float aspect) {
    if (aspect <= 0.f || aspect >= kDesignAspect) return base;
    const float halfWidth = std::tan(glm::radians(base) * 0.5f) * kDesignAspect;
    return glm::degrees(2.f * std::atan(halfWidth / aspect));
}

void CameraFollow::describe(TypeBuilder<CameraFollow>& b) {
    b.name("CameraFollow");
}

void CameraFollow::start() {
    camera_ = Ref<Camera>(node().getComponentInChildren<Camera>());
    if (Camera* c = camera_.get()) baseFieldOfView_ = c->fieldOfView;
    place(0.f);
}

CameraShot CameraFollow::chooseShot() const {
    const PlayerScript* r = runner.get();
    if (!r || !r->node().activeInHierarchy()) return CameraShot::fall;
    if (r->celebrating) return CameraShot::win;
    if (r->finishReached) return CameraShot::finish;
    return CameraShot::race;
}

void CameraFollow::update() {
    place(std::clamp(engine().time().deltaTime(), 0.f, kLongestStep));
}

void CameraFollow::place(float dt) {
    const CameraShot was = shot_;
    shot_ = chooseShot();
    const PlayerScript* r = runner.get();
    if (shot_ == CameraShot::fall && was != CameraShot::fall && r) {
        // Where it went down, at the height of the course: the edge and the
        // gap, not the sea below.
        const Vec3 at = r->node().worldPosition();
        fellAt_ = {at.x, 0.f, at.z};
    }
    Vec3 goal = shot_ == CameraShot::fall || !r ? fellAt_ : r->node().worldPosition();
    float goalYaw = yaw_.value;
    if (shot_ == CameraShot::race && r) goalYaw = yawOf(r->node());
    if (shot_ == CameraShot::finish) goalYaw = 0.f;  // the steps run along +z
    if (shot_ == CameraShot::win) goalYaw = yaw_.value + kOrbitSpeed * dt;
    goalYaw = nearestTurn(goalYaw, yaw_.value);
    const CameraFraming framing = framingOf(shot_);
    if (!placed_) {
        placed_ = true;
        x_ = {goal.x, 0.f};
        y_ = {goal.y, 0.f};
        z_ = {goal.z, 0.f};
        yaw_ = {r ? yawOf(r->node()) : 0.f, 0.f};
        ox_ = {framing.offset.x, 0.f};
        oy_ = {framing.offset.y, 0.f};
        oz_ = {framing.offset.z, 0.f};
        pitch_ = {framing.pitch, 0.f};
    } else {
        x_.step(goal.x, kPositionHalfLife, dt);
        y_.step(goal.y, kPositionHalfLife, dt);
        z_.step(goal.z, kPositionHalfLife, dt);
        // The orbit moves its goal on each frame: a spring behind it would
        // only lag, so the heading takes it as it is.
        if (shot_ == CameraShot::win)
            yaw_ = {goalYaw, 0.f};
        else
            yaw_.step(goalYaw, kHeadingHalfLife, dt);
        ox_.step(framing.offset.x, kShotHalfLife, dt);
        oy_.step(framing.offset.y, kShotHalfLife, dt);
        oz_.step(framing.offset.z, kShotHalfLife, dt);
        pitch_.step(framing.pitch, kShotHalfLife, dt);
        const bool boosting = shot_ == CameraShot::race && r && r->stack.boostTime > 0;
        widen_.step(boosting ? kBoostWiden : 0.f, kShotHalfLife, dt);
    }
    const Quat heading = glm::angleAxis(glm::radians(yaw_.value), kUp);
    node().setWorldPosition(focus() + heading * Vec3(ox_.value, oy_.value, oz_.value));
    node().setWorldRotation(heading * glm::angleAxis(glm::radians(pitch_.value), kRight));
    if (Camera* c = camera_.get()) {
        const int w = engine().device().screenWidth(), h = engine().device().screenHeight();
        if (w > 0 && h > 0)
            c->fieldOfView = portraitFieldOfView(baseFieldOfView_, float(w) / float(h)) + widen_.value;
    }
}

}  // namespace bw
