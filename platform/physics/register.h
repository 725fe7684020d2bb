#pragma once

namespace bw {

class TypeRegistry;

/// Registers the physics component types (Rigidbody and the colliders).
void registerPhysicsTypes(TypeRegistry& types);

}  // namespace bw
