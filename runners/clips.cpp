#include "runners/clips.h"

#include <algorithm>
#include <cmath>

#include "levels/camera_rig.h"
#include "runners/humanoid.h"

namespace bw {

namespace {

constexpr float kTau = 6.28318531f;

// Turns named by what they do to a bone resting along the skeleton (limbs
// hang down, the spine and head point up), since every bone rests unrotated.

// A hanging limb's tip toward +z.
Quat limbForward(float deg) {
    return glm::angleAxis(glm::radians(-deg), kRight);
}
// An upright bone's top toward +z.
Quat leanForward(float deg) {
    return glm::angleAxis(glm::radians(deg), kRight);
}
// A hanging limb's tip away from the body, on `side` −1 (left) or +1 (right).
Quat limbOut(float deg, float side) {
    return glm::angleAxis(glm::radians(deg * side), kForward);
}
// About the vertical: positive turns the front toward +x, to the right.
Quat twist(float deg) {
    return glm::angleAxis(glm::radians(deg), kUp);
}

// A pair of limbs of one side; `side` is −1 on the left (−x), +1 on the
// right, and `lead` flips the phase so the two sides move in opposition.
struct Limb {
    int upper, lower;
    float side;
    float lead() const { return -side; }
};
constexpr Limb kArms[] = {{kUpperArmL, kLowerArmL, -1.f}, {kUpperArmR, kLowerArmR, 1.f}};
constexpr Limb kLegs[] = {{kUpperLegL, kLowerLegL, -1.f}, {kUpperLegR, kLowerLegR, 1.f}};

Vec3 rest(int bone) {
    const float* r = kHumanoid[bone].rest;
    return {r[0], r[1], r[2]};
}

std::shared_ptr<AnimationClip> clip(const char* name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

// Keys of `f(phase)` at `keys` + 1 evenly spaced phases 0 … 1 of the clip.
// A loop's curves are periodic, so its last key repeats the first.
template <class F>
void rotations(AnimationClip& c, int bone, int keys, F f) {
    auto& track = c.trackFor(kHumanoid[bone].name).rotations;
    for (int i = 0; i <= keys; ++i) {
        const float p = float(i) / float(keys);
        track.push_back({p * c.length, glm::normalize(f(p))});
    }
}

template <class F>
void hipsHeight(AnimationClip& c, int keys, F dy) {
    auto& track = c.trackFor(kHumanoid[kHips].name).positions;
    for (int i = 0; i <= keys; ++i) {
        const float p = float(i) / float(keys);
        track.push_back({p * c.length, rest(kHips) + Vec3(0.f, dy(p), 0.f)});
    }
}

// The legs of a running stride at phase p: the left leg forward at p = 0.25,
// the knee bending most while the leg is behind.
void runningLegs(AnimationClip& c, int keys) {
    for (const Limb& leg : kLegs) {
        const float lead = leg.lead();
        rotations(c, leg.upper, keys, [=](float p) { return limbForward(38.f * lead * std::sin(kTau * p)); });
        rotations(c, leg.lower, keys,
                  [=](float p) { return limbForward(-(35.f - 30.f * lead * std::sin(kTau * p))); });
    }
    // Lowest as a foot strikes, highest while the legs pass each other.
    hipsHeight(c, keys, [](float p) { return 0.03f * std::cos(2.f * kTau * p); });
    rotations(c, kHips, keys, [](float p) { return twist(6.f * std::sin(kTau * p)); });
}

}  // namespace

std::shared_ptr<AnimationClip> makeIdleClip() {
    auto c = clip(kIdleClip, 2.4f, true);
    const int keys = 12;
    auto breath = [](float p) { return std::sin(kTau * p); };
    hipsHeight(*c, keys, [&](float p) { return 0.008f * breath(p); });
    rotations(*c, kSpine, keys, [&](float p) { return leanForward(1.5f + 1.5f * breath(p)); });
    rotations(*c, kHead, keys, [&](float p) { return leanForward(-1.f - 1.f * breath(p)); });
    for (const Limb& arm : kArms) {
        const float side = arm.side;
        rotations(*c, arm.upper, keys,
                  [&](float p) { return limbOut(6.f + 2.f * breath(p), side) * limbForward(3.f); });
        rotations(*c, arm.lower, keys, [](float) { return limbForward(10.f); });
    }
    return c;
}

std::shared_ptr<AnimationClip> makeRunClip() {
    auto c = clip(kRunClip, 0.5f, true);
    const int keys = 12;
    runningLegs(*c, keys);
    // Each arm swings against the leg on its side.
    for (const Limb& arm : kArms) {
        const float side = arm.side, lead = arm.lead();
        rotations(*c, arm.upper, keys, [=](float p) {
            return limbOut(8.f, side) * limbForward(-40.f * lead * std::sin(kTau * p));
        });
        rotations(*c, arm.lower, keys,
                  [=](float p) { return limbForward(70.f - 12.f * lead * std::sin(kTau * p)); });
    }
    rotations(*c, kSpine, keys, [](float p) { return leanForward(8.f) * twist(-10.f * std::sin(kTau * p)); });
    rotations(*c, kHead, keys, [](float p) { return leanForward(-5.f) * twist(4.f * std::sin(kTau * p)); });
    return c;
}

std::shared_ptr<AnimationClip> makeCarryClip() {
    auto c = clip(kCarryClip, 0.5f, true);
    const int keys = 12;
    runningLegs(*c, keys);
    // The stack rides behind the shoulders: the arms reach back and down to
    // its front face and bob a little with each step.
    for (const Limb& arm : kArms) {
        const float side = arm.side;
        rotations(*c, arm.upper, keys, [=](float p) {
            return limbOut(14.f, side) * limbForward(-55.f + 4.f * std::cos(2.f * kTau * p));
        });
        rotations(*c, arm.lower, keys, [](float) { return limbForward(25.f); });
    }
    rotations(*c, kSpine, keys, [](float p) { return leanForward(14.f) * twist(-5.f * std::sin(kTau * p)); });
    rotations(*c, kHead, keys, [](float) { return leanForward(-10.f); });
    return c;
}

std::shared_ptr<AnimationClip> makeJumpClip() {
    auto c = clip(kJumpClip, 0.4f, false);
    const int keys = 8;
    // 0 → 1 over the first 40 % (the take-off), then held.
    auto tuck = [](float p) {
        const float u = std::min(1.f, p / 0.4f);
        return u * u * (3.f - 2.f * u);
    };
    rotations(*c, kUpperLegL, keys, [&](float p) { return limbForward(55.f * tuck(p)); });
    rotations(*c, kLowerLegL, keys, [&](float p) { return limbForward(-80.f * tuck(p)); });
    rotations(*c, kUpperLegR, keys, [&](float p) { return limbForward(20.f * tuck(p)); });
    rotations(*c, kLowerLegR, keys, [&](float p) { return limbForward(-60.f * tuck(p)); });
    for (const Limb& arm : kArms) {
        const float side = arm.side;
        rotations(*c, arm.upper, keys,
                  [&](float p) { return limbOut(8.f + 67.f * tuck(p), side) * limbForward(20.f); });
        rotations(*c, arm.lower, keys, [&](float p) { return limbForward(20.f + 15.f * tuck(p)); });
    }
    rotations(*c, kSpine, keys, [&](float p) { return leanForward(8.f * tuck(p)); });
    return c;
}

std::shared_ptr<AnimationClip> makeWinClip() {
    auto c = clip(kWinClip, 1.2f, true);
    const int keys = 24;
    // The hips over one cycle: crouch, leap (up to 0.45), land in a crouch, stand.
    auto lift = [](float p) {
        if (p < 0.15f) return -0.12f * std::sin(kTau * 0.5f * p / 0.15f);
        if (p < 0.6f) {
            const float u = (p - 0.15f) / 0.45f;
            return 0.45f * 4.f * u * (1.f - u);
        }
        if (p < 0.8f) return -0.12f * std::sin(kTau * 0.5f * (p - 0.6f) / 0.2f);
        return 0.f;
    };
    // How far the knees bend: with the crouch, and a little tuck in the air.
    auto bend = [&](float p) {
        return lift(p) < 0 ? -lift(p) / 0.12f : 0.35f * std::min(1.f, lift(p) / 0.2f);
    };
    hipsHeight(*c, keys, lift);
    for (const Limb& leg : kLegs) {
        rotations(*c, leg.upper, keys, [&](float p) { return limbForward(32.f * bend(p)); });
        rotations(*c, leg.lower, keys, [&](float p) { return limbForward(-64.f * bend(p)); });
    }
    // Both arms overhead all along, waving twice per cycle.
    for (const Limb& arm : kArms) {
        const float side = arm.side;
        rotations(*c, arm.upper, keys, [=](float p) {
            return limbOut(160.f + 10.f * std::sin(2.f * kTau * p), side) * limbForward(10.f);
        });
        rotations(*c, arm.lower, keys,
                  [=](float p) { return limbOut(10.f + 8.f * std::sin(2.f * kTau * p), side); });
    }
    rotations(*c, kHead, keys, [](float) { return leanForward(-12.f); });
    return c;
}

namespace {

// The race view is the camera rig's own pose (camera_rig.h). The start view
// looks at the runner from close behind and to its right, nearly level, so
// the character is seen before the race; it is stored relative to the rig
// like every local pose.
const Vec3 kRigPosition{kCameraRigPosition[0], kCameraRigPosition[1], kCameraRigPosition[2]};
const Quat kRigRotation = glm::angleAxis(glm::radians(kCameraRigPitch), kRight);
const Vec3 kStartEye{1.4f, 2.4f, -5.5f};
const Vec3 kStartLookAt{0.f, 1.2f, 1.f};

NodePose startView() {
    const Quat toRig = glm::inverse(kRigRotation);
    return {toRig * (kStartEye - kRigPosition),
            glm::normalize(toRig * lookRotation(kStartLookAt - kStartEye)), Vec3(1.f)};
}

}  // namespace

std::shared_ptr<AnimationClip> makeCameraStartClip() {
    auto c = clip(kCameraStartClip, 0.f, false);
    const NodePose start = startView();
    NodeTrack& self = c->trackFor("");
    self.positions.push_back({0.f, start.position});
    self.rotations.push_back({0.f, start.rotation});
    return c;
}

std::shared_ptr<AnimationClip> makeCameraGoClip() {
    auto c = clip(kCameraGoClip, 1.4f, false);
    const NodePose start = startView();
    const NodePose race{};  // the rig's own pose
    NodeTrack& self = c->trackFor("");
    const int keys = 14;
    for (int i = 0; i <= keys; ++i) {
        const float u = float(i) / float(keys);
        const float e = u * u * (3.f - 2.f * u);
        const NodePose at = blend(start, race, e);
        self.positions.push_back({u * c->length, at.position});
        self.rotations.push_back({u * c->length, at.rotation});
    }
    return c;
}

}  // namespace bw
