/*
 * Settles the race from trigger entries, telling runners apart by their node's tag: one shared
 * flag decides whether an entering player gets endMethod or failMethod.
 */
#include "levels/final_end.h"

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "runners/ai_script.h"
#include "runners/player_script.h"

namespace bw {

void finalEnd::describe(TypeBuilder<finalEnd>& b) {
    b.name("finalEnd").field("finalcircle", &finalEnd::finalcircle);
}

void finalEnd::onTriggerEnter(Collider& other) {
    const std::string& tag = other.node().tag();
    if (tag == "Player") {
        player = other.node().getComponentInParent<PlayerScript>();
        if (isReached) {
            if (player) player->failMethod();
        } else {
            if (finalcircle) finalcircle->setActive(true);
            isReached = true;
            engine().log().info("Reached!");
            if (player) player->endMethod();
        }
    }
    if (tag == "ai") {
        // Set before the script lookup, so the tag alone makes a later player lose, even if no
        // aiScript is found.
        isReached = true;
        if (auto* runner = other.node().getComponentInParent<aiScript>()) runner->failMethod();
    }
}

}  // namespace bw
