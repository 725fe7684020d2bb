#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// A gust across part of a platform: the player's runner, entering it, gets a
/// sideways impulse of `push` (N·s along world x; negative pushes left) and
/// drifts off its line until its damping has taken the drift away (about
/// push / (mass × damping) units: 2 for a push of 20). Computer runners pass
/// through: they follow their path, and a drift would carry them past their
/// waypoints.
class SidePush final : public Component {
public:
    float push = 20.f;

    static void describe(TypeBuilder<SidePush>& b);
    void onTriggerEnter(Collider& other) override;
};

}  // namespace bw
