#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class PlayerScript;

/// The finish line: a trigger across the track before the finish steps. The
/// first runner across wins the race; a player arriving after a computer
/// runner loses, and every computer runner that arrives is stopped there.
class finalEnd final : public Component {
public:
    Ref<Node> finalcircle;  ///< the finish marker, shown when the player crosses first

    static void describe(TypeBuilder<finalEnd>& b);
    void onTriggerEnter(Collider& other) override;

private:
    bool isReached = false;    // any runner has crossed; never reset
    Ref<PlayerScript> player;  // the player runner that last entered
};

}  // namespace bw
