#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// A pad on the ground: a runner that runs over it gets the bridging boost
/// (top speed) for `seconds`, as if it had just laid a bridge step. The pad
/// adds nothing to the rules: the boost and its decay are the runner's own.
class SpeedPad final : public Component {
public:
    float seconds = 2.f;  ///< boost given, seconds

    static void describe(TypeBuilder<SpeedPad>& b);
    void onTriggerEnter(Collider& other) override;
};

}  // namespace bw
