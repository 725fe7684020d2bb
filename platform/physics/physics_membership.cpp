// Who is in the Bullet world and as what: colliders join as part of a body's
// shape or as objects of their own; bodies gather their node's colliders.
#include <algorithm>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_impl.h"

namespace bw {

using detail::BodyState;
using detail::ColliderState;
using detail::Hold;
using detail::Motion;
using detail::nodePose;
using detail::toBt;

namespace {

// Our own filter callback decides every pair, so all objects share one group.
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;
// Bullet's default convex margin; small boxes get a smaller one so their
// inner core does not vanish.
constexpr float kMargin = 0.04f;

// Bullet damps by (1 − d)^dt; ours scales by 1/(1 + k·dt) per step.
float bulletDamping(float perSecond, float dt) {
    if (perSecond <= 0 || dt <= 0) return 0;
    return 1.f - std::pow(1.f / (1.f + perSecond * dt), 1.f / dt);
}

}  // namespace

PhysicsWorld::Impl::Impl(Context& c) : context(c) {
    layerMatrix.fill(~0u);
    filter.impl = this;
    dispatcher.impl = this;
    dispatcher.setNearCallback(&Impl::nearCallback);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&pairBudget);
    world.setGravity(gravity);
    // Moving proxies' broadphase volumes reach ahead by their half size, so
    // a runner re-tests its neighbourhood every few steps, not every step.
    broadphase.setVelocityPrediction(1.0f);
    // The tree of resting objects is rebalanced a step at a time after any
    // of them moved: by default 1 % of all its leaves every step, so with
    // bricks growing back somewhere all the time a level paid each step in
    // proportion to everything resting in it. One leaf a step keeps it in
    // shape just as well for objects that hardly ever move.
    broadphase.m_fupdates = 0;
    // Colliders' objects are not in the world's list at all (see
    // insertObject); bodies are always active, so this only spares the check.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // The engine ends components first; anything still joined is let go of
    // here so a late component destructor finds nothing to undo.
    for (BodyState* b : bodies) {
        leaveWorld(*b);
        for (ColliderState* s : b->shapeColliders) s->owner.state_.reset();
        b->shapeColliders.clear();
    }
    for (const detail::NodeFollowing::Watch& w : std::vector<detail::NodeFollowing::Watch>(follow.watched)) {
        eraseObject(*w.state->object);
        follow.unwatch(*w.state);
        w.state->owner.state_.reset();
    }
    follow.watched.clear();
    for (BodyState* b : std::vector<BodyState*>(bodies)) {
        Node& n = b->owner.node();
        if (n.transformListener() == &follow.listener || n.transformListener() == &b->listener)
            n.setTransformListener(nullptr);
        b->owner.state_.reset();
    }
}

BodyState* PhysicsWorld::Impl::findBody(const Node& n) const {
    if (bodyByNode.empty()) return nullptr;
    for (const Node* p = &n; p; p = p->parent()) {
        auto it = bodyByNode.find(p);
        if (it != bodyByNode.end()) return it->second;
    }
    return nullptr;
}

// --- colliders ---

void PhysicsWorld::Impl::addCollider(Collider& c) {
    if (c.state_) return;
    c.state_ = std::make_unique<ColliderState>(c, nextJoinId++);
    if (nextJoinId == 0) nextJoinId = 1;
    ColliderState& s = *c.state_;
    buildShape(s, c.node().lossyScale());
    place(s);
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    if (!c.state_) return;
    unplace(*c.state_);
    c.state_.reset();
}

void PhysicsWorld::Impl::buildShape(ColliderState& s, Vec3 scale) {
    const ColliderShape sh = s.owner.shape();
    const Vec3 a = glm::abs(scale);
    switch (sh.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 half = glm::max(sh.size * a * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            box->setMargin(std::min(kMargin, 0.2f * std::min({half.x, half.y, half.z})));
            s.shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere:
            s.shape = std::make_unique<btSphereShape>(std::max(sh.radius * std::max({a.x, a.y, a.z}), 1e-4f));
            break;
        case ColliderShape::Kind::Capsule: {
            float r = std::max(sh.radius * std::max(a.x, a.z), 1e-4f);
            float h = sh.height * a.y;
            s.shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.f));
            break;
        }
    }
    s.scale = scale;
    s.offset = s.owner.center * scale;
}

btTransform PhysicsWorld::Impl::colliderPose(const ColliderState& s) const {
    btTransform t = nodePose(s.owner.node());
    t.setOrigin(t.getOrigin() + t.getBasis() * toBt(s.offset));
    return t;
}

void PhysicsWorld::Impl::place(ColliderState& s) {
    BodyState* b = findBody(s.owner.node());
    const bool part = b && &b->owner.node() == &s.owner.node() && !s.owner.isTrigger;
    if (part) {
        if (s.inShape == b) return;
        unplace(s);
        s.body = b;
        s.inShape = b;
        b->shapeColliders.push_back(&s);
        buildBody(*b);
        return;
    }
    if (s.object && s.body == b) return;
    unplace(s);
    makeStandalone(s, b);
}

void PhysicsWorld::Impl::unplace(ColliderState& s) {
    if (BodyState* b = s.inShape) {
        auto& parts = b->shapeColliders;
        parts.erase(std::find(parts.begin(), parts.end(), &s));
        s.inShape = nullptr;
        if (b->owner.node().activeInHierarchy()) {
            buildBody(*b);
        } else {
            // The body leaves too, in a moment; until then it must not use
            // a shape that is about to go.
            leaveWorld(*b);
        }
    }
    if (s.object) {
        eraseObject(*s.object);
        follow.unwatch(s);
        s.object.reset();
    }
    s.body = nullptr;
}

void PhysicsWorld::Impl::makeStandalone(ColliderState& s, BodyState* body) {
    s.body = body;
    s.inShape = nullptr;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(s.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.owner.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(colliderPose(s));
    // Static pieces are asleep (Bullet never wakes a static object); pieces
    // of a body stay awake, so Bullet's contact tests never skip them.
    obj->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.link = {&s.owner.node(), body, &s, s.owner.isTrigger, false};
    s.link.budgeted = body != nullptr;
    obj->setUserPointer(&s.link);
    s.object = std::move(obj);
    insertObject(*s.object);
    follow.watch(s);
}

void PhysicsWorld::Impl::insertObject(btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    // Padded like Bullet pads the objects it owns.
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    noteFloorOf(o, lo);
    o.setBroadphaseHandle(broadphase.createProxy(lo - pad, hi + pad, o.getCollisionShape()->getShapeType(),
                                                 &o, kGroup, kMask, &dispatcher));
}

void PhysicsWorld::Impl::eraseObject(btCollisionObject& o) {
    btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (!p) return;
    // What rested on it must fall now.
    if (o.hasContactResponse()) wakeAround(p->m_aabbMin, p->m_aabbMax);
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
    broadphase.destroyProxy(p, &dispatcher);
    o.setBroadphaseHandle(nullptr);
}

void PhysicsWorld::Impl::noteFloorOf(const btCollisionObject& o, const btVector3& lo) {
    // Pieces of a simulated body fall with it; they are nothing to land on.
    const auto* l = static_cast<const detail::ObjectLink*>(o.getUserPointer());
    if (!l || !l->body || !l->body->link.dynamic) noteFloor(lo);
}

void PhysicsWorld::Impl::moveObject(btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    noteFloorOf(o, lo);
    broadphase.setAabb(o.getBroadphaseHandle(), lo - pad, hi + pad, &dispatcher);
}

// --- bodies ---

void PhysicsWorld::Impl::addBody(Rigidbody& r) {
    if (r.state_) return;
    Node& n = r.node();
    r.state_ = std::make_unique<BodyState>(r);
    BodyState& b = *r.state_;
    if (!bodyByNode.emplace(&n, &b).second)
        context.log().warn("physics: a second Rigidbody on node '" + n.path() + "' is ignored");
    b.joinOrder = nextJoinOrder++;
    bodies.push_back(&b);
    b.listener.follow = &follow;
    b.listener.body = &b;
    auto at = follow.followers.try_emplace(&n).first;
    at->second.bodies.push_back(&b);
    follow.relisten(n, at);
    if (r.pendingMove_) noteMove(b);
    if (bodyByNode[&n] == &b) {
        // Colliders that joined before the body (earlier on the node) become its shape.
        for (const auto& comp : n.components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->state_ || c->isTrigger) continue;
            ColliderState& s = *c->state_;
            unplace(s);
            s.body = &b;
            s.inShape = &b;
            b.shapeColliders.push_back(&s);
        }
    }
    buildBody(b);
    // Colliders below now belong to this body. They are found through the
    // node's own subtree (a brick joining a stack has none, a level holds
    // hundreds of watched colliders) and placed in the order they are
    // watched in, the order their objects have always been made in.
    std::vector<ColliderState*> moved;
    std::vector<const Node*> below{&n};
    while (!below.empty()) {
        const Node* at = below.back();
        below.pop_back();
        if (auto f = follow.followers.find(at); f != follow.followers.end())
            for (ColliderState* s : f->second.colliders)
                if (findBody(*at) != s->body) moved.push_back(s);
        for (const auto& c : at->children()) below.push_back(c.get());
    }
    std::sort(moved.begin(), moved.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->watchIndex < y->watchIndex; });
    for (ColliderState* s : moved) place(*s);
}

void PhysicsWorld::Impl::removeBody(Rigidbody& r) {
    if (!r.state_) return;
    BodyState& b = *r.state_;
    leaveWorld(b);
    if (b.aloft()) setMotion(b, Motion::Landed);
    auto it = bodyByNode.find(&r.node());
    if (it != bodyByNode.end() && it->second == &b) bodyByNode.erase(it);
    bodies.erase(std::find(bodies.begin(), bodies.end(), &b));
    if (auto at = follow.followers.find(&r.node()); at != follow.followers.end()) {
        auto& list = at->second.bodies;
        list.erase(std::remove(list.begin(), list.end(), &b), list.end());
        if (r.node().transformListener() == &b.listener) r.node().setTransformListener(nullptr);
        follow.relisten(r.node(), at);
    }
    if (b.noted)
        follow.changedBodies.erase(std::find(follow.changedBodies.begin(), follow.changedBodies.end(), &b));
    if (b.moveNoted) moving.erase(std::find(moving.begin(), moving.end(), &b));
    if (b.moved) moved.erase(std::find(moved.begin(), moved.end(), &b));
    std::vector<ColliderState*> parts = std::move(b.shapeColliders);
    for (ColliderState* s : parts) {
        s->inShape = nullptr;
        s->body = nullptr;
    }
    // Objects that belonged to the body forget it now (the filter reads the
    // link), then find their new place below.
    std::vector<ColliderState*> orphans;
    for (const detail::NodeFollowing::Watch& w : follow.watched) {
        if (w.state->body != &b) continue;
        w.state->body = nullptr;
        w.state->link.body = nullptr;
        orphans.push_back(w.state);
    }
    r.velocity_ = Vec3(0.f);
    r.state_.reset();
    for (ColliderState* s : parts)
        if (s->owner.isActiveAndEnabled()) place(*s);
    for (ColliderState* s : orphans) {
        unplace(*s);
        makeStandalone(*s, findBody(s->owner.node()));
    }
}

void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    if (b.owner.node().activeInHierarchy()) buildBody(b);
}

bool PhysicsWorld::Impl::parkable(const BodyState& b) const {
    return b.owner.isKinematic && layerMatrix[size_t(b.owner.node().layer())] == 0;
}

void PhysicsWorld::Impl::leaveWorld(BodyState& b) {
    stopSettling(b);
    if (b.waking) {
        b.waking = false;
        waking.erase(std::find(waking.begin(), waking.end(), &b));
    }
    if (b.inWorld()) {
        b.hold = Hold::Out;
        // A frozen body leaves as the simulated body it stands for (it is
        // rebuilt or gone next); its static object must not wake itself.
        if (b.frozen()) setMotion(b, thawed(b));
        if (const btBroadphaseProxy* p = b.rb->getBroadphaseHandle()) wakeAround(p->m_aabbMin, p->m_aabbMax);
        world.removeRigidBody(b.rb.get());
        if (b.simulated()) --simulated;
    } else if (b.parked()) {
        if (--parkedCount[size_t(b.parkedLayer)] == 0) parkedLayers &= ~(1u << b.parkedLayer);
        b.hold = Hold::Out;
        b.parkedLayer = -1;
        follow.listenMoves(b);
    }
}

void PhysicsWorld::Impl::buildBody(BodyState& b) {
    Rigidbody& r = b.owner;
    Node& n = r.node();
    btVector3 lin = toBt(r.velocity_);
    btVector3 ang(0, 0, 0);
    const bool wasSimulated = b.rb && b.simulated();
    if (b.rb) {
        lin = b.rb->getLinearVelocity();
        ang = b.rb->getAngularVelocity();
        leaveWorld(b);
        b.rb.reset();
    }
    // Own colliders follow the body node's scale.
    const Vec3 scale = n.lossyScale();
    for (ColliderState* s : b.shapeColliders)
        if (s->scale != scale) buildShape(*s, scale);
    b.compound.reset();
    btCollisionShape* shape = &b.empty;
    const auto& parts = b.shapeColliders;
    if (parts.size() == 1 && parts[0]->offset == Vec3(0.f)) {
        shape = parts[0]->shape.get();
    } else if (!parts.empty()) {
        auto compound = std::make_unique<btCompoundShape>(false, int(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            btTransform local(btQuaternion::getIdentity(), toBt(parts[i]->offset));
            compound->addChildShape(local, parts[i]->shape.get());
        }
        shape = compound.get();
        b.compound = std::move(compound);
    }
    const bool kinematic = r.isKinematic;
    const float mass = kinematic ? 0.f : std::max(r.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !r.freezeRotation && shape != &b.empty) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = nodePose(n);
    info.m_linearDamping = bulletDamping(r.linearDamping, context.time().fixedDeltaTime());
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b.rb;
    if (kinematic)
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    // A body that comes to rest falls asleep, so a heap of them or a bridge
    // of laid steps costs nothing once settled: Bullet skips sleeping bodies
    // in its per-step loops. Anything that moves one wakes it (syncBodies,
    // the setters, wakeAround).
    if (r.freezeRotation) rb.setAngularFactor(0);
    if (!r.useGravity) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.link = {&n, &b, nullptr, false, !kinematic};
    b.link.budgeted = true;
    // A body turned simulated under a parent is thrown with its siblings;
    // one that stays simulated keeps how it moved. Out of the world here,
    // nothing settles yet.
    Motion to = Motion::Kinematic;
    if (!kinematic) to = wasSimulated ? b.motion : n.parent() ? Motion::Aloft : Motion::Dynamic;
    setMotion(b, to);
    rb.setUserPointer(&b.link);
    if (!kinematic) {
        rb.setLinearVelocity(lin);
        if (!r.freezeRotation) rb.setAngularVelocity(ang);
    }
    rb.setGravity(r.useGravity ? gravity : btVector3(0, 0, 0));
    if (parkable(b)) {
        b.hold = Hold::Parked;
        b.parkedLayer = n.layer();
        follow.listenMoves(b);
        ++parkedCount[size_t(b.parkedLayer)];
        parkedLayers |= 1u << b.parkedLayer;
    } else {
        world.addRigidBody(&rb, kGroup, kMask);
        if (kinematic) noteFloor(rb.getBroadphaseHandle()->m_aabbMin);
        // Adding resets the gravity to the world's.
        rb.setGravity(r.useGravity ? gravity : btVector3(0, 0, 0));
        b.hold = Hold::World;
        if (!kinematic) ++simulated;
        if (b.motion == Motion::Landed) startSettling(b);
    }
    b.written = rb.getWorldTransform();
    b.version = n.listenedVersion();
    b.scale = scale;
}

}  // namespace bw
