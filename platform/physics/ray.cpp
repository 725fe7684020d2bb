/*
 * Solves a ray's first entry into a box, sphere or capsule in the shape's own frame. rayShape
 * moves the ray there, picks the solver by Bullet's shape type and turns the normal back into the
 * world. A rigid pose keeps lengths, so the distance found is the world distance as it stands. The
 * solvers write their outputs only on a hit, and a ray starting inside misses.
 */
#include "platform/physics/ray.h"

#include <cmath>

namespace bw::detail {

namespace {

// Slab test in the box's frame; the entry face gives the normal.
bool rayBox(const btVector3& h, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
            btVector3& n) {
    // tNear is the latest entry and tFar the earliest exit over the slabs. With half extents 1,
    // origin (0, 0, −3) and direction +z, the x and y slabs are parallel and contain the origin
    // and z gives 2 and 4, so t is 2 and the normal (0, 0, −1).
    btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
        btScalar s = -1;  // entering through the −face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
            side = s;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0 || tNear > maxT) return false;  // inside, behind or too far
    t = tNear;
    n.setValue(0, 0, 0);
    n[axis] = side;
    return true;
}

// Sphere at `c` in the same frame as the ray.
bool raySphere(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d, btScalar maxT,
               btScalar& t, btVector3& n) {
    const btVector3 m = o - c;
    const btScalar b = m.dot(d);
    const btScalar cc = m.length2() - r * r;
    if (cc <= 0 || b > 0) return false;  // inside, or outside and heading away
    // With d of unit length the quadratic's leading factor is 1 and drops out. Radius 1 met
    // head-on from 3 away: b = −3, cc = 8, disc = 1, hit = 2.
    const btScalar disc = b * b - cc;
    if (disc < 0) return false;
    const btScalar hit = -b - std::sqrt(disc);
    if (hit > maxT) return false;
    // Rounding may put the entry slightly below zero for a start just off the surface.
    t = std::max(hit, btScalar(0));
    n = (m + d * t) / r;
    return true;
}

// Capsule round the local y axis: the cylinder's side and the two end spheres;
// the first entry into their union is the first entry into any of them.
bool rayCapsule(btScalar r, btScalar hh, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
                btVector3& n) {
    // The nearest point of the core segment; within r of it is inside the capsule.
    const btScalar y = btClamped(o.y(), -hh, hh);
    if ((o - btVector3(0, y, 0)).length2() <= r * r) return false;  // starts inside
    bool hit = false;
    btScalar best = maxT;
    const btScalar a = d.x() * d.x() + d.z() * d.z();
    // A ray along the axis cannot enter through the side, and a would be a zero divisor.
    if (a > btScalar(1e-12)) {
        const btScalar b = o.x() * d.x() + o.z() * d.z();
        const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar tc = (-b - std::sqrt(disc)) / a;
            const btScalar yc = o.y() + d.y() * tc;
            // The quadratic is for an endless cylinder; an entry beyond ±hh is left to the end
            // spheres.
            if (tc >= 0 && tc <= best && std::fabs(yc) <= hh) {
                best = tc;
                n.setValue(o.x() + d.x() * tc, 0, o.z() + d.z() * tc);
                n /= r;
                hit = true;
            }
        }
    }
    for (btScalar end : {-hh, hh}) {
        btScalar ts;
        btVector3 ns;
        // With best as the limit, an end replaces an earlier hit only when it is no farther.
        if (raySphere(btVector3(0, end, 0), r, o, d, best, ts, ns) && ts <= best) {
            best = ts;
            n = ns;
            hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

}  // namespace

bool rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& origin,
              const btVector3& dir, btScalar maxT, btScalar& t, btVector3& normal) {
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 o = pose.invXform(origin);
    const btVector3 d = dir * basis;  // basis⁻¹·dir for a rotation
    btVector3 n;
    bool hit = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), o, d, maxT, t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), o, d,
                            maxT, t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            hit = c.getUpAxis() == 1 && rayCapsule(c.getRadius(), c.getHalfHeight(), o, d, maxT, t, n);
            break;
        }
        default:
            break;
    }
    if (hit) normal = basis * n;
    return hit;
}

}  // namespace bw::detail
