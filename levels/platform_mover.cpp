/*
 * Places a platform from the total time run, relative to the position recorded in start, so
 * rounding in single steps does not push it off its path.
 */
#include "levels/platform_mover.h"

#include <cmath>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody.h"

namespace bw {

void PlatformMover::describe(TypeBuilder<PlatformMover>& b) {
    b.name("PlatformMover")
        .field("travel", &PlatformMover::travel)
        .field("period", &PlatformMover::period)
        .range(0.5, 120);
}

void PlatformMover::start() {
    origin = node().worldPosition();
}

// `period` must not be zero, since the phase divides by it.
Vec3 PlatformMover::positionAt(double seconds) const {
    // Out and back along a half cosine: still at both ends, fastest between.
    const double phase = 2.0 * 3.14159265358979323846 * seconds / double(period);
    // With a period of 4, the factor is 0 at 0 s, 0.5 at 1 s, 1 at 2 s and 0 again at 4 s.
    return origin + travel * float(0.5 * (1.0 - std::cos(phase)));
}

void PlatformMover::fixedUpdate() {
    elapsed += engine().time().fixedDeltaTime();
    const Vec3 to = positionAt(elapsed);
    if (auto* body = node().getComponent<Rigidbody>())
        body->movePosition(to);
    else
        node().setWorldPosition(to);
}

}  // namespace bw
