/*
 * Decides whether two convex shapes overlap, choosing the test from their Bullet shape types. Two
 * boxes get a separating-axis test, a box and a sphere a nearest-point test, two spheres a
 * distance test, and other pairs Bullet's GJK solver. The box tests take half extents with the
 * margin included, while the GJK path adds the margins to the distance between cores.
 */
#include "platform/physics/overlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

namespace bw::detail {

namespace {

// Separating-axis test of two oriented boxes: the 3 + 3 face normals and the
// 9 edge cross products (Ericson, Real-Time Collision Detection, 4.4.1).
bool boxesOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    // B's axes in A's frame, and B's centre in A's frame.
    btScalar R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cosine between A's axis i and B's axis j: a row projects B onto an axis of A, a
            // column projects A onto an axis of B.
            R[i][j] = A.getColumn(i).dot(B.getColumn(j));
            // The epsilon keeps near-parallel edges from giving a zero axis.
            AbsR[i][j] = std::fabs(R[i][j]) + btScalar(1e-6);
        }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    const btScalar t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        // This is B's reach along A's axis i. Aligned boxes with half extents of 1 and centres 3
        // apart give 3 > 1 + 1 and are separate. The strict comparison lets touching boxes count
        // as overlapping.
        btScalar rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        btScalar ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j];
        // The offset is held in A's frame, so column j of R turns it into the distance along B's
        // axis j.
        btScalar tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is A's edge i crossed with B's edge j. A box has no extent along an axis
            // perpendicular to its own edge, so two terms remain for each. The axis is not
            // normalised, which scales both sides of the comparison alike.
            btScalar ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
            btScalar rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool sphereBoxOverlap(btScalar r, const btVector3& centre, const btVector3& h, const btTransform& tb) {
    // In the box's own frame, clamping each coordinate gives the box point nearest to the centre.
    const btVector3 local = tb.invXform(centre);
    btVector3 nearest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                      btClamped(local.z(), -h.z(), h.z()));
    // With half extents of 1, a centre at (3, 0, 0) has nearest point (1, 0, 0) and squared
    // distance 4, so radius 2 just touches. A centre inside the box clamps to itself and overlaps.
    return (local - nearest).length2() <= r * r;
}

bool gjkOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    // Coinciding origins give no direction, so an arbitrary unit axis starts the search.
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    // Distance works on the cores (shapes without their margins).
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r))
        return r.distance <= a.getMargin() + b.getMargin();
    // No distance is returned when the cores intersect or when the solver fails; only the former
    // counts as overlap.
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

}  // namespace

bool convexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
    const int ka = a.getShapeType();
    const int kb = b.getShapeType();
    if (ka == BOX_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return boxesOverlap(static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), ta,
                            static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), tb);
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return sphereBoxOverlap(static_cast<const btSphereShape&>(a).getRadius(), ta.getOrigin(),
                                static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), tb);
    if (ka == BOX_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)
        return sphereBoxOverlap(static_cast<const btSphereShape&>(b).getRadius(), tb.getOrigin(),
                                static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), ta);
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape&>(a).getRadius() +
                           static_cast<const btSphereShape&>(b).getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
    }
    return gjkOverlap(a, ta, b, tb);
}

}  // namespace bw::detail
