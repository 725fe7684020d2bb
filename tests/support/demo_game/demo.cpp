/*
 * Arms a delayed call and a coroutine at start; their results and the trigger count collect in
 * plain fields that the report reads as they stand, so a run ending before the wait does gives
 * routine_done false.
 */
#include "support/demo_game/demo.h"

#include <fmt/format.h>

#include "platform/core/node.h"
#include "platform/engine/engine.h"

namespace bw {

void DemoProbe::describe(TypeBuilder<DemoProbe>& b) {
    b.name("DemoProbe").field("ball", &DemoProbe::ball).operation("Ping", &DemoProbe::Ping);
}

void DemoProbe::start() {
    // Uses the same string under which describe registers the operation; rename both together.
    invoke("Ping", 0.5f);
    startRoutine(waitASecond());
}

void DemoProbe::onTriggerEnter(Collider& /*other*/) {
    ++enters;
    engine().log().info("demo: the ball entered the trigger");
}

Routine DemoProbe::waitASecond() {
    co_await waitSeconds(1.0);
    waited = true;
}

std::string DemoProbe::report() const {
    // An unset ball reports 0.000, the same as one at height zero.
    float y = ball ? ball->worldPosition().y : 0.f;
    // Doubled braces are fmt's escape for literal ones.
    return fmt::format(R"({{"enters":{},"pings":{},"routine_done":{},"ball_y":{:.3f}}})", enters, pings,
                       waited ? "true" : "false", y);
}

}  // namespace bw
