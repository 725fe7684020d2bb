#pragma once
// Skeletal posing seen from the mesh's side: the matrices that move a skinned
// mesh's vertices from the bind pose to the pose its bone nodes hold, and the
// same skinning done on the CPU (tests, previews, a renderer without skinning).
//
// The pose itself lives in the scene graph: the animation pass writes each
// bone node's local transform (platform/anim/animator.h), so a bone's world
// matrix is the posed one and nothing here keeps state.
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace bw {

class Node;
class SkinnedMeshRenderer;

/// The node whose space the mesh's vertices are in: the renderer's
/// `rootBone`, or the renderer's own node when that is empty or dead. A
/// renderer draws the skinned vertices with this node's world matrix.
const Node& skinRoot(const SkinnedMeshRenderer& renderer);

/// Per bone of the renderer's mesh, the matrix taking a vertex from mesh
/// space at bind time to mesh space in the current pose:
/// (root world)⁻¹ × (bone node world) × inverse bind pose. A bone without a
/// live node in `bones` stays at its bind pose (identity). Empty for a
/// renderer without a skinned mesh. A shader computes
/// root world × Σ weight × matrix[bone] × vertex.
std::vector<Mat4> skinningMatrices(const SkinnedMeshRenderer& renderer);
/// `skinningMatrices` into a caller's buffer, so a frame loop need not allocate.
void skinningMatrices(const SkinnedMeshRenderer& renderer, std::vector<Mat4>& out);

/// A mesh's vertices moved by skinning, in the mesh's (root's) space.
struct SkinnedVertices {
    std::vector<Vec3> positions;  ///< parallel to the mesh's positions
    std::vector<Vec3> normals;    ///< unit length; empty when the mesh has none
};

/// The CPU reference of linear blend skinning: each vertex moved by the
/// weighted sum of its bones' `matrices` (a bone index past the end counts as
/// identity). A mesh without skin comes back unchanged.
SkinnedVertices skinVertices(const Mesh& mesh, const std::vector<Mat4>& matrices);

/// Points the renderer's `bones` at the nodes named as its mesh's bones,
/// searched below `root` (depth first), and makes `root` its `rootBone`.
/// Returns how many bones found no node (those stay at the bind pose).
int bindBones(SkinnedMeshRenderer& renderer, Node& root);

}  // namespace bw
