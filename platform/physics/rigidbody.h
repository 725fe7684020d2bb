#pragma once
#include <memory>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_world.h"

namespace bw {

namespace detail {
struct BodyState;
}

/// A rigid body simulated by the physics step. Its shape is made of the
/// non-trigger colliders on its own node; colliders on child nodes and
/// triggers belong to it (for trigger enters) but are objects of their own.
/// The body joins the world while its node is active; after each step a
/// simulated body writes its pose into its node, and a node moved by code is
/// teleported in Bullet before the next step. A simulated body that has been
/// at rest for a while falls asleep until something touches or moves it
/// (code, an impulse, a body or a collider that leaves or moves under it).
/// One that has fallen far below every collider stops there, asleep.
/// Bodies turned simulated under one parent fly through each other until
/// they reach something that stays put (see PhysicsWorld::Impl::landAloft);
/// once landed, each of them rests on its own as soon as it and what it
/// touches keep still for a moment, not when a whole heap does (see
/// PhysicsWorld::Impl::settle).
/// The fields are read when the body joins; use the setters afterwards.
class Rigidbody final : public Component {
public:
    /// A body with default fields, not yet in the world.
    Rigidbody();
    /// Leaves the physics world if still in it.
    ~Rigidbody() override;

    /// Mass in kg (dynamic bodies; values ≤ 0 are taken as 0.001).
    float mass = 1;
    /// Whether world gravity accelerates the body.
    bool useGravity = true;
    /// A kinematic body is moved only by code (`movePosition`, or its node);
    /// it pushes dynamic bodies and is pushed by nothing.
    bool isKinematic = false;
    /// Locks all rotation: contacts and impulses never turn the body.
    bool freezeRotation = false;
    /// Velocity decay per second: each step scales the velocity by 1/(1 + linearDamping·dt).
    float linearDamping = 0;

    /// Registers "Rigidbody" with its fields in declared order.
    static void describe(TypeBuilder<Rigidbody>& b);

    /// Switches world gravity on or off for this body, at once.
    void setUseGravity(bool on);
    /// Makes the body kinematic or dynamic; its velocity carries over.
    void setKinematic(bool on);
    /// Instant change of momentum: velocity += impulse / mass (N·s). No effect on kinematic bodies.
    void addImpulse(Vec3 impulse);
    /// Moves the body to world position `p` in the next physics step (the
    /// rotation is kept). A kinematic body travels there as Bullet kinematic
    /// motion, so it has the implied velocity and pushes what it meets; a
    /// dynamic body is teleported there and keeps its velocity. The last call
    /// before a step wins.
    void movePosition(Vec3 p);
    /// Linear velocity in m/s (for a kinematic body: the one its last move implied).
    Vec3 velocity() const;
    /// Sets the linear velocity in m/s; no effect on a kinematic body. A body
    /// that leaves the world (its node deactivated) comes back at rest.
    void setVelocity(Vec3 v);

    /// True while a simulated body rests outside the step: asleep, or (a
    /// landed thrown body, or one fallen far below everything) frozen until
    /// something disturbs it. False for a kinematic body or one not joined.
    bool isSleeping() const;

    /// Joins the physics world, gathering its node's colliders (engine-internal).
    void onEnable() override;
    /// Leaves the physics world; its colliders become static or join a body above.
    void onDisable() override;
    /// Drawn between steps: the position only when the rotation is frozen
    /// (runners are turned by code every frame).
    StepMotion stepMotion() const override {
        return freezeRotation ? StepMotion::Position : StepMotion::Pose;
    }

private:
    friend struct PhysicsWorld::Impl;
    std::unique_ptr<detail::BodyState> state_;  // present while joined
    std::optional<Vec3> pendingMove_;
    Vec3 velocity_{0.f};  // kept while not joined, handed over when joining
};

}  // namespace bw
