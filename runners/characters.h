#pragma once
// The runners' characters, made by our own code: skinned meshes built from
// the shape generators, every one on the humanoid skeleton of
// runners/humanoid.h, so every runner clip fits every character and a
// runner changes character by swapping its renderer's shared mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levels/game_assets.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace bw {

class AssetLibrary;
class Node;
class SkinnedMeshRenderer;

/// Number of characters (shop slots 0 … 11), as the asset catalogue lists them.
inline constexpr int kCharacterCount = assets::kCharacterCount;

/// Asset name of character `index`: "char_0" … "char_11".
std::string characterMeshName(int index);

/// The humanoid skeleton as mesh bones: parents first, in the order of
/// `HumanoidBone`, rest poses from `kHumanoid`, inverse bind poses filled.
std::vector<Bone> humanoidBones();

/// Character `index` (0 … kCharacterCount − 1) as a new skinned mesh named
/// `characterMeshName(index)`: feet at the origin, facing +z, vertex colours
/// (the material colour multiplies them, so a white material shows them as
/// made), up to two bones per vertex blended across the joints.
std::shared_ptr<Mesh> makeCharacterMesh(int index);

/// The colour a character mostly wears (its shop icon can show it).
Color characterColour(int index);
/// The colour of a character's trousers and trimmings.
Color characterTrim(int index);

/// A `size` × `size` RGBA8 portrait of `mesh` (a character at rest): head
/// and shoulders in a three-quarter view, vertex colours under a soft light,
/// on a transparent ground. Our own small rasteriser, so icons need no GPU.
std::vector<uint8_t> paintCharacterPortrait(const Mesh& mesh, int size);

/// Registers the meshes "char_0" … "char_11" in `library`. They are made once
/// per process and shared: meshes never change once made.
void registerCharacters(AssetLibrary& library);

/// Gives a runner's armature node (the "Character/Armature" of a runner) the
/// humanoid bone nodes, at their rest poses, parents first; nodes already
/// there under the right names are reused and put back at rest, so calling
/// it again changes nothing. Points `skin`'s `bones` at them (in the order of
/// `HumanoidBone`, which every character mesh uses) and its `rootBone` at
/// `armature`, and tells the Animator above `armature`, if any, to bind the
/// new nodes. The nodes belong to `armature` and end with it.
void buildArmature(Node& armature, SkinnedMeshRenderer& skin);

}  // namespace bw
