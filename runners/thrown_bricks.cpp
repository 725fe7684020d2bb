/*
 * Clears away the bricks of a thrown stack. The first update lists the node's children; from then
 * on each active brick is timed while at rest, faded and switched off, or switched off at once
 * when it drops out of sight. The component removes itself when no brick is active.
 */
#include "runners/thrown_bricks.h"

#include <algorithm>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace bw {

void ThrownBricks::describe(TypeBuilder<ThrownBricks>& b) {
    b.name("ThrownBricks");
}

void ThrownBricks::gather() {
    gathered_ = true;
    // The list is taken once, so bricks parented here later are not tracked. A brick without a
    // "Look" child is faded through its own renderer.
    for (int i = 0; i < node().childCount(); ++i) {
        Node* brick = node().child(i);
        Brick b;
        b.node = brick;
        Node* look = brick->findChild("Look");
        b.look = Ref<MeshRenderer>((look ? look : brick)->getComponent<MeshRenderer>());
        bricks_.push_back(b);
    }
}

int ThrownBricks::remaining() const {
    return int(std::count_if(bricks_.begin(), bricks_.end(), [](const Brick& b) { return b.node.get(); }));
}

void ThrownBricks::update() {
    if (!gathered_) gather();
    const float dt = engine().time().deltaTime();
    bool any = false;
    for (Brick& b : bricks_) {
        Node* brick = b.node.get();
        if (!brick || !brick->activeSelf()) continue;
        any = true;
        if (brick->worldPosition().y < kOutOfSightY) {
            brick->setActive(false);
            continue;
        }
        if (b.fading < 0) {
            const auto* body = brick->getComponent<Rigidbody>();
            // Any movement resets the timer, so the rest must be unbroken. A brick without a
            // Rigidbody does not count as resting.
            const bool still = body && (body->isSleeping() || glm::length(body->velocity()) < kRestSpeed);
            b.still = still ? b.still + dt : 0.f;
            if (b.still < kRestBeforeFade) continue;
            b.fading = 0;
            // Its own copy of the stack's material, so only this brick fades.
            if (MeshRenderer* r = b.look.get(); r && r->sharedMaterial()) {
                r->setSharedMaterial(r->sharedMaterial()->clone());
                b.alpha = r->sharedMaterial()->color().a;
            }
        }
        b.fading += dt;
        if (b.fading >= kFadeSeconds) {
            brick->setActive(false);
            continue;
        }
        if (MeshRenderer* r = b.look.get(); r && r->sharedMaterial()) {
            Color c = r->sharedMaterial()->color();
            // Scaling the alpha saved at the fade's start avoids compounding: from 0.8, halfway at
            // 0.25 s gives 0.4.
            c.a = b.alpha * (1.f - b.fading / kFadeSeconds);
            r->sharedMaterial()->setColor(c);
        }
    }
    // A brick switched off in this pass still set `any`, so removal comes one update after the
    // last one goes.
    if (gathered_ && !any) destroySelf();
}

}  // namespace bw
