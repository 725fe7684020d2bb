#include "levels/bonus_brick.h"

#include "levels/runner_touch.h"
#include "runners/brick_stack.h"

namespace bw {

void BonusBrick::describe(TypeBuilder<BonusBrick>& b) {
    b.name("BonusBrick")
        .field("worth", &BonusBrick::worth)
        .range(1, 50)
        .field("respawn", &BonusBrick::respawn)
        .range(0, 60)
        .operation("Show", &BonusBrick::Show);
}

void BonusBrick::onTriggerEnter(Collider& other) {
    Node* brick = node().findChild("Brick");
    auto* touched = brick ? brick->getComponent<BoxCollider>() : nullptr;
    // Two runners reaching it in one step: the first takes it all.
    if (!touched || !brick->activeSelf()) return;
    bool taken = false;
    withRunner(other, [&](Component& runner, BrickStack& s) {
        // The brick has no spawner above it, so collecting leaves the
        // hiding to this component.
        for (int i = 0; i < worth; ++i) bricks::collect(runner, s, *touched);
        taken = true;
    });
    if (!taken) return;
    brick->setActive(false);
    invoke("Show", respawn);
}

void BonusBrick::Show() {
    if (Node* brick = node().findChild("Brick")) brick->setActive(true);
}

}  // namespace bw
