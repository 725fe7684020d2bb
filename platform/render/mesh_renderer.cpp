/*
 * Handles the switch between a renderer's shared material and its own copy, and registers the
 * scene fields of both mesh renderers.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/node.h"

namespace bw {

void RenderComponent::setSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    // Without this reset the old copy would go on hiding the new shared material, as
    // renderMaterial() prefers it.
    own_.reset();
}

const std::shared_ptr<Material>& RenderComponent::material() {
    if (!own_) own_ = shared_ ? shared_->clone() : std::make_shared<Material>(node().name() + " (Instance)");
    return own_;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) {
    b.name("MeshRenderer").field("mesh", &MeshRenderer::mesh);
    describeBase(b);
}

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& b) {
    b.name("SkinnedMeshRenderer").field("sharedMesh", &SkinnedMeshRenderer::sharedMesh_);
    describeBase(b);
    b.field("rootBone", &SkinnedMeshRenderer::rootBone).field("bones", &SkinnedMeshRenderer::bones);
}

}  // namespace bw
