#pragma once
// What the track's pieces (speed pads, bonus bricks, side pushers) share: the
// runner behind a collider that entered their trigger volume.
#include "platform/core/node.h"
#include "platform/physics/collider.h"
#include "runners/ai_script.h"
#include "runners/player_script.h"

namespace bw {

/// Calls `f` with the player or computer runner whose trigger volume `other`
/// is (tags "Player" and "ai"), and its stack; anything else is left alone.
template <class F>
void withRunner(Collider& other, F&& f) {
    const std::string& tag = other.node().tag();
    if (tag == "Player") {
        if (auto* r = other.node().getComponentInParent<PlayerScript>()) f(*r, r->stack);
    } else if (tag == "ai") {
        if (auto* r = other.node().getComponentInParent<aiScript>()) f(*r, r->stack);
    }
}

}  // namespace bw
