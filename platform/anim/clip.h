#pragma once
// Keyframed node motion: the clips that states of an animation controller play.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace bw {

/// A node's local transform as a clip poses it.
struct NodePose {
    Vec3 position{0.f};                 ///< relative to the parent node, scene units
    Quat rotation{1.f, 0.f, 0.f, 0.f};  ///< relative to the parent node
    Vec3 scale{1.f};                    ///< per axis
};

/// `a` blended toward `b` by `w` (0 gives `a`, 1 gives `b`): positions and
/// scales linearly, rotations along the shorter arc.
NodePose blend(const NodePose& a, const NodePose& b, float w);

/// One key of a track: a value at a time.
template <class T>
struct Keyframe {
    float time = 0;  ///< seconds from the start of the clip
    T value{};       ///< the channel's value at `time`
};

/// Value of a channel at `time`: linear between the keys around it (rotations
/// slerped along the shorter arc), the first value before the first key and
/// the last after the last. Keys are sorted by time; must not be empty.
Vec3 sampleKeys(const std::vector<Keyframe<Vec3>>& keys, float time);
/// Rotation variant of `sampleKeys`.
Quat sampleKeys(const std::vector<Keyframe<Quat>>& keys, float time);

/// The motion of one node. A channel without keys is not animated: the node
/// keeps its rest value there (what it held when the animator bound it).
struct NodeTrack {
    /// The animated node: its name, searched depth first below the animator's
    /// node; a name with '/' is a path from the animator's node; "" is the
    /// animator's node itself (the camera moves itself).
    std::string target;
    std::vector<Keyframe<Vec3>> positions;  ///< local positions
    std::vector<Keyframe<Quat>> rotations;  ///< local rotations
    std::vector<Keyframe<Vec3>> scales;     ///< local scales

    /// Overwrites the animated channels of `pose` with their values at `time`.
    void sample(float time, NodePose& pose) const;
};

/// An animation clip asset: tracks over `length` seconds, shared through
/// std::shared_ptr and registered by name in the AssetLibrary. Clips never
/// change once registered, so every animator of the process may share one.
struct AnimationClip {
    std::string name;               ///< asset name
    float length = 0;               ///< seconds; 0 for a single pose
    bool loop = false;              ///< start over at the end, else hold the last frame
    std::vector<NodeTrack> tracks;  ///< at most one per target

    /// Clip time for `seconds` of playback: wrapped into [0, length) when
    /// looping, else clamped to [0, length].
    float localTime(float seconds) const;
    /// The track animating `target`, or nullptr.
    const NodeTrack* track(std::string_view target) const;
    /// The track animating `target`, created (empty) when missing.
    NodeTrack& trackFor(std::string_view target);
};

}  // namespace bw
