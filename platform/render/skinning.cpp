/*
 * Builds one matrix per mesh bone from the world transforms of a renderer's bone nodes, and
 * applies such matrices to vertices on the CPU. The bone index ties the steps together: bindBones
 * fills the renderer's list in the order of the mesh's bones, skinningMatrices reads it by that
 * index, and each vertex's skin entry picks its matrices by it too.
 */
#include "platform/render/skinning.h"

#include "platform/core/node.h"
#include "platform/render/mesh_renderer.h"

namespace bw {

namespace {

// Tests the nodes below `n`, not `n` itself. Where names repeat, the first in pre-order wins, so a
// deep match under an earlier child beats a later direct child.
Node* findBelow(Node& n, const std::string& name) {
    for (const auto& child : n.children()) {
        if (child->name() == name) return child.get();
        if (Node* found = findBelow(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

const Node& skinRoot(const SkinnedMeshRenderer& renderer) {
    const Node* root = renderer.rootBone.get();
    return root ? *root : renderer.node();
}

void skinningMatrices(const SkinnedMeshRenderer& renderer, std::vector<Mat4>& out) {
    out.clear();
    const std::shared_ptr<Mesh>& mesh = renderer.sharedMesh();
    if (!mesh || !mesh->isSkinned()) return;
    // Inverted once for all bones. With the root at x = 10, a bone node at x = 12 and an inverse
    // bind pose of -2, the product moves a vertex by 0: the pose is the bind pose.
    const Mat4 toRoot = glm::inverse(skinRoot(renderer).worldMatrix());
    const std::vector<Bone>& bones = mesh->bones();
    out.reserve(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Node* node = i < renderer.bones.size() ? renderer.bones[i].get() : nullptr;
        out.push_back(node ? toRoot * node->worldMatrix() * bones[i].inverseBindPose : Mat4(1.f));
    }
}

std::vector<Mat4> skinningMatrices(const SkinnedMeshRenderer& renderer) {
    std::vector<Mat4> out;
    skinningMatrices(renderer, out);
    return out;
}

SkinnedVertices skinVertices(const Mesh& mesh, const std::vector<Mat4>& matrices) {
    SkinnedVertices out{mesh.positions(), mesh.normals()};
    const std::vector<VertexSkin>& skin = mesh.skin();
    if (skin.size() != mesh.positions().size()) return out;
    const bool normals = out.normals.size() == out.positions.size();
    for (size_t v = 0; v < skin.size(); ++v) {
        Mat4 m(0.f);
        for (int k = 0; k < 4; ++k) {
            const float w = skin[v].weights[k];
            if (w == 0.f) continue;
            const size_t bone = skin[v].bones[size_t(k)];
            // Weights are used as given, not normalised, so they need to sum to 1 for a full
            // transform.
            m += (bone < matrices.size() ? matrices[bone] : Mat4(1.f)) * w;
        }
        out.positions[v] = Vec3(m * glm::vec4(mesh.positions()[v], 1.f));
        if (normals) {
            // Bones turn and move but are not scaled unevenly, so the blended
            // upper 3×3 turns normals well enough without an inverse
            // transpose; renormalising absorbs the shrink of the blend.
            const Vec3 n = glm::mat3(m) * mesh.normals()[v];
            const float len = glm::length(n);
            out.normals[v] = len > 1e-12f ? n / len : mesh.normals()[v];
        }
    }
    return out;
}

int bindBones(SkinnedMeshRenderer& renderer, Node& root) {
    renderer.rootBone = Ref<Node>(&root);
    renderer.bones.clear();
    const std::shared_ptr<Mesh>& mesh = renderer.sharedMesh();
    if (!mesh) return 0;
    int missing = 0;
    for (const Bone& b : mesh->bones()) {
        Node* n = findBelow(root, b.name);
        missing += n == nullptr;
        // A missing bone still gets its null entry; skipping it would shift all later bones to
        // wrong indices.
        renderer.bones.emplace_back(n);
    }
    return missing;
}

}  // namespace bw
