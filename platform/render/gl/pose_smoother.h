#pragma once
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class Node;

/// Smooth motion of simulated bodies at any display rate. Physics moves bodies
/// in fixed 0.02 s steps, so a frame sees a body where the last step left it;
/// drawn as is, motion stutters whenever frames and steps do not line up. The
/// smoother remembers each body's pose after the last two steps and draws it
/// between them, `alpha` of the way (the engine's `stepAlpha`): the picture
/// runs at most one step behind the simulation and moves evenly.
///
/// It needs no hook in the physics step: the engine tells it how many steps
/// ran since the last drawn frame, and poses seen after steps are the latest step's.
/// A body moved by code between steps, or teleported, is drawn where it is.
/// Bodies with frozen rotation (runners turned by code every frame) keep their
/// current rotation and only their position is smoothed.
class PoseSmoother {
public:
    /// Starts a frame in which `steps` physics steps ran (0 or more).
    void beginFrame(int steps);
    /// The matrix that takes `body`'s current world transform to the one to
    /// draw at `alpha` (0 the step before the last, 1 the last; a little
    /// beyond runs on along the same line): drawn = correction × world. Apply it to the
    /// body's whole subtree. Identity for a body seen for the first time.
    Mat4 correction(Node& body, bool frozenRotation, float alpha);
    /// Forgets bodies not seen since `beginFrame`.
    void endFrame();
    /// Bodies remembered.
    size_t size() const { return records_.size(); }

    /// A body that moved farther than this in one step was teleported, scene units.
    static constexpr float kTeleportDistance = 4.f;

private:
    struct Record {
        Ref<Node> node;
        Vec3 prevPos{0.f}, currPos{0.f};
        Quat prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
        uint64_t seen = 0;
    };
    std::unordered_map<const Node*, Record> records_;
    uint64_t frame_ = 0;
    int steps_ = 0;
};

}  // namespace bw
