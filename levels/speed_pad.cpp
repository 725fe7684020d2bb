#include "levels/speed_pad.h"

#include <algorithm>

#include "levels/runner_touch.h"
#include "runners/brick_stack.h"

namespace bw {

void SpeedPad::describe(TypeBuilder<SpeedPad>& b) {
    b.name("SpeedPad").field("seconds", &SpeedPad::seconds).range(0, 30);
}

void SpeedPad::onTriggerEnter(Collider& other) {
    withRunner(other, [this](Component&, BrickStack& s) {
        // A longer boost already running is kept, not cut short.
        s.boostTime = std::max(s.boostTime, seconds);
        s.speed = bricks::kBridgeSpeed;
    });
}

}  // namespace bw
