/*
 * Ties collider components to the physics world and describes their geometry. Enabling a collider
 * adds it to the PhysicsWorld found through its context, and disabling it takes it out again. Each
 * concrete collider registers its editable fields and copies its dimensions, unscaled, into a
 * ColliderShape; the centre offset is not part of that shape.
 */
#include "platform/physics/collider.h"

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace bw {

Collider::Collider() = default;

// The state exists only while joined, so a collider that has already left does not look up the
// world again.
Collider::~Collider() {
    // Normally gone already (onDisable runs before a component ends).
    if (state_) context().get<PhysicsWorld>().impl().removeCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return node().getComponentInParent<Rigidbody>();
}

void Collider::onEnable() {
    context().get<PhysicsWorld>().impl().addCollider(*this);
}
void Collider::onDisable() {
    context().get<PhysicsWorld>().impl().removeCollider(*this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& b) {
    b.name("BoxCollider");
    describeBase(b);
    b.field("size", &BoxCollider::size).range(0, kMaxColliderExtent);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& b) {
    b.name("SphereCollider");
    describeBase(b);
    b.field("radius", &SphereCollider::radius).range(0, kMaxColliderExtent);
}

ColliderShape SphereCollider::shape() const {
    // The height keeps its default of 2 and has no meaning for a sphere, so readers must go by the
    // kind.
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& b) {
    b.name("CapsuleCollider");
    describeBase(b);
    b.field("radius", &CapsuleCollider::radius)
        .range(0, kMaxColliderExtent)
        .field("height", &CapsuleCollider::height)
        .range(0, kMaxColliderExtent);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    // The caps are included: height 2 with radius 0.5 leaves a cylinder 1 long between them.
    s.height = height;
    return s;
}

}  // namespace bw
