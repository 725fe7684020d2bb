#pragma once
// The brick stack and bridge building that both runner classes share. Each
// runner class declares the same fields under the same names; these templates
// work on either and keep the computer runner's differences behind
// `Runner::kIsPlayer`.
#include <algorithm>
#include <optional>

#include "platform/anim/animator.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_loader.h"
#include "runners/platform_spawner.h"
#include "runners/stack_look.h"
#include "services/audio_manager.h"

namespace bw::bricks {

/// Length of the ground probe below the ray point, scene units.
inline constexpr float kProbeLength = 1.f;
/// The speed a runner settles to on ground, and the bridging speed.
inline constexpr float kGroundSpeed = 10.f;
inline constexpr float kBridgeSpeed = 15.f;
/// Physics layer of a brick laid as a bridge step or thrown off a stack: it
/// meets runners, the ground probe and solids. While carried, a brick sits on
/// a layer that meets nothing (the stacked-brick templates), which keeps a
/// whole stack out of the physics world.
inline constexpr int kLooseBrickLayer = 1;
/// How far below the probe point the surface lies while a runner walks on
/// it: the probe sits 0.5 above the feet and laid bricks' tops 0.05 below
/// them. Further than this (and a little) and the runner is off the ground.
inline constexpr float kProbeRest = 0.55f;
/// Height above its resting height that a runner with its gravity off sinks
/// back from; below this it is left alone, so it never presses into a brick.
inline constexpr float kSettleSlack = 0.05f;

/// A touched brick's flight onto the stack, seconds, and how high its arc
/// rises above the straight line, scene units.
inline constexpr float kFlightSeconds = 0.2f;
inline constexpr float kFlightRise = 1.2f;
/// A stack is drawn in full up to this many bricks; the rest are drawn as
/// thin slabs (this share of a brick's height) on top, so a tower of 50
/// stands about as high as 20 and neither the finish nor the player behind
/// its own stack is hidden.
inline constexpr int kDrawnInFull = 10;
inline constexpr float kSlabShare = 0.2f;

template <class Runner>
void playSound(Runner&, const char* name) {
    if constexpr (Runner::kIsPlayer)
        if (AudioManager::instance) AudioManager::instance->Play(name);
}

/// Stack height: the child count of the stack base.
template <class Runner>
int height(const Runner& r) {
    return r._CollectBrickPos ? r._CollectBrickPos->childCount() : 0;
}

/// Moves a brick's mesh onto a child node "Look" in the runner's own
/// material, starting where the touched field brick `field` lay. Only the
/// drawing changes: the brick node is where the rules put it.
template <class Runner>
void attachLook(Runner& r, Node& brick, const Node& field) {
    auto* drawn = brick.getComponent<MeshRenderer>();
    if (!drawn || !drawn->mesh) return;
    StackLook& looks = r.stackLook;
    if (!looks.material) {
        looks.material =
            drawn->sharedMaterial() ? drawn->sharedMaterial()->clone() : std::make_shared<Material>("stack");
        if (looks.colour) looks.material->setColor(*looks.colour);
    }
    Node& look = r.world().createNode("Look");
    look.setParent(&brick, false);
    auto& shown = look.template addComponent<MeshRenderer>();
    shown.mesh = std::move(drawn->mesh);
    shown.castShadows = drawn->castShadows;
    shown.setSharedMaterial(looks.material);
    drawn->mesh = nullptr;
    look.setWorldPosition(field.worldPosition());
    look.setWorldRotation(field.worldRotation());
    looks.flights.push_back({&look, field.worldPosition(), field.worldRotation(), 0.f});
}

/// A brick leaving the stack (laid or thrown) is drawn where it is again.
inline void restLook(Node& brick) {
    Node* look = brick.findChild("Look");
    if (!look) return;
    look->setLocalPosition(Vec3(0.f));
    look->setLocalRotation(Quat(1, 0, 0, 0));
    look->setLocalScale(Vec3(1.f));
}

/// Where brick `i` of a stack is drawn, relative to the brick node: in place
/// for the bricks drawn in full, lowered onto the slabs above them for the
/// rest.
template <class Runner>
Vec3 restOffset(const Runner& r, const Node& base, int i, float* scale) {
    *scale = 1.f;
    if (i < kDrawnInFull) return Vec3(0.f);
    const float h = r.addValue;
    const float lastFull = base.child(kDrawnInFull - 1)->localPosition().y;
    const float drawnAt = lastFull + h * 0.5f + h * kSlabShare * (float(i - kDrawnInFull) + 0.5f);
    *scale = kSlabShare;
    return Vec3(0.f, drawnAt - base.child(i)->localPosition().y, 0.f);
}

/// Once a frame: flying bricks move on along their arcs, the rest of the
/// stack is drawn at its place.
template <class Runner>
void updateLook(Runner& r) {
    // Thrown bricks are loose bodies: drawn where they are, never placed again.
    if (!r._CollectBrickPos || r.stackLook.thrown) return;
    Node& base = *r._CollectBrickPos;
    StackLook& looks = r.stackLook;
    const float dt = r.engine().time().deltaTime();
    for (BrickFlight& f : looks.flights) f.age += dt;
    const int n = base.childCount();
    // Bricks come and go at the top only, so a stack of the same height with
    // nothing in flight is drawn as it was.
    if (looks.flights.empty() && n == looks.placed) return;
    looks.placed = n;
    // The bricks below `settled` are drawn at rest and nothing moves them
    // (a new brick, and with it every flight, is put on top), so only the
    // bricks above them are looked at.
    const int from = std::min(looks.settled, n);
    looks.settled = n;
    for (int i = from; i < n; ++i) {
        Node* brick = base.child(i);
        Node* look = brick->findChild("Look");
        if (!look) continue;
        float scale = 1.f;
        const Vec3 offset = restOffset(r, base, i, &scale);
        auto flight = std::find_if(looks.flights.begin(), looks.flights.end(),
                                   [&](const BrickFlight& f) { return f.look.get() == look; });
        if (flight != looks.flights.end() && flight->age < kFlightSeconds) {
            const float u = flight->age / kFlightSeconds;
            const float ease = 1.f - (1.f - u) * (1.f - u);
            const Vec3 to = Vec3(brick->worldMatrix() * glm::vec4(offset, 1.f));
            const float rise = kFlightRise * 4.f * u * (1.f - u);
            look->setWorldPosition(glm::mix(flight->from, to, ease) + kUp * rise);
            look->setWorldRotation(glm::slerp(flight->turn, brick->worldRotation(), ease));
            look->setLocalScale(Vec3(1.f, glm::mix(1.f, scale, ease), 1.f));
            looks.settled = std::min(looks.settled, i);
            continue;
        }
        if (look->localPosition() != offset) look->setLocalPosition(offset);
        if (look->localRotation() != Quat(1, 0, 0, 0)) look->setLocalRotation(Quat(1, 0, 0, 0));
        if (look->localScale().y != scale) look->setLocalScale(Vec3(1.f, scale, 1.f));
    }
    // A flight ends when it lands, or when its brick left the stack first.
    std::erase_if(looks.flights, [&](const BrickFlight& f) {
        const Node* look = f.look.get();
        return f.age >= kFlightSeconds || !look || !look->parent() || look->parent()->parent() != &base;
    });
}

/// A runner touched a collider tagged "brick": a new brick goes on top of the
/// stack and the field brick's spawner hides it for 2 s.
template <class Runner>
void collect(Runner& r, Collider& brick) {
    playSound(r, "collect");
    if (r.brickPrefab && r._CollectBrickPos) {
        Node& top = r.stackTop ? *r.stackTop : *r._CollectBrickPos;
        Vec3 at = top.worldPosition() + Vec3(0.f, r.addValue, 0.f);
        Node& fresh = r.engine().scenes().instantiate(*r.brickPrefab, at, Quat(1, 0, 0, 0));
        r.stackTop = &fresh;
        fresh.setParent(r._CollectBrickPos.get(), true);
        fresh.setLocalRotation(Quat(1, 0, 0, 0));
        attachLook(r, fresh, brick.node());
    }
    Node* holder = brick.node().parent();
    Node* spawnerNode = holder ? holder->parent() : nullptr;
    if (auto* spawner = spawnerNode ? spawnerNode->getComponent<PlatformSpawner>() : nullptr) {
        if constexpr (Runner::kIsPlayer)
            spawner->startRoutine(spawner->RespawnRoutine());
        else
            spawner->RespawnMethod();
    }
}

/// One bridge step: the top brick goes to the next bridge point and stays there.
template <class Runner>
void layBrick(Runner& r) {
    if (r.isLaying) return;
    r.isLaying = true;
    Node& base = *r._CollectBrickPos;
    r.laidBrick = base.child(base.childCount() - 1);
    Node& brick = *r.laidBrick;
    brick.setWorldPosition(r.bridgePos[size_t(r.bridgeIndex)]->worldPosition());
    if (r.bridgeSpawnEffect) {
        r.bridgeSpawnEffect->node().setWorldPosition(r.node().worldPosition());
        r.bridgeSpawnEffect->play();
    }
    playSound(r, "brick");
    restLook(brick);
    brick.setParent(nullptr, true);
    brick.setLayer(kLooseBrickLayer);
    r.stackTop = base.childCount() > 0 ? base.child(base.childCount() - 1) : &base;
    r.bridgeIndex = r.bridgeIndex == 1 ? 0 : r.bridgeIndex + 1;
    const float dt = r.engine().time().deltaTime();
    r.speed = lerpClamped(r.speed, kBridgeSpeed, 4.f * dt);
    if constexpr (Runner::kIsPlayer) {
        r.invoke("ReleaseLayLock", 0.03f);
        r.boostTime = 2.f;
    } else {
        r.boostTime = r.boostTime + dt;
    }
    if (r.bridgeStreak <= 4) {
        r.bridgeStreak += 1;
    } else if (r.bridgeStreak == 5) {
        r.bridgeStreak = 6;
        if (r.fireFx) r.fireFx->play();
        r.invoke("ResetBridgeStreak", 0.1f);
    }
    if constexpr (!Runner::kIsPlayer) r.invoke("ReleaseLayLock", 0.03f);
}

/// The player's gravity goes off on ground, and then nothing takes away the
/// lift a hop left (the probe can find ground halfway up the hop) or brings a
/// raised runner back down: it would ride over the finish steps' triggers.
/// So on ground it keeps no upward speed and sinks back to its resting
/// height, at a rate that closes a third of the distance each physics step.
template <class Runner>
void settleOnGround(Runner& r, float groundDistance) {
    if (!r.rb || r.rb->isKinematic) return;
    Vec3 v = r.rb->velocity();
    const float above = groundDistance - kProbeRest - kSettleSlack;
    const float wanted = above > 0 ? -std::min(above * 20.f, 8.f) : std::min(v.y, 0.f);
    if (v.y == wanted) return;
    v.y = wanted;
    r.rb->setVelocity(v);
}

/// The ground probe, once per frame: walk on, lay a bridge step, or hop.
template <class Runner>
void checkGround(Runner& r) {
    const float dt = r.engine().time().deltaTime();
    Vec3 origin = r.rayPos ? r.rayPos->worldPosition() : r.node().worldPosition();
    std::optional<RayHit> hit =
        r.engine().physics().raycast(origin, -kUp, kProbeLength, kDefaultLayers, false);
    const bool ground = hit.has_value();
    Animator* anim = r.playerAnim.get();
    const int stack = height(r);
    if (ground) {
        if (r.isFalling) {
            r.isFalling = false;
            if (anim) {
                anim->setBool("InJump", false);
                anim->setBool("HasPlanks", false);
                anim->setFloat("LastDropDelay", 0.f);
            }
        }
        if (r.rb) r.rb->setUseGravity(!Runner::kIsPlayer);
        if (stack >= 2 && anim) {
            anim->setBool("HasPlanks", true);
            anim->setFloat("LastDropDelay", 0.3f);
        }
        if constexpr (Runner::kIsPlayer) {
            settleOnGround(r, hit->distance);
            // Between two steps the probe finds the brick just laid; only the
            // ground proper ends a bridge, or no bridge would ever be long.
            if (!hit->collider || hit->collider->node().layer() != kLooseBrickLayer) r.bridgeStreak = 0;
        }
        if (r.boostTime > 0) {
            r.speed = kBridgeSpeed;
            r.boostTime = r.boostTime - dt;
        } else {
            r.boostTime = 0;
            r.speed = lerpClamped(r.speed, kGroundSpeed, (Runner::kIsPlayer ? 1.f : 4.f) * dt);
        }
        return;
    }
    if (stack >= 1) {
        if (r.rb) r.rb->setUseGravity(false);
        if (anim) anim->setFloat("LastDropDelay", 0.f);
        layBrick(r);
    } else if (!r.isFalling) {
        r.isFalling = true;
        if (r.rb) {
            r.rb->setUseGravity(true);
            r.rb->addImpulse(kUp * 5.f);
        }
        if (anim) anim->setBool("InJump", true);
        r.stackTop = r._CollectBrickPos;
        playSound(r, "jump");
        if constexpr (Runner::kIsPlayer)
            if (r.finishReached) r.stairsEnded = true;
    }
}

/// Gives up the stack: every brick turns simulated and is thrown toward world
/// +z and up; the bricks stay children of the stack base.
template <class Runner>
void scatter(Runner& r) {
    if (!r._CollectBrickPos) return;
    for (int i = 0; i < r._CollectBrickPos->childCount(); ++i) {
        Node* brick = r._CollectBrickPos->child(i);
        restLook(*brick);
        brick->setLayer(kLooseBrickLayer);
        auto* body = brick->template getComponent<Rigidbody>();
        if (!body) continue;
        body->setKinematic(false);
        body->addImpulse(kForward * 10.f);
        body->addImpulse(kUp * 5.f);
    }
    r.stackLook.flights.clear();
    r.stackLook.thrown = true;
}

}  // namespace bw::bricks
