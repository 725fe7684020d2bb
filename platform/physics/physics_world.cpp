#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/overlap.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/ray.h"

namespace bw {

using detail::ColliderState;
using detail::ObjectLink;
using detail::toBt;
using detail::toVec;

namespace {

const ObjectLink* linkOf(const btCollisionObject* o) {
    return static_cast<const ObjectLink*>(o->getUserPointer());
}
const ObjectLink* linkOf(const btBroadphaseProxy* p) {
    return linkOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Rays up to this long look their candidates up by their bounds.
constexpr float kShortRay = 2.f;

uint64_t pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

// Closest hit among objects of the mask's layers, walking the broadphase
// ourselves: the shapes colliders make are solved exactly (ray.h), which is
// both faster and tighter than Bullet's general convex cast.
struct RayCaster final : btBroadphaseRayCallback {
    RayCaster(const btVector3& from, const btVector3& dir, btScalar length, LayerMask mask, bool triggers)
        : from(from), dir(dir), best(length), mask(mask), triggers(triggers) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        consider(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    void consider(const btCollisionObject& object) {
        const btCollisionObject* o = &object;
        const ObjectLink* l = linkOf(o);
        if (!l || (l->trigger && !triggers) || !((mask >> l->node->layer()) & 1u)) return;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->isCompound()) {
            const auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                test(*o, i, *c->getChildShape(i), o->getWorldTransform() * c->getChildTransform(i));
        } else {
            test(*o, -1, *shape, o->getWorldTransform());
        }
    }
    void test(const btCollisionObject& o, int part, const btCollisionShape& shape, const btTransform& pose) {
        btScalar t;
        btVector3 n;
        if (!detail::rayShape(shape, pose, from, dir, best, t, n) || (hit && t >= best)) return;
        best = t;
        normal = n;
        hit = &o;
        child = part;
    }
    btVector3 from, dir;
    btScalar best;
    LayerMask mask;
    bool triggers;
    const btCollisionObject* hit = nullptr;
    int child = -1;
    btVector3 normal{0, 0, 0};
};

// Drops broadphase pairs the filter no longer wants (after a layer matrix edit).
struct Refilter final : btOverlapCallback {
    explicit Refilter(const PhysicsWorld::Impl& impl) : impl(impl) {}
    bool processOverlap(btBroadphasePair& p) override {
        return !impl.wantsPair(*linkOf(p.m_pProxy0), *linkOf(p.m_pProxy1));
    }
    const PhysicsWorld::Impl& impl;
};

}  // namespace

// --- filtering ---

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const ObjectLink* la = linkOf(a);
    const ObjectLink* lb = linkOf(b);
    return la && lb && impl->wantsPair(*la, *lb);
}

bool PhysicsWorld::Impl::wantsPair(const ObjectLink& a, const ObjectLink& b) const {
    // Two static colliders never meet, nor do the parts of one body.
    if (!a.body && !b.body) return false;
    if (a.body == b.body) return false;
    // Thrown siblings in the air (a body moved out from under the parent
    // since, to the root say, is no sibling any more).
    if (a.body && b.body && a.body->aloft && b.body->aloft && a.body->owner.node().parent() &&
        a.body->owner.node().parent() == b.body->owner.node().parent())
        return false;
    if (!layersCollide(a.node->layer(), b.node->layer())) return false;
    // A body lost below everything meets only what code moves there.
    const bool lostA = a.body && a.body->lost, lostB = b.body && b.body->lost;
    if (lostA || lostB) {
        const ObjectLink& other = lostA ? b : a;
        return !(lostA && lostB) && other.body && other.body->owner.isKinematic;
    }
    // A trigger pair is wanted even kinematic–static (Bullet's default
    // groups would drop it); a contact needs a dynamic body to push.
    if (a.trigger || b.trigger) return true;
    if (a.dynamic || b.dynamic) return true;
    // A frozen body meets what moves with a body, only to be woken by it.
    return (a.frozenBody() && b.body && !b.body->frozen) || (b.frozenBody() && a.body && !a.body->frozen);
}

void PhysicsWorld::Impl::refilter() {
    filterDirty = false;
    Refilter drop(*this);
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
    // Resting objects are not re-tested by the broadphase; reinserting the
    // ones that belong to bodies lets newly allowed pairs form.
    for (detail::BodyState* b : bodies) {
        // A layer that met nothing may meet something now, or the reverse.
        if ((b->inWorld || b->parked) && parkable(*b) != b->parked) {
            buildBody(*b);
            continue;
        }
        if (!b->inWorld) continue;
        if (b->frozen) {
            thaw(*b);
            continue;
        }
        if (b->link.dynamic) b->rb->activate(true);
        world.removeRigidBody(b->rb.get());
        world.addRigidBody(b->rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b->rb->setGravity(b->owner.useGravity ? gravity : btVector3(0, 0, 0));
    }
    for (const Watch& w : watched) {
        if (!w.state->body) continue;
        eraseObject(*w.state->object);
        insertObject(*w.state->object);
    }
}

// --- trigger pairs ---

ColliderState* PhysicsWorld::Impl::colliderOf(const ObjectLink& l, int childIndex) const {
    if (l.collider) return l.collider;
    const auto& parts = l.body->shapeColliders;
    if (parts.size() == 1) return parts[0];
    if (childIndex >= 0 && size_t(childIndex) < parts.size()) return parts[size_t(childIndex)];
    return nullptr;
}

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (linkOf(a)->trigger || linkOf(b)->trigger) {
        static_cast<Dispatcher&>(d).impl->testTriggerPair(*a, *b);
        return;
    }
    // The broadphase keeps pairs whose fattened bounds touch; the current
    // bounds (padded by the contact threshold) apart means no contact now,
    // and points left from an earlier step must not reach the solver.
    const btBroadphaseProxy* pa = pair.m_pProxy0;
    const btBroadphaseProxy* pb = pair.m_pProxy1;
    const ObjectLink& la = *linkOf(a);
    const ObjectLink& lb = *linkOf(b);
    if (la.frozenBody() || lb.frozenBody()) {
        Impl& impl = *static_cast<Dispatcher&>(d).impl;
        if (la.frozenBody()) impl.touchFrozen(*la.body, lb);
        if (lb.frozenBody()) impl.touchFrozen(*lb.body, la);
        // A frozen body and a kinematic one have nothing to push.
        if (!la.dynamic && !lb.dynamic) return;
    }
    if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) {
        if (pair.m_algorithm) {
            btManifoldArray& manifolds = static_cast<Dispatcher&>(d).impl->manifolds;
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

namespace {

// Calls f(childIndex, shape, worldPose) for each convex part of an object:
// the children of a compound body shape, or the object's own shape (index −1).
template <class F>
void forEachPart(const btCollisionObject& o, F&& f) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->isCompound()) {
        const auto* c = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            if (c->getChildShape(i)->isConvex())
                f(i, static_cast<const btConvexShape&>(*c->getChildShape(i)),
                  o.getWorldTransform() * c->getChildTransform(i));
    } else if (shape->isConvex()) {
        f(-1, static_cast<const btConvexShape&>(*shape), o.getWorldTransform());
    }
}

}  // namespace

void PhysicsWorld::Impl::testTriggerPair(const btCollisionObject& a, const btCollisionObject& b) {
    // The broadphase keeps pairs of fattened bounds; the current bounds
    // reject most of them before any shape test.
    const btBroadphaseProxy* pa = a.getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) return;
    const ObjectLink& la = *linkOf(&a);
    const ObjectLink& lb = *linkOf(&b);
    forEachPart(a, [&](int ia, const btConvexShape& sa, const btTransform& ta) {
        forEachPart(b, [&](int ib, const btConvexShape& sb, const btTransform& tb) {
            if (!detail::convexOverlap(sa, ta, sb, tb)) return;
            ColliderState* x = colliderOf(la, ia);
            ColliderState* y = colliderOf(lb, ib);
            if (!x || !y) return;
            if (y->joinId < x->joinId) std::swap(x, y);
            scratch.push_back({pairKey(x->joinId, y->joinId), x, y});
        });
    });
}

void PhysicsWorld::Impl::collectEnters() {
    std::sort(scratch.begin(), scratch.end(),
              [](const Overlap& x, const Overlap& y) { return x.key < y.key; });
    scratch.erase(std::unique(scratch.begin(), scratch.end(),
                              [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                  scratch.end());
    // Pairs not overlapping after the last step are new: both sides are told.
    auto old = overlaps.begin();
    for (const Overlap& o : scratch) {
        while (old != overlaps.end() && *old < o.key) ++old;
        if (old != overlaps.end() && *old == o.key) continue;
        pending.push_back({Ref<Collider>(&o.a->owner), Ref<Collider>(&o.b->owner), o.a->joinId, o.b->joinId});
    }
    overlaps.clear();
    for (const Overlap& o : scratch) overlaps.push_back(o.key);
    scratch.clear();
}

// An enter that began in the step reaches both sides even when an earlier
// handler of the same dispatch has hidden one of them since: two runners that
// reach one brick in the same step both take it. Only a collider that has
// ended is skipped, and components of inactive nodes are not called.
bool PhysicsWorld::Impl::stillJoined(const Ref<Collider>& c, uint32_t /*joinId*/) {
    const Collider* p = c.get();
    return p && !p->isRemoved();
}

// Handlers may deactivate or remove anything, so both sides are checked
// before each call.
void PhysicsWorld::Impl::tellNode(Node& node, const Ref<Collider>& self, uint32_t selfJoin,
                                  const Ref<Collider>& other, uint32_t otherJoin) {
    const size_t count = node.components().size();
    for (size_t i = 0; i < count && i < node.components().size(); ++i) {
        Component* c = node.components()[i].get();
        if (!c->type().hasTriggerEnter || !c->isActiveAndEnabled()) continue;
        if (!stillJoined(self, selfJoin) || !stillJoined(other, otherJoin)) return;
        c->onTriggerEnter(*other.get());
    }
}

void PhysicsWorld::Impl::dispatchEnters() {
    if (pending.empty()) return;
    std::vector<detail::PendingEnter> list;
    list.swap(pending);
    auto tell = [](const Ref<Collider>& self, uint32_t selfJoin, const Ref<Collider>& other,
                   uint32_t otherJoin) {
        if (!stillJoined(self, selfJoin) || !stillJoined(other, otherJoin)) return;
        Collider& me = *self.get();
        Rigidbody* body = me.attachedRigidbody();
        Node* own = &me.node();
        Node* bodyNode = body ? &body->node() : nullptr;
        Ref<Node> alsoTell(bodyNode != own ? bodyNode : nullptr);
        tellNode(*own, self, selfJoin, other, otherJoin);
        if (Node* n = alsoTell.get()) tellNode(*n, self, selfJoin, other, otherJoin);
    };
    for (const detail::PendingEnter& e : list) {
        tell(e.a, e.aJoin, e.b, e.bJoin);
        tell(e.b, e.bJoin, e.a, e.aJoin);
    }
    // Steps never run inside a handler, so nothing was queued meanwhile.
    list.clear();
    if (pending.empty()) pending.swap(list);
}

// --- thrown siblings ---

void PhysicsWorld::Impl::setAloft(detail::BodyState& b, bool on) {
    if (b.aloft == on) return;
    b.aloft = on;
    aloftCount += on ? 1 : -1;
    if (!on && b.inWorld && b.link.dynamic) startSettling(b);
}

namespace {

// True when `other` stops a body of `self` that it reaches: it stays put,
// or it is a sibling that has landed.
bool catches(const ObjectLink& self, const ObjectLink& other) {
    if (other.trigger) return false;
    const detail::BodyState* body = other.body;
    if (!body || !body->link.dynamic) return true;
    return !body->aloft && body->owner.node().parent() == self.node->parent();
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
        if (a.body && a.body->aloft && !a.collider && catches(a, b)) landing.push_back(a.body);
        if (b.body && b.body->aloft && !b.collider && catches(b, a)) landing.push_back(b.body);
    }
    for (detail::BodyState* b : landing) land(*b);
}

void PhysicsWorld::Impl::land(detail::BodyState& first) {
    if (!first.aloft) return;
    // The siblings within reach of a landing body land with it, and theirs
    // with them: a column touching down is one piece, bricks thrown apart
    // fly on.
    const Node* parent = first.owner.node().parent();
    std::vector<detail::BodyState*> wave{&first};
    setAloft(first, false);
    Reach reach;
    for (size_t i = 0; i < wave.size(); ++i) {
        btBroadphaseProxy* own = wave[i]->rb->getBroadphaseHandle();
        reach.found.clear();
        broadphase.aabbTest(own->m_aabbMin, own->m_aabbMax, reach);
        for (btBroadphaseProxy* p : reach.found) {
            const ObjectLink& l = *linkOf(p);
            if (p == own || !l.body || l.collider || !l.dynamic || l.node->parent() != parent) continue;
            if (l.body->aloft) {
                setAloft(*l.body, false);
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
    return l.body->thrown ? faster(rb, kStillSpeed, kStillSpin) : rb.isActive();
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
    if (b.settleIndex != SIZE_MAX || b.frozen) return;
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
    b.frozen = true;
    b.lost = lost;
    b.link.dynamic = false;
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(&rb);
}

void PhysicsWorld::Impl::thaw(detail::BodyState& b) {
    if (!b.frozen) return;
    btRigidBody& rb = *b.rb;
    world.removeRigidBody(&rb);
    setMass(rb, b.owner, std::max(b.owner.mass, 0.001f));
    b.frozen = false;
    b.lost = false;
    b.link.dynamic = true;
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding resets the gravity to the world's.
    rb.setGravity(b.owner.useGravity ? gravity : btVector3(0, 0, 0));
    rb.activate(true);
    if (b.thrown && !b.aloft) startSettling(b);
}

void PhysicsWorld::Impl::touchFrozen(detail::BodyState& frozen, const ObjectLink& other) {
    const detail::BodyState* o = other.body;
    if (frozen.waking || !o || o->frozen) return;
    const btRigidBody& rb = *o->rb;
    if (o->thrown && !other.collider) {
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

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(Context& context) : impl_(std::make_unique<Impl>(context)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
    Impl& w = *impl_;
    if (w.filterDirty) w.refilter();
    w.applyMoves();
    w.syncBodies(false);
    w.syncColliders();
    if (w.bodies.empty()) {
        // Without bodies nothing moves and no pair can begin.
        w.overlaps.clear();
        return;
    }
    // One substep of exactly dt: the engine keeps its own accumulator, and
    // Bullet's default arguments would keep (and lose) a remainder.
    w.scratch.clear();
    const int steps = w.world.stepSimulation(dt, 1, dt);
    w.writeBack();
    if (w.aloftCount > 0) w.landAloft();
    if (!w.waking.empty()) w.thawTouched();
    if (!w.settling.empty()) w.settle(dt);
    // A step Bullet skipped tested no pairs: nothing began or ended.
    if (steps > 0) w.collectEnters();
}

void PhysicsWorld::dispatchTriggerEnters() {
    impl_->dispatchEnters();
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                            bool hitTriggers) const {
    Impl& w = *impl_;
    float len = glm::length(direction);
    if (len <= 0 || !(maxDistance > 0)) return std::nullopt;
    // Code may have moved things since the last step; rays see where they are now.
    w.syncBodies(true);
    w.syncColliders();
    const btVector3 from = toBt(origin);
    const btVector3 dir = toBt(direction / len);
    RayCaster cast(from, dir, maxDistance, mask, hitTriggers);
    const btVector3 to = from + dir * maxDistance;
    if (maxDistance <= kShortRay) {
        // A short ray's own bounds are small, and the bounds query walks the
        // trees more cheaply than the ray walk; the exact test decides either way.
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        w.broadphase.aabbTest(lo, hi, cast);
    } else {
        w.broadphase.rayTest(from, to, cast);
    }
    if (mask & w.parkedLayers) {
        // Parked bodies have no proxy: the few rays that ask for their layer
        // test them one by one, at their node's pose now.
        for (detail::BodyState* b : w.bodies) {
            if (!b->parked || !((mask >> b->parkedLayer) & 1u)) continue;
            const Node& n = b->owner.node();
            if (n.lossyScale() != b->scale) w.buildBody(*b);
            if (!b->parked) continue;
            b->rb->setWorldTransform(detail::nodePose(n));
            cast.consider(*b->rb);
        }
    }
    if (!cast.hit) return std::nullopt;
    ColliderState* s = w.colliderOf(*linkOf(cast.hit), cast.child);
    if (!s) return std::nullopt;
    RayHit hit;
    hit.collider = &s->owner;
    hit.distance = cast.best;
    hit.point = toVec(from + dir * cast.best);
    hit.normal = toVec(cast.normal.normalized());
    return hit;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    BW_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layer out of range 0..31");
    Impl& w = *impl_;
    if (w.layersCollide(a, b) == collide) return;
    if (collide) {
        w.layerMatrix[size_t(a)] |= 1u << b;
        w.layerMatrix[size_t(b)] |= 1u << a;
    } else {
        w.layerMatrix[size_t(a)] &= ~(1u << b);
        w.layerMatrix[size_t(b)] &= ~(1u << a);
    }
    // Scene settings change many pairs at once: the pairs are redone once, before the next step.
    w.filterDirty = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    BW_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layer out of range 0..31");
    return impl_->layersCollide(a, b);
}

void PhysicsWorld::setGravity(Vec3 g) {
    Impl& w = *impl_;
    w.gravity = toBt(g);
    w.world.setGravity(w.gravity);
    w.wakeAll();
}

}  // namespace bw
