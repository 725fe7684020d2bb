/*
 * Turns the player's entry into the trigger into one impulse; it is given per entry, not for as
 * long as the runner stays inside.
 */
#include "levels/side_push.h"

#include "levels/runner_touch.h"
#include "platform/physics/rigidbody.h"

namespace bw {

void SidePush::describe(TypeBuilder<SidePush>& b) {
    b.name("SidePush").field("push", &SidePush::push).range(-200, 200);
}

void SidePush::onTriggerEnter(Collider& other) {
    withRunner(other, [this](Component&, BrickStack& s) {
        if (s.isPlayer() && s.rb) s.rb->addImpulse(Vec3(push, 0.f, 0.f));
    });
}

}  // namespace bw
