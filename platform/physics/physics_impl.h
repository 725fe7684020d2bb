#pragma once
// Bullet side of the physics world; included only by platform/physics sources.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/node.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_following.h"
#include "platform/physics/physics_objects.h"
#include "platform/physics/physics_triggers.h"

namespace bw {
class Context;
}

namespace bw {

/// The Bullet world and the bookkeeping of who is in it.
struct PhysicsWorld::Impl {
    explicit Impl(Context& context);
    ~Impl();

    // --- membership (called by the components' onEnable / onDisable) ---
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& r);
    void removeBody(Rigidbody& r);
    /// Rebuilds a joined body after a change of kind, mass or gravity.
    void rebuildBody(detail::BodyState& b);
    /// A kinematic body on a layer that meets no layer can take part in no
    /// pair: it is kept out of Bullet altogether (no broadphase proxy, none of
    /// the step's per-body loops) and only rays that ask for its layer test it.
    bool parkable(const detail::BodyState& b) const;
    /// Takes a joined body out of the Bullet world or off the parked list.
    void leaveWorld(detail::BodyState& b);
    /// Wakes the sleeping simulated bodies whose bounds touch the box: what
    /// rested on something that left or moved must fall or follow.
    void wakeAround(const btVector3& lo, const btVector3& hi);
    /// Wakes every sleeping simulated body (gravity or the layer pairs changed).
    void wakeAll();

    // --- per step ---
    void applyMoves();
    /// Lists a body whose movePosition waits for the next step.
    void noteMove(detail::BodyState& b);
    /// Teleports bodies whose node was moved by code; `bounds` also updates
    /// their broadphase bounds now (the step does that itself). Only the
    /// bodies whose node told `listener` it changed are looked at; it runs
    /// before `syncColliders`, which clears that list.
    void syncBodies(bool bounds);
    void syncBody(detail::BodyState& b, bool bounds);
    void syncColliders();
    void syncCollider(detail::ColliderState& s);
    void writeBack();
    /// Lowers `floor` to the bottom `lo` of something that stays where code
    /// puts it: a collider, trigger or kinematic body.
    void noteFloor(const btVector3& lo) {
        if (lo.y() < floor) floor = lo.y();
    }
    /// `noteFloor` for a collider's own object, unless it belongs to a simulated body.
    void noteFloorOf(const btCollisionObject& o, const btVector3& lo);
    /// Freezes, at rest, a simulated body that has fallen so far below
    /// everything that nothing can ever catch it (see `floor`); called by
    /// `writeBack` for the bodies that moved.
    void stopLost(detail::BodyState& b);
    /// Simulated siblings (bodies turned simulated under one parent: a
    /// thrown stack) fly through each other while aloft, so a column in the
    /// air costs no contacts. A body lands when the broadphase pairs it with
    /// something that stays put (a collider or a kinematic body) or with a
    /// landed sibling, which is before they touch; it lands together with
    /// every sibling its bounds reach, and those pairs are made at once, so
    /// landed bricks pile up rather than sink into each other.
    void landAloft();
    void land(detail::BodyState& b);
    /// The one place a body's motion changes; it keeps what follows from
    /// it (the aloft count, the settling list, the link the filter reads)
    /// in step. The Bullet side (mass, the world's lists) is the caller's.
    void setMotion(detail::BodyState& b, detail::Motion to);
    /// A landed thrown body that has kept still for a moment is frozen: it
    /// leaves the simulation as a static object, so a settled pile costs no
    /// contacts among its bricks, while bricks still moving meet it as they
    /// would the ground. Bullet would wait until every brick of the heap was
    /// at rest at once, and a heap keeps one or two tumbling for seconds.
    void settle(float dt);
    void startSettling(detail::BodyState& b);
    void stopSettling(detail::BodyState& b);
    /// `lost`: stopped far below everything (see stopLost), it meets only
    /// what code moves there.
    void freeze(detail::BodyState& b, bool lost = false);
    /// What a frozen body becomes when it thaws or leaves the world.
    static detail::Motion thawed(const detail::BodyState& b);
    /// Makes a frozen body simulated again, at rest: something moving came
    /// to touch it, code moved it or pushed it, or what it rested on left.
    void thaw(detail::BodyState& b);
    /// Called for each pair with a frozen body whose bounds touch: a body
    /// on the move (a runner, a brick flying or toppling) wakes it after the
    /// step, before they meet in earnest.
    void touchFrozen(detail::BodyState& frozen, const detail::ObjectLink& other);
    void thawTouched();

    // --- filtering ---
    bool wantsPair(const detail::ObjectLink& a, const detail::ObjectLink& b) const;
    bool layersCollide(int a, int b) const { return (layerMatrix[size_t(a)] >> b) & 1u; }
    /// Drops broadphase pairs the filter no longer wants; re-inserts body
    /// objects so pairs it now wants are found.
    void refilter();

    // --- helpers ---
    detail::BodyState* findBody(const Node& n) const;
    void place(detail::ColliderState& s);
    void unplace(detail::ColliderState& s);
    void makeStandalone(detail::ColliderState& s, detail::BodyState* body);
    void buildShape(detail::ColliderState& s, Vec3 scale);
    void buildBody(detail::BodyState& b);
    /// Colliders' own objects live in the broadphase only, outside the
    /// dynamics world's object list, so the step's per-object loops (bounds,
    /// islands, kinematic state) cover just the bodies.
    void insertObject(btCollisionObject& o);
    void eraseObject(btCollisionObject& o);
    void moveObject(btCollisionObject& o);
    btTransform colliderPose(const detail::ColliderState& s) const;

    /// Every pair the broadphase keeps goes through here: trigger pairs to
    /// `triggers`, pairs with a frozen body to `touchFrozen`, the rest to
    /// Bullet's contacts while their bounds touch.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

    struct Dispatcher final : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        Impl* impl = nullptr;
    };

    Context& context;
    /// Bullet's pools hold 4096 contact manifolds and pair algorithms by
    /// default, 4.4 MB written through at start, most of a headless run's
    /// heap. A level needs a few at a time, a finish pile some hundreds;
    /// past the pools Bullet allocates one by one.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    struct Filter final : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } filter;
    /// Bodies piled on one spot would pair each with every other, and a
    /// pair with its contact cache costs a few kilobytes: a thousand boxes
    /// in one place took 1.4 GB, three thousand 18 GB. So the world holds at
    /// most kMaxBodyPairs pairs between bodies' objects; past that no new
    /// one is made (those bodies pass through each other) until old ones
    /// end. Pairs with what has no body (the ground under a heap) are not
    /// counted. Bullet tells this of every pair its cache adds or removes.
    struct PairBudget final : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* d) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
        /// Whether a new pair of these objects may be made.
        bool fits(const detail::ObjectLink& a, const detail::ObjectLink& b) const {
            return !(a.budgeted && b.budgeted) || used < kMaxBodyPairs;
        }
        int used = 0;  // counted pairs in the cache
    } pairBudget;

    std::array<uint32_t, 32> layerMatrix;  // bit b of entry a: layers a and b meet
    btVector3 gravity{0, -9.81f, 0};
    uint32_t nextJoinId = 1;
    std::array<uint32_t, 32> parkedCount{};  // parked bodies per layer
    LayerMask parkedLayers = 0;              // layers with a parked body
    bool filterDirty = false;                // the layer matrix changed since the pairs were filtered
    int simulated = 0;   // non-kinematic bodies in the Bullet world (the ones that can sleep)
    int aloftCount = 0;  // bodies in motion Aloft
    std::vector<detail::BodyState*> settling;  // landed thrown bodies in the world, not frozen
    std::vector<detail::BodyState*> waking;    // frozen bodies touched in this step (`waking` set)
    /// The lowest point any collider or kinematic body has reached in this
    /// world. It never rises: a body far below it has nothing left to land
    /// on or enter, so it is stopped there instead of falling forever (a
    /// scattered stack that missed the platforms would otherwise keep every
    /// step busy for the rest of the level).
    btScalar floor = BT_LARGE_FLOAT;

    std::vector<detail::BodyState*> bodies;
    std::unordered_map<const Node*, detail::BodyState*> bodyByNode;
    std::vector<detail::BodyState*> moving;  // bodies with a movePosition waiting (moveNoted)
    std::vector<detail::BodyState*> moved;   // bodies with `moved` set
    std::vector<detail::BodyState*> due;     // scratch of syncBodies
    uint64_t nextJoinOrder = 0;
    /// The nodes followed, and which of them changed since the last sync.
    detail::NodeFollowing follow{bodies};
    /// Looks at a body whose node changed: what does not depend on the order
    /// of bodies is done at once, the rest is listed in `due`.
    void consider(detail::BodyState& b, bool bounds);

    detail::TriggerPairs triggers;
    std::vector<detail::ColliderState*> replace;  // colliders whose body changed, found while syncing
    btManifoldArray manifolds;                    // reused by nearCallback
};

}  // namespace bw
