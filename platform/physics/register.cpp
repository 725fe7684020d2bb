/*
 * Enters the rigid body, the box, sphere and capsule colliders and the physics settings into the
 * type registry by C++ type.
 */
#include "platform/physics/register.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"

namespace bw {

void registerPhysicsTypes(TypeRegistry& types) {
    types.add<Rigidbody>();
    types.add<BoxCollider>();
    types.add<SphereCollider>();
    types.add<CapsuleCollider>();
    types.add<PhysicsSettings>();
}

}  // namespace bw
