#pragma once
// Trigger pairs; included only by platform/physics sources.
#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/physics_objects.h"

namespace bw::detail {

/// Which trigger pairs overlap from step to step, and the enters waiting to
/// be told. Trigger pairs skip Bullet's contact generation: only whether
/// they overlap matters, tested here as the step meets them.
class TriggerPairs {
public:
    /// Before a step: nothing found overlapping yet.
    void beginStep() { found_.clear(); }
    /// During a step: notes the parts of `a` and `b` (at least one a trigger,
    /// their bounds touching) whose shapes overlap.
    void test(const btCollisionObject& a, const btCollisionObject& b);
    /// After a step: the pairs found that did not overlap after the last one
    /// wait to be told.
    void collect();
    /// A step without bodies: nothing overlaps any more.
    void forget() { overlaps_.clear(); }
    /// Calls onTriggerEnter(other) on both sides of every waiting pair.
    void dispatch();

private:
    struct Overlap {
        uint64_t key;
        ColliderState* a;
        ColliderState* b;
    };
    /// A trigger enter waiting for dispatch. Each side is told while its
    /// collider lives, though a handler may have disabled it since the step.
    struct Pending {
        Ref<Collider> a, b;
    };
    /// True while `c` lives (it has not ended; it may be disabled).
    static bool alive(const Ref<Collider>& c);
    /// Calls onTriggerEnter(other) on every interested, active component of `node`.
    static void tellNode(Node& node, const Ref<Collider>& self, const Ref<Collider>& other);

    std::vector<uint64_t> overlaps_;  // sorted pair keys overlapping after the last step
    std::vector<Overlap> found_;      // pairs found overlapping in this step
    std::vector<Pending> pending_;
};

}  // namespace bw::detail
