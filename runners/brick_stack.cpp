#include "runners/brick_stack.h"

#include <algorithm>
#include <cmath>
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
#include "runners/thrown_bricks.h"
#include "services/audio_manager.h"

namespace bw::bricks {

namespace {

// Only the player's runner is heard.
void playSound(const BrickStack& s, const char* name) {
    if (s.isPlayer() && AudioManager::instance) AudioManager::instance->Play(name);
}

// Moves a brick's mesh onto a child node "Look" in the runner's own
// material, starting where the touched field brick `field` lay. Only the
// drawing changes: the brick node is where the rules put it.
void attachLook(Component& runner, BrickStack& s, Node& brick, const Node& field) {
    auto* drawn = brick.getComponent<MeshRenderer>();
    if (!drawn || !drawn->mesh) return;
    StackLook& looks = s.look;
    if (!looks.material) {
        looks.material =
            drawn->sharedMaterial() ? drawn->sharedMaterial()->clone() : std::make_shared<Material>("stack");
        if (looks.colour) looks.material->setColor(*looks.colour);
    }
    Node& look = runner.world().createNode("Look");
    look.setParent(&brick, false);
    auto& shown = look.addComponent<MeshRenderer>();
    shown.mesh = std::move(drawn->mesh);
    shown.castShadows = drawn->castShadows;
    shown.setSharedMaterial(looks.material);
    drawn->mesh = nullptr;
    look.setWorldPosition(field.worldPosition());
    look.setWorldRotation(field.worldRotation());
    looks.flights.push_back({&look, field.worldPosition(), field.worldRotation(), 0.f});
}

// A brick leaving the stack (laid or thrown) is drawn where it is again.
void restLook(Node& brick) {
    Node* look = brick.findChild("Look");
    if (!look) return;
    look->setLocalPosition(Vec3(0.f));
    look->setLocalRotation(Quat(1, 0, 0, 0));
    look->setLocalScale(Vec3(1.f));
}

// Where brick `i` of a stack is drawn, relative to the brick node: in front
// of the runner, and for the bricks above the full ones lowered onto the
// slabs below them.
Vec3 restOffset(const BrickStack& s, const Node& base, int i, float* scale) {
    *scale = 1.f;
    const Vec3 ahead(0.f, 0.f, kDrawnAhead - base.localPosition().z);
    if (i < kDrawnInFull) return ahead;
    const float h = s.addValue;
    const float lastFull = base.child(kDrawnInFull - 1)->localPosition().y;
    const float drawnAt = lastFull + h * 0.5f + h * kSlabShare * (float(i - kDrawnInFull) + 0.5f);
    *scale = kSlabShare;
    return ahead + Vec3(0.f, drawnAt - base.child(i)->localPosition().y, 0.f);
}

// The player's gravity goes off on ground, and then nothing takes away the
// lift a hop left (the probe can find ground halfway up the hop) or brings a
// raised runner back down: it would ride over the finish steps' triggers.
// So on ground it keeps no upward speed and sinks back to its resting
// height, at a rate that closes a third of the distance each physics step.
void settleOnGround(BrickStack& s, float groundDistance) {
    if (!s.rb || s.rb->isKinematic) return;
    Vec3 v = s.rb->velocity();
    const float above = groundDistance - kProbeRest - kSettleSlack;
    const float wanted = above > 0 ? -std::min(above * 20.f, 8.f) : std::min(v.y, 0.f);
    if (v.y == wanted) return;
    v.y = wanted;
    s.rb->setVelocity(v);
}

// A brick that has landed on the stack squashes and springs back: flatter
// and a little wider at first, its own height again after kPopSeconds. The
// squash rides on the scale its place gives it (a slab is thinner).
void popLanded(StackLook& looks, float dt) {
    for (BrickFlight& p : looks.pops) {
        Node* look = p.look.get();
        if (!look) continue;
        const float was = std::sin(glm::pi<float>() * std::min(p.age / kPopSeconds, 1.f));
        p.age += dt;
        const float now = std::sin(glm::pi<float>() * std::min(p.age / kPopSeconds, 1.f));
        Vec3 scale = look->localScale();
        // Taken off the last frame's squash first, so the place's own scale stays.
        scale.y = scale.y / (1.f - kPopSquash * was) * (1.f - kPopSquash * now);
        scale.x = scale.z = 1.f + 0.5f * kPopSquash * now;
        look->setLocalScale(scale);
    }
    std::erase_if(looks.pops, [](const BrickFlight& p) { return p.age >= kPopSeconds || !p.look.get(); });
}

}  // namespace

int height(const BrickStack& s) {
    return s._CollectBrickPos ? s._CollectBrickPos->childCount() : 0;
}

void updateLook(Component& runner, BrickStack& s) {
    // Thrown bricks are loose bodies: drawn where they are, never placed again.
    if (!s._CollectBrickPos || s.look.thrown) return;
    Node& base = *s._CollectBrickPos;
    StackLook& looks = s.look;
    const float dt = runner.engine().time().deltaTime();
    for (BrickFlight& f : looks.flights) f.age += dt;
    popLanded(looks, dt);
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
        const Vec3 offset = restOffset(s, base, i, &scale);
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
        const bool gone = !look || !look->parent() || look->parent()->parent() != &base;
        if (!gone && f.age >= kFlightSeconds) looks.pops.push_back({f.look, f.from, f.turn, 0.f});
        return f.age >= kFlightSeconds || gone;
    });
}

void collect(Component& runner, BrickStack& s, Collider& brick) {
    playSound(s, "collect");
    if (s.brickPrefab && s._CollectBrickPos) {
        Node& top = s.stackTop ? *s.stackTop : *s._CollectBrickPos;
        Vec3 at = top.worldPosition() + Vec3(0.f, s.addValue, 0.f);
        Node& fresh = runner.engine().scenes().instantiate(*s.brickPrefab, at, Quat(1, 0, 0, 0));
        s.stackTop = &fresh;
        fresh.setParent(s._CollectBrickPos.get(), true);
        fresh.setLocalRotation(Quat(1, 0, 0, 0));
        attachLook(runner, s, fresh, brick.node());
    }
    Node* holder = brick.node().parent();
    Node* spawnerNode = holder ? holder->parent() : nullptr;
    if (auto* spawner = spawnerNode ? spawnerNode->getComponent<PlatformSpawner>() : nullptr) {
        if (s.isPlayer())
            spawner->startRoutine(spawner->RespawnRoutine());
        else
            spawner->RespawnMethod();
    }
}

void layBrick(Component& runner, BrickStack& s) {
    if (s.isLaying) return;
    s.isLaying = true;
    Node& base = *s._CollectBrickPos;
    s.laidBrick = base.child(base.childCount() - 1);
    Node& brick = *s.laidBrick;
    brick.setWorldPosition(s.bridgePos[size_t(s.bridgeIndex)]->worldPosition());
    if (s.bridgeSpawnEffect) {
        s.bridgeSpawnEffect->node().setWorldPosition(runner.node().worldPosition());
        s.bridgeSpawnEffect->play();
    }
    playSound(s, "brick");
    restLook(brick);
    brick.setParent(nullptr, true);
    brick.setLayer(kLooseBrickLayer);
    s.stackTop = base.childCount() > 0 ? base.child(base.childCount() - 1) : &base;
    s.bridgeIndex = s.bridgeIndex == 1 ? 0 : s.bridgeIndex + 1;
    const float dt = runner.engine().time().deltaTime();
    s.speed = lerpClamped(s.speed, kBridgeSpeed, 4.f * dt);
    if (s.isPlayer()) {
        runner.invoke("ReleaseLayLock", 0.03f);
        s.boostTime = 2.f;
    } else {
        s.boostTime = s.boostTime + dt;
    }
    if (s.bridgeStreak <= 4) {
        s.bridgeStreak += 1;
    } else if (s.bridgeStreak == 5) {
        s.bridgeStreak = 6;
        if (s.fireFx) s.fireFx->play();
        runner.invoke("ResetBridgeStreak", 0.1f);
    }
    if (!s.isPlayer()) runner.invoke("ReleaseLayLock", 0.03f);
}

Ground checkGround(Component& runner, BrickStack& s) {
    const float dt = runner.engine().time().deltaTime();
    Vec3 origin = s.rayPos ? s.rayPos->worldPosition() : runner.node().worldPosition();
    std::optional<RayHit> hit =
        runner.engine().physics().raycast(origin, -kUp, kProbeLength, kDefaultLayers, false);
    Animator* anim = s.playerAnim.get();
    const int stack = height(s);
    if (hit) {
        if (s.isFalling) {
            s.isFalling = false;
            if (anim) {
                anim->setBool("InJump", false);
                anim->setBool("HasPlanks", false);
                anim->setFloat("LastDropDelay", 0.f);
            }
        }
        if (s.rb) s.rb->setUseGravity(!s.isPlayer());
        if (stack >= 2 && anim) {
            anim->setBool("HasPlanks", true);
            anim->setFloat("LastDropDelay", 0.3f);
        }
        if (s.isPlayer()) {
            settleOnGround(s, hit->distance);
            // Between two steps the probe finds the brick just laid; only the
            // ground proper ends a bridge, or no bridge would ever be long.
            if (!hit->collider || hit->collider->node().layer() != kLooseBrickLayer) s.bridgeStreak = 0;
        }
        if (s.boostTime > 0) {
            s.speed = kBridgeSpeed;
            s.boostTime = s.boostTime - dt;
        } else {
            s.boostTime = 0;
            s.speed = lerpClamped(s.speed, kGroundSpeed, (s.isPlayer() ? 1.f : 4.f) * dt);
        }
        return Ground::walking;
    }
    if (stack >= 1) {
        if (s.rb) s.rb->setUseGravity(false);
        if (anim) anim->setFloat("LastDropDelay", 0.f);
        layBrick(runner, s);
        return Ground::bridging;
    }
    if (s.isFalling) return Ground::falling;
    s.isFalling = true;
    if (s.rb) {
        s.rb->setUseGravity(true);
        s.rb->addImpulse(kUp * 5.f);
    }
    if (anim) anim->setBool("InJump", true);
    s.stackTop = s._CollectBrickPos;
    playSound(s, "jump");
    return Ground::hopped;
}

void scatter(BrickStack& s) {
    if (!s._CollectBrickPos) return;
    for (int i = 0; i < s._CollectBrickPos->childCount(); ++i) {
        Node* brick = s._CollectBrickPos->child(i);
        restLook(*brick);
        brick->setLayer(kLooseBrickLayer);
        auto* body = brick->getComponent<Rigidbody>();
        if (!body) continue;
        body->setKinematic(false);
        body->addImpulse(kForward * 10.f);
        body->addImpulse(kUp * 5.f);
    }
    s.look.flights.clear();
    s.look.pops.clear();
    s.look.thrown = true;
    if (!s._CollectBrickPos->getComponent<ThrownBricks>()) s._CollectBrickPos->addComponent<ThrownBricks>();
}

}  // namespace bw::bricks
