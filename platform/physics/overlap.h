#pragma once
// Yes/no overlap of two convex shapes, for trigger pairs: they need no
// contact points, only whether the shapes share volume.
#include <btBulletCollisionCommon.h>

namespace bw::detail {

/// True when the convex shapes at these world poses overlap or touch
/// (margins included). Boxes and spheres are tested exactly; other pairs with
/// GJK on the shapes' cores, which rounds box edges by their margin.
bool convexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb);

}  // namespace bw::detail
