/*
 * Turns a clip's sorted keyframes into node poses. localTime maps playback seconds into the clip,
 * and the animator hands the result to NodeTrack::sample, which looks up each keyed channel
 * through sampleKeys and bracket. During a cross-fade the animator joins two poses with blend.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// The keys around `time` and how far between them it lies. Assumes keys is
// not empty; before the first or after the last key both indices are equal.
template <class T>
void bracket(const std::vector<Keyframe<T>>& keys, float time, size_t& a, size_t& b, float& t) {
    // upper_bound finds the first key later than time, so a key exactly at time counts as the
    // earlier one: with keys at 0, 1 and 3, time 1.5 gives a = 1, b = 2, t = 0.25.
    auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float x, const Keyframe<T>& k) { return x < k.time; });
    if (later == keys.begin()) {
        a = b = 0;
        t = 0;
        return;
    }
    if (later == keys.end()) {
        a = b = keys.size() - 1;
        t = 0;
        return;
    }
    b = size_t(later - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    t = span > 0 ? (time - keys[a].time) / span : 1.f;
}

}  // namespace

NodePose blend(const NodePose& a, const NodePose& b, float w) {
    return {glm::mix(a.position, b.position, w), glm::slerp(a.rotation, b.rotation, w),
            glm::mix(a.scale, b.scale, w)};
}

Vec3 sampleKeys(const std::vector<Keyframe<Vec3>>& keys, float time) {
    size_t a, b;
    float t;
    bracket(keys, time, a, b, t);
    return glm::mix(keys[a].value, keys[b].value, t);
}

Quat sampleKeys(const std::vector<Keyframe<Quat>>& keys, float time) {
    size_t a, b;
    float t;
    bracket(keys, time, a, b, t);
    return a == b ? keys[a].value : glm::slerp(keys[a].value, keys[b].value, t);
}

void NodeTrack::sample(float time, NodePose& pose) const {
    // Channels without keys are left alone, so the caller fills pose with rest values first.
    if (!positions.empty()) pose.position = sampleKeys(positions, time);
    if (!rotations.empty()) pose.rotation = sampleKeys(rotations, time);
    if (!scales.empty()) pose.scale = sampleKeys(scales, time);
}

float AnimationClip::localTime(float seconds) const {
    if (length <= 0) return 0;
    if (!loop) return std::clamp(seconds, 0.f, length);
    float t = std::fmod(seconds, length);
    // fmod keeps the sign: -0.5 s in a 2 s clip gives -0.5, which is moved to 1.5.
    return t < 0 ? t + length : t;
}

const NodeTrack* AnimationClip::track(std::string_view target) const {
    for (const NodeTrack& t : tracks)
        if (t.target == target) return &t;
    return nullptr;
}

NodeTrack& AnimationClip::trackFor(std::string_view target) {
    for (NodeTrack& t : tracks)
        if (t.target == target) return t;
    // Adding may reallocate tracks, which invalidates references returned earlier.
    tracks.push_back(NodeTrack{std::string(target), {}, {}, {}});
    return tracks.back();
}

}  // namespace bw
