// Keeping Bullet and the node tree in agreement around a step: nodes moved by
// code are pushed into Bullet before it, simulated poses are written back after.
#include <algorithm>

#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_impl.h"

namespace bw {

using detail::BodyState;
using detail::ColliderState;
using detail::nodePose;
using detail::toBt;
using detail::toQuat;
using detail::toVec;

void PhysicsWorld::Impl::noteMove(BodyState& b) {
    if (b.moveNoted) return;
    b.moveNoted = true;
    moving.push_back(&b);
}

void PhysicsWorld::Impl::applyMoves() {
    if (moving.empty()) return;
    // In the order the bodies joined: a body below another moved body lands
    // where the same moves always put it.
    std::sort(moving.begin(), moving.end(),
              [](const BodyState* x, const BodyState* y) { return x->joinOrder < y->joinOrder; });
    // The target goes into the node first, so everything that follows the
    // node (child colliders, triggers, the body itself) is synced as a change.
    for (BodyState* b : moving) {
        b->moveNoted = false;
        Rigidbody& r = b->owner;
        if (!r.pendingMove_) continue;
        r.node().setWorldPosition(*r.pendingMove_);
        r.pendingMove_.reset();
        if (!b->moved) moved.push_back(b);
        b->moved = true;
    }
    moving.clear();
}

void PhysicsWorld::Impl::syncBodies(bool bounds) {
    due.clear();
    if (follow.changedOverflow) {
        for (BodyState* b : bodies) consider(*b, bounds);
    } else {
        for (const Node* node : follow.changed) {
            auto at = follow.followers.find(node);
            if (at == follow.followers.end()) continue;
            for (BodyState* b : at->second.bodies) consider(*b, bounds);
        }
    }
    for (BodyState* b : follow.changedBodies) {
        b->noted = false;
        if (!follow.changedOverflow) consider(*b, bounds);
    }
    follow.changedBodies.clear();
    // Re-adding a body to Bullet and moving bounds depend on the order they
    // happen in: those go in the order the bodies joined, as a walk over all
    // of them would meet them, so the simulation does not change with the
    // order nodes were touched in.
    if (due.size() > 1) {
        std::sort(due.begin(), due.end(),
                  [](const BodyState* x, const BodyState* y) { return x->joinOrder < y->joinOrder; });
        due.erase(std::unique(due.begin(), due.end()), due.end());
    }
    for (BodyState* b : due) syncBody(*b, bounds);
    due.clear();
    if (moved.empty()) return;
    // A body held neither in Bullet nor parked keeps its move mark until it is.
    moved.erase(std::remove_if(moved.begin(), moved.end(),
                               [](BodyState* b) {
                                   if (!b->inWorld() && !b->parked()) return false;
                                   b->moved = false;
                                   return true;
                               }),
                moved.end());
}

void PhysicsWorld::Impl::consider(BodyState& b, bool bounds) {
    const Node& n = b.owner.node();
    if (n.listenedVersion() == b.version) return;
    if (b.parked()) {
        // Riding its parent changes nothing of a parked body; its version
        // is left behind, so a later layer change still finds it changed.
        if (n.layer() != b.parkedLayer) due.push_back(&b);
        return;
    }
    if (!b.inWorld()) return;
    if (bounds || n.lossyScale() != b.scale || parkable(b)) {
        due.push_back(&b);
        return;
    }
    syncBody(b, bounds);
}

void PhysicsWorld::Impl::syncBody(BodyState& b, bool bounds) {
    Node& n = b.owner.node();
    if (n.listenedVersion() == b.version) return;
    if (b.parked()) {
        // Nothing in Bullet follows a parked body; only a layer change
        // (which also moves the version) can bring it back.
        b.version = n.listenedVersion();
        if (n.layer() != b.parkedLayer || !parkable(b)) buildBody(b);
        return;
    }
    if (!b.inWorld()) return;
    if (n.lossyScale() != b.scale || parkable(b)) {
        buildBody(b);
        return;
    }
    if (b.frozen()) thaw(b);
    btRigidBody& rb = *b.rb;
    const btTransform t = nodePose(n);
    rb.setWorldTransform(t);
    // A body put somewhere by code simulates from there, asleep or not.
    rb.activate(true);
    // A kinematic body moved by movePosition keeps its previous pose as
    // the interpolation start: Bullet derives its velocity from the two.
    // Everything else is a teleport.
    if (!(b.moved && b.owner.isKinematic)) rb.setInterpolationWorldTransform(t);
    if (bounds) world.updateSingleAabb(&rb);
    if (b.owner.isKinematic && rb.getBroadphaseHandle()) noteFloor(rb.getBroadphaseHandle()->m_aabbMin);
    b.written = t;
    b.version = n.listenedVersion();
}

void PhysicsWorld::Impl::syncColliders() {
    // Only the nodes that told us they changed; a node noted twice finds its
    // version already followed the second time.
    if (follow.changedOverflow) {
        for (const detail::NodeFollowing::Watch& w : follow.watched) syncCollider(*w.state);
        follow.changedOverflow = false;
    }
    for (size_t i = 0; i < follow.changed.size(); ++i) {
        auto at = follow.followers.find(follow.changed[i]);
        if (at == follow.followers.end()) continue;
        for (ColliderState* state : at->second.colliders) syncCollider(*state);
    }
    follow.changed.clear();
    if (replace.empty()) return;
    for (ColliderState* s : replace) {
        unplace(*s);
        const Vec3 scale = s->owner.node().lossyScale();
        if (scale != s->scale) buildShape(*s, scale);
        place(*s);
    }
    replace.clear();
}

void PhysicsWorld::Impl::syncCollider(ColliderState& s) {
    const Node& node = s.owner.node();
    const uint32_t v = node.listenedVersion();
    if (v == s.version) return;
    s.version = v;
    // Moved under (or away from) a body: its place changes after the loop.
    if (findBody(node) != s.body) {
        replace.push_back(&s);
        return;
    }
    btCollisionObject& obj = *s.object;
    const Vec3 scale = node.lossyScale();
    btBroadphaseProxy* p = obj.getBroadphaseHandle();
    const btVector3 lo = p->m_aabbMin, hi = p->m_aabbMax;
    if (scale != s.scale) {
        // A new shape invalidates the pair algorithms made for the old one;
        // the pairs and the proxy stay (a brick growing back rescales every
        // frame, and a new proxy each time cost more than the rest of it).
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
        buildShape(s, scale);
        obj.setCollisionShape(s.shape.get());
    }
    obj.setWorldTransform(colliderPose(s));
    moveObject(obj);
    // A solid moved away from under sleeping bodies (or into them) wakes them.
    if (obj.hasContactResponse()) {
        wakeAround(lo, hi);
        wakeAround(p->m_aabbMin, p->m_aabbMax);
    }
}

namespace {
// How far below the floor a falling body may get before it is stopped: far
// enough to be out of sight below anything a level shows.
constexpr btScalar kLostDepth = 10;
}  // namespace

void PhysicsWorld::Impl::writeBack() {
    // Without any collider yet there is no floor: nothing is lost.
    const btScalar lost = floor == BT_LARGE_FLOAT ? -BT_LARGE_FLOAT : floor - kLostDepth;
    for (BodyState* b : bodies) {
        if (!b->inWorld()) continue;
        const btTransform& t = b->rb->getWorldTransform();
        if (t == b->written) continue;
        if (b->link.dynamic && b->rb->getBroadphaseHandle()->m_aabbMax.y() < lost) stopLost(*b);
        Node& n = b->owner.node();
        n.setWorldPosition(toVec(t.getOrigin()));
        // A body with locked rotation keeps the node's exact rotation rather
        // than a round trip through Bullet's.
        if (!b->owner.freezeRotation) n.setWorldRotation(toQuat(t.getRotation()));
        b->written = t;
        b->version = n.listenedVersion();
    }
}
}  // namespace bw
