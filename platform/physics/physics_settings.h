#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// A pair of physics layers that must not touch.
struct LayerPair {
    int32_t a = 0;
    int32_t b = 0;
    static void describe(StructBuilder<LayerPair>& b);
};

/// Scene data for the physics world: which layer pairs never collide. Applied
/// when the component wakes, before any collider of a later node joins; each
/// scene that carries one starts from the all-collide matrix again.
class PhysicsSettings final : public Component {
public:
    std::vector<LayerPair> ignore;  ///< layer pairs that do not collide (both directions)

    static void describe(TypeBuilder<PhysicsSettings>& b);
    void awake() override;
};

}  // namespace bw
