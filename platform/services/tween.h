#pragma once
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class Node;
class Time;

/// Easing curves for tweens; progress t in [0, 1] maps to [0, 1].
enum class Ease { Linear, OutQuad };

/// Timed moves of nodes. The default ease is OutQuad: fast at first, settling
/// onto the target, which reads as a natural landing. Tweens advance in the
/// frame's tween phase (after routines); a tween whose node has ended is
/// dropped without calling back. Owned by the Engine.
class Tweens {
public:
    explicit Tweens(const Time& time) : time_(time) {}
    /// Moves `node` from where it is now to world position `target` over
    /// `seconds`, then calls `onComplete` (if set) once, in the frame it arrives.
    /// A new move of a node replaces its running one, whose callback never runs.
    void moveTo(Node& node, Vec3 target, float seconds, std::function<void()> onComplete = {},
                Ease ease = Ease::OutQuad);
    /// Frame phase 7.
    void update();
    /// Tweens still running.
    int active() const { return int(tweens_.size()); }

private:
    struct Tween {
        Ref<Node> node;
        Vec3 from, to;
        float duration, elapsed;
        Ease ease;
        std::function<void()> onComplete;
    };
    const Time& time_;
    std::vector<Tween> tweens_;
};

}  // namespace bw
