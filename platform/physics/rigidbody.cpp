/*
 * Relays a component's settings and commands to its Bullet body. Enabling joins the physics world
 * and disabling leaves it; state_ is present in between and decides where a call lands. While
 * joined, impulses, velocity and gravity changes thaw the body, alter it and then activate it;
 * otherwise they only change stored values, which serve when the body joins.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace bw {

using detail::toBt;
using detail::toVec;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Normally gone already (onDisable runs before a component ends).
    if (state_) context().get<PhysicsWorld>().impl().removeBody(*this);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& b) {
    b.name("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .range(0, 1e4)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("linearDamping", &Rigidbody::linearDamping)
        .range(0, 1e3);
}

void Rigidbody::onEnable() {
    context().get<PhysicsWorld>().impl().addBody(*this);
}
void Rigidbody::onDisable() {
    context().get<PhysicsWorld>().impl().removeBody(*this);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity = on;
    if (!state_) return;
    PhysicsWorld::Impl& w = context().get<PhysicsWorld>().impl();
    w.thaw(*state_);
    btRigidBody& rb = *state_->rb;
    // The flag keeps Bullet's world from writing its own gravity over this body's, on joining or
    // when world gravity changes.
    const int flags = rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    rb.setFlags(on ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
    // The flag alone would leave the gravity already set in the body, so it is zeroed here.
    rb.setGravity(on ? w.gravity : btVector3(0, 0, 0));
    rb.activate(true);
}

void Rigidbody::setKinematic(bool on) {
    if (isKinematic == on) return;
    isKinematic = on;
    // A change of kind changes mass, flags and which pairs the filter wants.
    if (state_) context().get<PhysicsWorld>().impl().rebuildBody(*state_);
}

void Rigidbody::addImpulse(Vec3 impulse) {
    if (isKinematic) return;
    // Without a Bullet body the impulse is banked as velocity: mass 2 and impulse 6 add 3. The
    // mass floor avoids dividing by zero.
    if (state_) {
        context().get<PhysicsWorld>().impl().thaw(*state_);
        state_->rb->applyCentralImpulse(toBt(impulse));
        // Applying an impulse does not wake a sleeping Bullet body.
        state_->rb->activate(true);
    } else
        velocity_ += impulse / std::max(mass, 0.001f);
}

void Rigidbody::movePosition(Vec3 p) {
    // Stored even while not joined; only a joined body is also noted with the world.
    pendingMove_ = p;
    if (state_) context().get<PhysicsWorld>().impl().noteMove(*state_);
}

Vec3 Rigidbody::velocity() const {
    return state_ ? toVec(state_->rb->getLinearVelocity()) : velocity_;
}

bool Rigidbody::isSleeping() const {
    if (!state_ || isKinematic) return false;
    // A frozen body counts as asleep whatever Bullet's activation state says; one neither frozen
    // nor in the world does not.
    return state_->frozen() || (state_->inWorld() && !state_->rb->isActive());
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!state_)
        velocity_ = v;
    else if (!isKinematic) {
        context().get<PhysicsWorld>().impl().thaw(*state_);
        state_->rb->setLinearVelocity(toBt(v));
        state_->rb->activate(true);
    }
}

}  // namespace bw
