// Thrown bodies: siblings flying through each other until they land, and
// landed ones settling, freezing at rest and thawing when touched.
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace bw {

using detail::BodyState;
using detail::linkOf;
using detail::Motion;
using detail::ObjectLink;

// --- thrown siblings ---

// --- motion ---

void PhysicsWorld::Impl::setMotion(BodyState& b, Motion to) {
    const Motion from = b.motion;
    b.motion = to;
    b.link.dynamic = to == Motion::Dynamic || to == Motion::Aloft || to == Motion::Landed;
    if (from == to) return;
    if ((from == Motion::Aloft) != (to == Motion::Aloft)) aloftCount += to == Motion::Aloft ? 1 : -1;
    // Only a landed body in the world settles; one out of it starts again
    // when it is back (buildBody).
    if (to == Motion::Landed && b.inWorld())
        startSettling(b);
    else if (from == Motion::Landed)
        stopSettling(b);
}

Motion PhysicsWorld::Impl::thawed(const BodyState& b) {
    return b.motion == Motion::Lost ? Motion::Dynamic : Motion::Landed;
}

namespace {

// True when `other` stops a body of `self` that it reaches: it stays put,
// or it is a sibling that has landed.
bool catches(const ObjectLink& self, const ObjectLink& other) {
    if (other.trigger) return false;
    const detail::BodyState* body = other.body;
    if (!body || !body->link.dynamic) return true;
    return !body->aloft() && body->owner.node().parent() == self.node->parent();
}

struct Reach final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
    std::vector<btBroadphaseProxy*> found;
};

}  // namespace

void PhysicsWorld::Impl::landAloft() {
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    std::vector<detail::BodyState*> landing;
    const int count = cache.getNumOverlappingPairs();
    btBroadphasePair* pairs = count > 0 ? &cache.getOverlappingPairArray()[0] : nullptr;
    for (int i = 0; i < count; ++i) {
        const ObjectLink& a = *linkOf(pairs[i].m_pProxy0);
        const ObjectLink& b = *linkOf(pairs[i].m_pProxy1);
        if (a.body && a.body->aloft() && !a.collider && catches(a, b)) landing.push_back(a.body);
        if (b.body && b.body->aloft() && !b.collider && catches(b, a)) landing.push_back(b.body);
    }
    for (detail::BodyState* b : landing) land(*b);
}

void PhysicsWorld::Impl::land(detail::BodyState& first) {
    if (!first.aloft()) return;
    // The siblings within reach of a landing body land with it, and theirs
    // with them: a column touching down is one piece, bricks thrown apart
    // fly on.
    const Node* parent = first.owner.node().parent();
    std::vector<detail::BodyState*> wave{&first};
    setMotion(first, Motion::Landed);
    Reach reach;
    for (size_t i = 0; i < wave.size(); ++i) {
        btBroadphaseProxy* own = wave[i]->rb->getBroadphaseHandle();
        reach.found.clear();
        broadphase.aabbTest(own->m_aabbMin, own->m_aabbMax, reach);
        for (btBroadphaseProxy* p : reach.found) {
            const ObjectLink& l = *linkOf(p);
            if (p == own || !l.body || l.collider || !l.dynamic || l.node->parent() != parent) continue;
            if (l.body->aloft()) {
                setMotion(*l.body, Motion::Landed);
                wave.push_back(l.body);
            }
            // The broadphase does not look again at bounds that already
            // overlapped: the pair it turned down is made here.
            broadphase.getOverlappingPairCache()->addOverlappingPair(own, p);
        }
    }
}

// --- settling ---

namespace {

// A landed thrown body moving slower than this, and turning slower, for
// kStillTime is frozen; a body faster than the wake figures wakes a frozen
// one whose bounds come within kWakeReach of its own (a step or so before
// they touch). Bullet's own sleep asks 0.8 m/s and 1 rad/s for 2 s.
constexpr btScalar kStillSpeed = 0.1f;
constexpr btScalar kStillSpin = 0.2f;
constexpr float kStillTime = 0.5f;
constexpr btScalar kWakeSpeed = 0.5f;
constexpr btScalar kWakeSpin = 1.f;
constexpr btScalar kWakeReach = 0.25f;

bool faster(const btRigidBody& rb, btScalar speed, btScalar spin) {
    return rb.getLinearVelocity().length2() >= speed * speed ||
           rb.getAngularVelocity().length2() >= spin * spin;
}

// A simulated body that keeps a heap from freezing where it touches it: a
// thrown one still moving, or any other that is awake (a runner).
bool restless(const ObjectLink& l) {
    if (!l.dynamic || !l.body) return false;
    const btRigidBody& rb = *l.body->rb;
    return l.body->thrown() ? faster(rb, kStillSpeed, kStillSpin) : rb.isActive();
}

// Bullet keeps its own object lists by the mass a body has: a frozen body
// is taken out and put back in with the mass it stands for.
void setMass(btRigidBody& rb, const Rigidbody& r, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0 && !r.freezeRotation) rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
}

}  // namespace

void PhysicsWorld::Impl::startSettling(detail::BodyState& b) {
    if (b.settleIndex != SIZE_MAX || b.frozen()) return;
    b.still = 0;
    b.settleIndex = settling.size();
    settling.push_back(&b);
}

void PhysicsWorld::Impl::stopSettling(detail::BodyState& b) {
    if (b.settleIndex == SIZE_MAX) return;
    settling[b.settleIndex] = settling.back();
    settling[b.settleIndex]->settleIndex = b.settleIndex;
    settling.pop_back();
    b.settleIndex = SIZE_MAX;
}

void PhysicsWorld::Impl::settle(float dt) {
    // A body touching one that still moves waits: what it rests on may be
    // on its way out from under it, and nothing would wake it once that
    // has gone. So a heap freezes from what rests on what stays put.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        if (m.getNumContacts() == 0) continue;
        const ObjectLink& a = *linkOf(m.getBody0());
        const ObjectLink& b = *linkOf(m.getBody1());
        if (a.body && a.body->settleIndex != SIZE_MAX && restless(b)) a.body->restless = true;
        if (b.body && b.body->settleIndex != SIZE_MAX && restless(a)) b.body->restless = true;
    }
    for (size_t i = 0; i < settling.size();) {
        detail::BodyState& b = *settling[i];
        const btRigidBody& rb = *b.rb;
        // Asleep it costs nothing already (a lost body, a heap Bullet put to
        // sleep), and frozen it would only stop Bullet waking it.
        if (!rb.isActive() || b.restless)
            b.still = 0;
        else if (!faster(rb, kStillSpeed, kStillSpin))
            b.still += dt;
        else
            b.still = 0;
        b.restless = false;
        if (b.still >= kStillTime)
            freeze(b);  // takes it off the list: the next one is now at i
        else
            ++i;
    }
}

void PhysicsWorld::Impl::freeze(detail::BodyState& b, bool lost) {
    stopSettling(b);
    btRigidBody& rb = *b.rb;
    // Out and in again: the pairs it had go, and the filter, seeing it
    // frozen, pairs it only with what moves.
    world.removeRigidBody(&rb);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    setMass(rb, b.owner, 0);
    setMotion(b, !lost ? Motion::Frozen : b.thrown() ? Motion::LostThrown : Motion::Lost);
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(&rb);
}

void PhysicsWorld::Impl::thaw(detail::BodyState& b) {
    if (!b.frozen()) return;
    btRigidBody& rb = *b.rb;
    world.removeRigidBody(&rb);
    setMass(rb, b.owner, std::max(b.owner.mass, 0.001f));
    setMotion(b, thawed(b));
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding resets the gravity to the world's.
    rb.setGravity(b.owner.useGravity ? gravity : btVector3(0, 0, 0));
    rb.activate(true);
}

void PhysicsWorld::Impl::touchFrozen(detail::BodyState& frozen, const ObjectLink& other) {
    const detail::BodyState* o = other.body;
    if (frozen.waking || !o || o->frozen()) return;
    const btRigidBody& rb = *o->rb;
    if (o->thrown() && !other.collider) {
        // Bricks of the heap settling around it lean on it as on the ground.
        if (!faster(rb, kWakeSpeed, kWakeSpin)) return;
    } else if (!rb.isActive()) {
        return;
    }
    const btBroadphaseProxy* f = frozen.rb->getBroadphaseHandle();
    const btBroadphaseProxy* p =
        other.collider ? other.collider->object->getBroadphaseHandle() : rb.getBroadphaseHandle();
    const btVector3 reach(kWakeReach, kWakeReach, kWakeReach);
    if (!TestAabbAgainstAabb2(f->m_aabbMin - reach, f->m_aabbMax + reach, p->m_aabbMin, p->m_aabbMax)) return;
    frozen.waking = true;
    waking.push_back(&frozen);
}

void PhysicsWorld::Impl::thawTouched() {
    for (detail::BodyState* b : waking) {
        b->waking = false;
        thaw(*b);
    }
    waking.clear();
}

// --- waking ---

namespace {

// Wakes the sleeping simulated bodies whose bounds a box touches; frozen
// ones are listed, to be thawed once the tree walk is over.
struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const auto* l = static_cast<const detail::ObjectLink*>(o->getUserPointer());
        if (l && l->frozenBody())
            frozen.push_back(l->body);
        else if (!o->isStaticOrKinematicObject() && !o->isActive())
            o->activate(true);
        return true;
    }
    std::vector<BodyState*> frozen;
};

}  // namespace

void PhysicsWorld::Impl::wakeAround(const btVector3& lo, const btVector3& hi) {
    if (simulated == 0) return;
    Waker wake;
    broadphase.aabbTest(lo, hi, wake);
    for (BodyState* b : wake.frozen) thaw(*b);
}

void PhysicsWorld::Impl::wakeAll() {
    for (BodyState* b : bodies) {
        if (!b->inWorld()) continue;
        if (b->frozen())
            thaw(*b);
        else if (b->link.dynamic)
            b->rb->activate(true);
    }
}

void PhysicsWorld::Impl::stopLost(BodyState& b) {
    // Falling on is all it could do; frozen at rest it costs nothing and
    // meets nothing that falls after it (see wantsPair), and anything that
    // moves it wakes it as usual.
    if (b.rb->getLinearVelocity().y() > 0) return;
    freeze(b, true);
}

}  // namespace bw
