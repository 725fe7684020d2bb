#pragma once
// Ray against one shape, solved exactly for the shapes colliders make.
#include <btBulletCollisionCommon.h>

namespace bw::detail {

/// First entry of the ray `origin + t·dir` (dir of unit length, 0 ≤ t ≤ maxT)
/// into `shape` at `pose`: fills `t` and the world surface `normal`. A ray
/// that starts inside the shape does not hit it. Handles boxes, spheres and
/// y-axis capsules; other shapes are never hit.
bool rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& origin,
              const btVector3& dir, btScalar maxT, btScalar& t, btVector3& normal);

}  // namespace bw::detail
