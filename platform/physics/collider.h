#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_world.h"

namespace bw {

class Rigidbody;

namespace detail {
struct ColliderState;
}

/// The unscaled geometry of a collider, in its node's local frame.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 size{1.f};       ///< box: full edge lengths
    float radius = 0.5f;  ///< sphere and capsule
    float height = 2.f;   ///< capsule: full height, caps included, along local y
};

/// Base of the collider components. A collider joins the physics world while
/// its node is active in the hierarchy. A non-trigger collider on the node of
/// a Rigidbody is part of that body's shape; every other collider (triggers,
/// colliders on a body's child nodes, static colliders) is an object of its
/// own that follows its node. Shapes scale with the node's lossyScale.
/// `isTrigger` and the shape fields are read when the collider joins (or its
/// node's scale changes); reactivate the node to apply other edits. The node's
/// layer is read when a pair forms, so a layer change affects new pairs only.
class Collider : public Component {
public:
    /// A collider with default fields, not yet in the world.
    Collider();
    /// Leaves the physics world if still in it.
    ~Collider() override;

    /// A trigger reports overlaps and pushes nothing.
    bool isTrigger = false;
    /// Offset of the shape from the node's origin, in the node's local units.
    Vec3 center{0.f};

    /// The Rigidbody on this node or its nearest ancestor; nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// The geometry this collider stands for (before scaling).
    virtual ColliderShape shape() const = 0;
    /// True while the collider takes part in the physics world.
    bool joined() const { return state_ != nullptr; }

    /// Joins the physics world (engine-internal, node became active).
    void onEnable() override;
    /// Leaves the physics world and drops its overlap pairs (engine-internal).
    void onDisable() override;

protected:
    /// Adds the base fields (`isTrigger`, `center`) to a subclass's description.
    template <class T>
    static void describeBase(TypeBuilder<T>& b) {
        b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .field("center", static_cast<Vec3 T::*>(&Collider::center))
            .range(-1e5, 1e5);
    }

private:
    friend struct PhysicsWorld::Impl;
    std::unique_ptr<detail::ColliderState> state_;  // present while joined
};

/// Largest size, radius or height scene data may give a collider, in scene
/// units: far larger shapes swamp the broadphase's precision and no contact
/// on them would be decided reliably.
inline constexpr float kMaxColliderExtent = 1e4f;

/// An axis-aligned box in the node's frame.
class BoxCollider final : public Collider {
public:
    /// Full edge lengths, local units.
    Vec3 size{1.f};
    /// Registers "BoxCollider" with its fields (isTrigger, center, then its own).
    static void describe(TypeBuilder<BoxCollider>& b);
    /// This collider's unscaled geometry.
    ColliderShape shape() const override;
};

/// A sphere; non-uniform scale takes the largest axis.
class SphereCollider final : public Collider {
public:
    /// Radius, local units.
    float radius = 0.5f;
    /// Registers "SphereCollider" with its fields (isTrigger, center, then its own).
    static void describe(TypeBuilder<SphereCollider>& b);
    /// This collider's unscaled geometry.
    ColliderShape shape() const override;
};

/// A capsule along the node's y axis; `height` includes both caps. The
/// radius scales with the larger of x and z, the height with y.
class CapsuleCollider final : public Collider {
public:
    /// Radius of the caps and the cylinder, local units.
    float radius = 0.5f;
    /// Full height from cap tip to cap tip, local units.
    float height = 2.f;
    /// Registers "CapsuleCollider" with its fields (isTrigger, center, then its own).
    static void describe(TypeBuilder<CapsuleCollider>& b);
    /// This collider's unscaled geometry.
    ColliderShape shape() const override;
};

}  // namespace bw
