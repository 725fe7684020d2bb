#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

/// Moves its node's kinematic body to and fro: out by `travel` from where it
/// started and back again once every `period` seconds, easing at both ends.
/// A runner on it is not carried along; it has to keep itself on it.
class PlatformMover final : public Component {
public:
    Vec3 travel{0.f};
    float period = 4.f;

    static void describe(TypeBuilder<PlatformMover>& b);
    StepMotion stepMotion() const override { return StepMotion::Position; }
    void start() override;
    void fixedUpdate() override;

    /// Where the body is `seconds` after the level started.
    Vec3 positionAt(double seconds) const;

private:
    Vec3 origin{0.f};
    double elapsed = 0;
};

}  // namespace bw
