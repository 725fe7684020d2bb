#include "platform/render/gl/pose_smoother.h"

#include <algorithm>
#include <cmath>

#include "platform/core/node.h"

namespace bw {

void PoseSmoother::beginFrame(int steps) {
    ++frame_;
    steps_ = steps;
}

Mat4 PoseSmoother::correction(Node& body, bool frozenRotation, float alpha) {
    const Vec3 pos = body.worldPosition();
    const Quat rot = body.worldRotation();
    auto [it, fresh] = records_.try_emplace(&body);
    Record& r = it->second;
    if (fresh || r.node.get() != &body) {
        // New, or a new node where a dead one was: start at rest.
        r = Record{Ref<Node>(&body), pos, pos, rot, rot, frame_};
        return Mat4(1.f);
    }
    r.seen = frame_;
    if (steps_ > 0) {
        // Poses after this frame's steps are the latest step's; with several
        // steps in one frame the one before is taken on the line between.
        const float back = float(steps_ - 1) / float(steps_);
        r.prevPos = glm::mix(r.currPos, pos, back);
        r.prevRot = glm::slerp(r.currRot, rot, back);
        r.currPos = pos;
        r.currRot = rot;
        if (glm::length(r.currPos - r.prevPos) > kTeleportDistance) {
            r.prevPos = r.currPos;
            r.prevRot = r.currRot;
        }
    } else {
        const bool moved = pos != r.currPos || (!frozenRotation && rot != r.currRot);
        if (moved) {
            // Moved by code without a step: drawn where it is.
            r.prevPos = r.currPos = pos;
            r.prevRot = r.currRot = rot;
        }
    }
    const Vec3 drawnPos = glm::mix(r.prevPos, r.currPos, alpha);
    const Quat drawnRot = frozenRotation ? rot : glm::slerp(r.prevRot, r.currRot, alpha);
    if (drawnPos == pos && drawnRot == rot) return Mat4(1.f);
    // Turn about the body's own position, then move it to the drawn one.
    return glm::translate(Mat4(1.f), drawnPos) * glm::mat4_cast(drawnRot * glm::inverse(rot)) *
           glm::translate(Mat4(1.f), -pos);
}

void PoseSmoother::endFrame() {
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.seen != frame_ || !it->second.node.get())
            it = records_.erase(it);
        else
            ++it;
    }
}

}  // namespace bw
