#pragma once
// The one skeleton every character is built on, so every runner clip fits
// every character. Plain constants without glm or the engine: the level
// builder can include this header to write the bone nodes into scene files,
// and the clips and the character meshes read the same numbers.
//
// Mesh space: feet at y = 0, the character faces +z, +x is its right. Every
// bone rests unrotated, so a clip's rotation of a bone is its turn away from
// the rest pose.
#include <string>

namespace bw {

/// One bone of the humanoid skeleton.
struct HumanoidJoint {
    const char* name;  ///< node name of the bone (unique within a character)
    int parent;        ///< index of the parent joint, −1 for the root; below own index
    float rest[3];     ///< rest position relative to the parent joint, scene units
};

/// Indices of the joints in `kHumanoid`, parents first.
enum HumanoidBone : int {
    kHips,
    kSpine,
    kHead,
    kUpperArmL,
    kLowerArmL,
    kUpperArmR,
    kLowerArmR,
    kUpperLegL,
    kLowerLegL,
    kUpperLegR,
    kLowerLegR,
    kHumanoidBoneCount,
};

/// The skeleton, parents first. Hips at 0.92 above the feet, the neck at
/// 1.48, shoulders 0.33 to each side; upper and lower arm 0.28 long, upper
/// and lower leg 0.42.
inline constexpr HumanoidJoint kHumanoid[kHumanoidBoneCount] = {
    {"Hips", -1, {0.f, 0.92f, 0.f}},
    {"Spine", kHips, {0.f, 0.16f, 0.f}},
    {"Head", kSpine, {0.f, 0.40f, 0.f}},
    {"UpperArm.L", kSpine, {-0.33f, 0.32f, 0.f}},
    {"LowerArm.L", kUpperArmL, {0.f, -0.28f, 0.f}},
    {"UpperArm.R", kSpine, {0.33f, 0.32f, 0.f}},
    {"LowerArm.R", kUpperArmR, {0.f, -0.28f, 0.f}},
    {"UpperLeg.L", kHips, {-0.13f, -0.04f, 0.f}},
    {"LowerLeg.L", kUpperLegL, {0.f, -0.42f, 0.f}},
    {"UpperLeg.R", kHips, {0.13f, -0.04f, 0.f}},
    {"LowerLeg.R", kUpperLegR, {0.f, -0.42f, 0.f}},
};

/// Path of joint `i` below the armature node, e.g. "Hips/Spine/UpperArm.L".
inline std::string humanoidPath(int i) {
    std::string path = kHumanoid[i].name;
    for (int p = kHumanoid[i].parent; p >= 0; p = kHumanoid[p].parent)
        path = std::string(kHumanoid[p].name) + "/" + path;
    return path;
}

}  // namespace bw
