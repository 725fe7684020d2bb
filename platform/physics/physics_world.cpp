// The Bullet world a level's physics runs in: the pair filter, the near
// callback every pair goes through, the step and the ray casts.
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
using detail::linkOf;
using detail::ObjectLink;
using detail::toBt;
using detail::toVec;

namespace {

// Rays up to this long look their candidates up by their bounds.
constexpr float kShortRay = 2.f;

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

namespace {
bool budgeted(const btBroadphaseProxy* p) {
    return linkOf(p)->budgeted;
}
}  // namespace

btBroadphasePair* PhysicsWorld::Impl::PairBudget::addOverlappingPair(btBroadphaseProxy* a,
                                                                     btBroadphaseProxy* b) {
    if (budgeted(a) && budgeted(b)) ++used;
    return nullptr;
}

void* PhysicsWorld::Impl::PairBudget::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                                            btDispatcher* /*d*/) {
    if (budgeted(a) && budgeted(b)) --used;
    return nullptr;
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const ObjectLink* la = linkOf(a);
    const ObjectLink* lb = linkOf(b);
    return la && lb && impl->wantsPair(*la, *lb) && impl->pairBudget.fits(*la, *lb);
}

bool PhysicsWorld::Impl::wantsPair(const ObjectLink& a, const ObjectLink& b) const {
    // Two static colliders never meet, nor do the parts of one body.
    if (!a.body && !b.body) return false;
    if (a.body == b.body) return false;
    // Thrown siblings in the air (a body moved out from under the parent
    // since, to the root say, is no sibling any more).
    if (a.body && b.body && a.body->aloft() && b.body->aloft() && a.body->owner.node().parent() &&
        a.body->owner.node().parent() == b.body->owner.node().parent())
        return false;
    if (!layersCollide(a.node->layer(), b.node->layer())) return false;
    // A body lost below everything meets only what code moves there.
    const bool lostA = a.body && a.body->lost(), lostB = b.body && b.body->lost();
    if (lostA || lostB) {
        const ObjectLink& other = lostA ? b : a;
        return !(lostA && lostB) && other.body && other.body->owner.isKinematic;
    }
    // A trigger pair is wanted even kinematic–static (Bullet's default
    // groups would drop it); a contact needs a dynamic body to push.
    if (a.trigger || b.trigger) return true;
    if (a.dynamic || b.dynamic) return true;
    // A frozen body meets what moves with a body, only to be woken by it.
    return (a.frozenBody() && b.body && !b.body->frozen()) || (b.frozenBody() && a.body && !a.body->frozen());
}

void PhysicsWorld::Impl::refilter() {
    filterDirty = false;
    Refilter drop(*this);
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
    // Resting objects are not re-tested by the broadphase; reinserting the
    // ones that belong to bodies lets newly allowed pairs form.
    for (detail::BodyState* b : bodies) {
        // A layer that met nothing may meet something now, or the reverse.
        if ((b->inWorld() || b->parked()) && parkable(*b) != b->parked()) {
            buildBody(*b);
            continue;
        }
        if (!b->inWorld()) continue;
        if (b->frozen()) {
            thaw(*b);
            continue;
        }
        if (b->link.dynamic) b->rb->activate(true);
        world.removeRigidBody(b->rb.get());
        world.addRigidBody(b->rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b->rb->setGravity(b->owner.useGravity ? gravity : btVector3(0, 0, 0));
    }
    for (const detail::NodeFollowing::Watch& w : follow.watched) {
        if (!w.state->body) continue;
        eraseObject(*w.state->object);
        insertObject(*w.state->object);
    }
}

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (linkOf(a)->trigger || linkOf(b)->trigger) {
        static_cast<Dispatcher&>(d).impl->triggers.test(*a, *b);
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
        w.triggers.forget();
        return;
    }
    // One substep of exactly dt: the engine keeps its own accumulator, and
    // Bullet's default arguments would keep (and lose) a remainder.
    w.triggers.beginStep();
    const int steps = w.world.stepSimulation(dt, 1, dt);
    w.writeBack();
    if (w.aloftCount > 0) w.landAloft();
    if (!w.waking.empty()) w.thawTouched();
    if (!w.settling.empty()) w.settle(dt);
    // A step Bullet skipped tested no pairs: nothing began or ended.
    if (steps > 0) w.triggers.collect();
}

void PhysicsWorld::dispatchTriggerEnters() {
    impl_->triggers.dispatch();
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
            if (!b->parked() || !((mask >> b->parkedLayer) & 1u)) continue;
            const Node& n = b->owner.node();
            if (n.lossyScale() != b->scale) w.buildBody(*b);
            if (!b->parked()) continue;
            b->rb->setWorldTransform(detail::nodePose(n));
            cast.consider(*b->rb);
        }
    }
    if (!cast.hit) return std::nullopt;
    ColliderState* s = detail::colliderOf(*linkOf(cast.hit), cast.child);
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

int PhysicsWorld::bodyPairs() const {
    return impl_->pairBudget.used;
}

void PhysicsWorld::setGravity(Vec3 g) {
    Impl& w = *impl_;
    w.gravity = toBt(g);
    w.world.setGravity(w.gravity);
    w.wakeAll();
}

}  // namespace bw
