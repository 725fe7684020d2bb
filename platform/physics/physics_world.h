#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/math.h"

namespace bw {

class Context;
class Collider;
class Rigidbody;

/// Layer bit mask: bit n stands for layer n.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
/// Layers 0..7 are the "default layers" a plain ray cast sees.
inline constexpr LayerMask kDefaultLayers = 0x000000ffu;
/// The most broadphase pairs between bodies (their own objects and their
/// colliders') the world holds at once; a level's densest moment holds
/// about 1,300.
inline constexpr int kMaxBodyPairs = 1 << 14;

/// What a ray cast hit.
struct RayHit {
    Collider* collider = nullptr;  ///< the collider hit (alive until the frame's removals)
    Vec3 point{0.f};               ///< world point of the hit
    Vec3 normal{0.f};              ///< world surface normal there
    float distance = 0;            ///< from the ray's origin, world units
};

/// The physics world on Bullet. Owned by the Engine. Colliders and rigid
/// bodies join it while their node is active and leave it when it is not, so
/// an inactive collider takes part in nothing. Bodies moved by code are pushed
/// into Bullet before each step; simulated bodies write their pose back after.
/// Trigger enters are collected during the step and dispatched after it.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Context& context);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One fixed step of `dt` seconds (the engine's 0.02 s).
    void step(float dt);
    /// Calls `onTriggerEnter(other)` on both sides of every pair that began
    /// overlapping in the last step, once per pair, in a stable order.
    void dispatchTriggerEnters();

    /// Closest hit of a ray from `origin` along `direction` (normalised here)
    /// within `maxDistance`, against colliders whose layer is in `mask`;
    /// trigger colliders count only when `hitTriggers`.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  LayerMask mask = kDefaultLayers, bool hitTriggers = false) const;

    /// Whether layers `a` and `b` may touch (both directions). All pairs do by default.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// World gravity, default (0, −9.81, 0).
    void setGravity(Vec3 g);

    /// Broadphase pairs between bodies' objects held now (at most kMaxBodyPairs).
    int bodyPairs() const;

    /// Engine-internal, for the physics components.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bw
