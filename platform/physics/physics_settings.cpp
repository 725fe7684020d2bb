/*
 * Exposes the ignored layer pairs as scene data and, on waking, rewrites the world's layer matrix
 * from them.
 */
#include "platform/physics/physics_settings.h"

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace bw {

void LayerPair::describe(StructBuilder<LayerPair>& b) {
    b.field("a", &LayerPair::a).range(0, 31).field("b", &LayerPair::b).range(0, 31);
}

void PhysicsSettings::describe(TypeBuilder<PhysicsSettings>& b) {
    b.name("PhysicsSettings").field("ignore", &PhysicsSettings::ignore);
}

void PhysicsSettings::awake() {
    PhysicsWorld& physics = context().get<PhysicsWorld>();
    // Starting b at a visits each unordered pair once, a layer with itself included: 528 calls.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) physics.setLayersCollide(a, b, true);
    // Must follow the reset, which would undo it; out-of-range pairs are skipped, while a default
    // {0, 0} entry stops layer 0 colliding with itself.
    for (const LayerPair& p : ignore)
        if (p.a >= 0 && p.a < 32 && p.b >= 0 && p.b < 32) physics.setLayersCollide(p.a, p.b, false);
}

}  // namespace bw
