// Trigger pairs: which trigger overlaps began in a step, and telling both
// sides of each after it.
#include "platform/physics/physics_triggers.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/overlap.h"

namespace bw::detail {

namespace {

uint64_t pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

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

void TriggerPairs::test(const btCollisionObject& a, const btCollisionObject& b) {
    // The broadphase keeps pairs of fattened bounds; the current bounds
    // reject most of them before any shape test.
    const btBroadphaseProxy* pa = a.getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) return;
    const ObjectLink& la = *linkOf(&a);
    const ObjectLink& lb = *linkOf(&b);
    forEachPart(a, [&](int ia, const btConvexShape& sa, const btTransform& ta) {
        forEachPart(b, [&](int ib, const btConvexShape& sb, const btTransform& tb) {
            if (!convexOverlap(sa, ta, sb, tb)) return;
            ColliderState* x = colliderOf(la, ia);
            ColliderState* y = colliderOf(lb, ib);
            if (!x || !y) return;
            if (y->joinId < x->joinId) std::swap(x, y);
            found_.push_back({pairKey(x->joinId, y->joinId), x, y});
        });
    });
}

void TriggerPairs::collect() {
    std::sort(found_.begin(), found_.end(), [](const Overlap& x, const Overlap& y) { return x.key < y.key; });
    found_.erase(std::unique(found_.begin(), found_.end(),
                             [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                 found_.end());
    // Pairs not overlapping after the last step are new: both sides are told.
    auto old = overlaps_.begin();
    for (const Overlap& o : found_) {
        while (old != overlaps_.end() && *old < o.key) ++old;
        if (old != overlaps_.end() && *old == o.key) continue;
        pending_.push_back({Ref<Collider>(&o.a->owner), Ref<Collider>(&o.b->owner)});
    }
    overlaps_.clear();
    for (const Overlap& o : found_) overlaps_.push_back(o.key);
    found_.clear();
}

// An enter that began in the step reaches both sides even when an earlier
// handler of the same dispatch has hidden one of them since: two runners that
// reach one brick in the same step both take it. Only a collider that has
// ended is skipped, and components of inactive nodes are not called.
bool TriggerPairs::alive(const Ref<Collider>& c) {
    const Collider* p = c.get();
    return p && !p->isRemoved();
}

// Handlers may deactivate or remove anything, so both sides are checked
// before each call.
void TriggerPairs::tellNode(Node& node, const Ref<Collider>& self, const Ref<Collider>& other) {
    const size_t count = node.components().size();
    for (size_t i = 0; i < count && i < node.components().size(); ++i) {
        Component* c = node.components()[i].get();
        if (!c->type().hasTriggerEnter || !c->isActiveAndEnabled()) continue;
        if (!alive(self) || !alive(other)) return;
        c->onTriggerEnter(*other.get());
    }
}

void TriggerPairs::dispatch() {
    if (pending_.empty()) return;
    std::vector<Pending> list;
    list.swap(pending_);
    auto tell = [](const Ref<Collider>& self, const Ref<Collider>& other) {
        if (!alive(self) || !alive(other)) return;
        Collider& me = *self.get();
        Rigidbody* body = me.attachedRigidbody();
        Node* own = &me.node();
        Node* bodyNode = body ? &body->node() : nullptr;
        Ref<Node> alsoTell(bodyNode != own ? bodyNode : nullptr);
        tellNode(*own, self, other);
        if (Node* n = alsoTell.get()) tellNode(*n, self, other);
    };
    for (const Pending& e : list) {
        tell(e.a, e.b);
        tell(e.b, e.a);
    }
    // Steps never run inside a handler, so nothing was queued meanwhile.
    list.clear();
    if (pending_.empty()) pending_.swap(list);
}

}  // namespace bw::detail
