#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// A big brick worth several: a runner whose trigger volume touches it gets
/// `worth` bricks on its stack at once, each as if collected from a field;
/// then it is gone for `respawn` seconds, as a field brick is. It sits on the
/// node of a kinematic body so that it hears of the contacts of its child
/// "Brick" (the trigger and the look), which it hides and shows.
class BonusBrick final : public Component {
public:
    int worth = 5;
    float respawn = 2.f;

    static void describe(TypeBuilder<BonusBrick>& b);
    void onTriggerEnter(Collider& other) override;
    void Show();  ///< the brick back, `respawn` seconds after a runner took it
};

}  // namespace bw
