#pragma once
// Small scenes for the animation tests: hand-made clips and controllers, and
// a runner's character put together the way level scenes hold it.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_renderer.h"
#include "runners/characters.h"
#include "runners/controllers.h"

namespace bw::test {

/// A rotation of `degrees` about `axis`.
inline Quat turn(float degrees, Vec3 axis = kUp) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

/// Angle of a rotation in degrees, 0 … 180.
inline float degreesOf(Quat q) {
    const float w = std::min(1.f, std::abs(glm::normalize(q).w));
    return glm::degrees(2.f * std::acos(w));
}

/// A clip of `length` seconds holding `target` at `rotation` (one key).
inline std::shared_ptr<AnimationClip> holdClip(std::string name, const std::string& target, Quat rotation,
                                               float length = 1.f, bool loop = true) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->trackFor(target).rotations.push_back({0.f, rotation});
    return c;
}

/// `child` made under `parent`, at `position`.
inline Node& addChild(Node& parent, std::string name, Vec3 position = Vec3(0.f)) {
    World& w = parent.world();
    Node& n = w.attach(w.createDetached(std::move(name)), &parent);
    n.setLocalPosition(position);
    return n;
}

/// A runner's character as level scenes hold it: "Character" (Animator on
/// the runner controller) with child 0 "Armature" (the humanoid bones) and
/// child 1 "Skin" (the skinned mesh of character `look`).
struct CharacterRig {
    Node& character;
    Animator& anim;
    Node& armature;
    SkinnedMeshRenderer& skin;
};

inline CharacterRig makeCharacterRig(Engine& engine, int look = 0, Node* parent = nullptr) {
    registerAnimationAssets(engine.assets());
    registerCharacters(engine.assets());
    Node& character = parent ? addChild(*parent, "Character") : engine.world().createNode("Character");
    Animator& anim = character.addComponent<Animator>();
    anim.setController(engine.assets().get<AnimatorController>(kRunnerController));
    Node& armature = addChild(character, "Armature");
    auto& skin = addChild(character, "Skin").addComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh(engine.assets().get<Mesh>(characterMeshName(look)));
    buildArmature(armature, skin);
    return {character, anim, armature, skin};
}

/// Warnings in the captured log.
inline int warningCount(Log& log) {
    int n = 0;
    for (const LogLine& l : log.captured()) n += l.level == LogLevel::Warning;
    return n;
}

}  // namespace bw::test
