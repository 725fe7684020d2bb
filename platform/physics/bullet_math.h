#pragma once
// Conversions between our glm types and Bullet's; physics sources only.
#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"
#include "platform/core/node.h"

namespace bw::detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

/// The node's world position and rotation (scale is baked into the shapes).
inline btTransform nodePose(const Node& n) {
    return btTransform(toBt(glm::normalize(n.worldRotation())), toBt(n.worldPosition()));
}

}  // namespace bw::detail
