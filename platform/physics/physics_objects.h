#pragma once
// What the physics world keeps for each joined collider and body, and what
// each Bullet object it makes stands for; included only by platform/physics sources.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace bw::detail {

struct BodyState;
struct ColliderState;
struct NodeFollowing;

/// How a joined body moves; see docs/ENGINE.md for the ways from one to
/// another. Only PhysicsWorld::Impl::setMotion changes it.
// In this order: the tests below compare.
enum class Motion : uint8_t {
    Kinematic,   // moved by code only
    Dynamic,     // simulated on its own
    Aloft,       // turned simulated with its siblings (thrown), not landed: flies through them
    Landed,      // thrown and landed since: settling while in the world (see Impl::settle)
    Frozen,      // a landed body at rest, held as a static object until something wakes it
    Lost,        // a Dynamic body stopped far below everything (see Impl::stopLost)
    LostThrown,  // an Aloft or Landed body stopped there
};

/// Where a joined body is held.
enum class Hold : uint8_t {
    Out,     // nowhere: not built yet, or left while its node goes inactive
    World,   // in the Bullet world
    Parked,  // outside Bullet, tested only by rays that ask for its layer (see Impl::parkable)
};

/// What one btCollisionObject stands for; it is the object's user pointer and
/// all the broadphase filter and the ray filter look at.
struct ObjectLink {
    const Node* node = nullptr;         // whose layer the object has
    BodyState* body = nullptr;          // the body it belongs to; nullptr: static
    ColliderState* collider = nullptr;  // a collider's own object; nullptr for a body's
    bool trigger = false;
    bool dynamic = false;  // the object of a non-kinematic body
    /// Its pairs with other budgeted objects count against the pair budget
    /// (see Impl::PairBudget): it belonged to a body when it entered the
    /// broadphase, and stays so until it leaves, so every pair is let go of
    /// as it was counted.
    bool budgeted = false;
    /// A body's own object, frozen at rest (not one of its colliders' objects).
    bool frozenBody() const;
};

/// A collider while it is joined. It lives from onEnable to onDisable, so its
/// join id names one continuous stay in the world (overlap pairs are keyed by it).
struct ColliderState {
    ColliderState(Collider& c, uint32_t id) : owner(c), joinId(id) {}
    Collider& owner;
    uint32_t joinId;
    BodyState* body = nullptr;                // the body it belongs to (nearest joined one up the tree)
    BodyState* inShape = nullptr;             // the body whose shape it is part of (child order:
                                              // its place in the body's shapeColliders)
    std::unique_ptr<btCollisionShape> shape;  // scaled to `scale`
    Vec3 scale{1.f};
    Vec3 offset{0.f};                           // scaled center
    std::unique_ptr<btCollisionObject> object;  // its own object, when not in a shape
    ObjectLink link;
    size_t watchIndex = SIZE_MAX;
    uint32_t version = 0;  // node listenedVersion the object last followed
};

/// A rigid body while it is joined.
struct BodyState {
    explicit BodyState(Rigidbody& r) : owner(r) {}
    Rigidbody& owner;
    /// Its node's listener while nothing else in the world follows that node
    /// (see NodeFollowing::relisten): it lists the body itself, without a lookup, and
    /// a parked body only when its layer changes; a parked brick rides its
    /// runner every step, and nothing else about it needs looking at.
    struct Listener final : TransformListener {
        NodeFollowing* follow = nullptr;
        BodyState* body = nullptr;
        void transformChanged(Node& node) override;
    } listener;
    bool noted = false;  // listed in Impl::changedBodies
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCollisionShape> compound;  // when the shape is not one collider's own
    btEmptyShape empty;                          // a body without colliders
    std::vector<ColliderState*> shapeColliders;  // in child order
    ObjectLink link;
    uint32_t version = 0;  // node listenedVersion Bullet last agreed with
    Vec3 scale{1.f};
    btTransform written;  // pose last exchanged with the node
    Motion motion = Motion::Kinematic;
    Hold hold = Hold::Out;
    int parkedLayer = -1;           // the layer it was parked on
    bool moved = false;             // its node was moved by movePosition this step
    bool moveNoted = false;         // listed in Impl::moving (a movePosition waits)
    uint64_t joinOrder = 0;         // when it joined: its place in Impl::bodies
    bool waking = false;            // listed in Impl::waking
    bool restless = false;          // touched a body still moving in this step (see Impl::settle)
    float still = 0;                // seconds a settling body has kept still
    size_t settleIndex = SIZE_MAX;  // its place in Impl::settling
    bool inWorld() const { return hold == Hold::World; }
    bool parked() const { return hold == Hold::Parked; }
    bool aloft() const { return motion == Motion::Aloft; }
    /// Held still as a static object: frozen at rest, or lost.
    bool frozen() const { return motion >= Motion::Frozen; }
    bool lost() const { return motion == Motion::Lost || motion == Motion::LostThrown; }
    /// Turned simulated with its siblings: aloft, or landed since.
    bool thrown() const { return motion >= Motion::Aloft && motion != Motion::Lost; }
    /// Non-kinematic: simulated now, or frozen and woken by a touch.
    bool simulated() const { return motion != Motion::Kinematic; }
};

inline bool ObjectLink::frozenBody() const {
    return body && !collider && body->frozen();
}

/// The collider a contact or ray hit names (`childIndex`: part of a body's shape).
inline ColliderState* colliderOf(const ObjectLink& l, int childIndex) {
    if (l.collider) return l.collider;
    const auto& parts = l.body->shapeColliders;
    if (parts.size() == 1) return parts[0];
    if (childIndex >= 0 && size_t(childIndex) < parts.size()) return parts[size_t(childIndex)];
    return nullptr;
}

inline const ObjectLink* linkOf(const btCollisionObject* o) {
    return static_cast<const ObjectLink*>(o->getUserPointer());
}
inline const ObjectLink* linkOf(const btBroadphaseProxy* p) {
    return linkOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

}  // namespace bw::detail
