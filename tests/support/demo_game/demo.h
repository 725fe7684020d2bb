#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// The engine's own demo scene: a ball falls through a trigger onto a floor.
/// The probe sits on the trigger, counts the enters, runs a routine that waits
/// one second and a delayed call, and the run's JSON line reports what it saw.
class DemoProbe final : public Component {
public:
    Ref<Node> ball;       ///< the falling ball
    int32_t enters = 0;   ///< trigger enters seen
    int32_t pings = 0;    ///< delayed calls run
    bool waited = false;  ///< the routine finished its wait

    static void describe(TypeBuilder<DemoProbe>& b);
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void Ping() { ++pings; }
    /// One JSON object describing what the demo saw.
    std::string report() const;

private:
    Routine waitASecond();
};

}  // namespace bw
