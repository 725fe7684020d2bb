#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace bw {

/// Base of the components that draw a mesh at their node's world transform.
/// A renderer holds the shared material from scene data and, once asked for
/// through `material()`, a copy of its own; it draws with the copy from then on.
/// The renderer draws while its node is active in the hierarchy.
class RenderComponent : public Component {
public:
    /// Whether the mesh casts shadows onto others.
    bool castShadows = true;

    /// The shared material asset (scene field "material"); may be nullptr.
    /// Changing it changes every renderer that shares it.
    const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
    /// Replaces the shared material and drops this renderer's own copy, if any.
    void setSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own material: on the first call a clone of the shared
    /// material (a new white one when there is none), the same copy from then
    /// on. Owned by the renderer; lives as long as it does.
    const std::shared_ptr<Material>& material();
    /// True once `material()` has made this renderer's own copy.
    bool hasOwnMaterial() const { return own_ != nullptr; }
    /// What the renderer draws with: its own copy if made, else the shared material.
    const std::shared_ptr<Material>& renderMaterial() const { return own_ ? own_ : shared_; }

protected:
    /// Adds the base fields (`material`, `castShadows`) to a subclass's description.
    template <class T>
    static void describeBase(TypeBuilder<T>& b) {
        b.field("material", static_cast<std::shared_ptr<Material> T::*>(&RenderComponent::shared_))
            .field("castShadows", static_cast<bool T::*>(&RenderComponent::castShadows));
    }

private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> own_;
};

/// Draws a rigid mesh ("MeshRenderer"; fields `mesh`, `material`, `castShadows`).
class MeshRenderer final : public RenderComponent {
public:
    /// The mesh asset drawn; may be nullptr (nothing is drawn).
    std::shared_ptr<Mesh> mesh;

    /// Registry description: name and scene fields.
    static void describe(TypeBuilder<MeshRenderer>& b);
};

/// Draws a skinned mesh posed by a skeleton of nodes ("SkinnedMeshRenderer";
/// fields `sharedMesh`, `material`, `castShadows`, `rootBone`, `bones`).
/// Characters change look by replacing the shared mesh; the skeleton nodes
/// stay, so any mesh whose bones match the names of `bones` fits.
class SkinnedMeshRenderer final : public RenderComponent {
public:
    /// Node whose transform the mesh space follows; empty means this node.
    Ref<Node> rootBone;
    /// Nodes driving the mesh's bones, index for index; empty entries stay at the bind pose.
    std::vector<Ref<Node>> bones;

    /// The mesh asset drawn (shared with every renderer that uses it); may be nullptr.
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    /// Replaces the mesh; the skeleton nodes and the material stay.
    void setSharedMesh(std::shared_ptr<Mesh> mesh) { sharedMesh_ = std::move(mesh); }

    /// Registry description: name and scene fields.
    static void describe(TypeBuilder<SkinnedMeshRenderer>& b);

private:
    std::shared_ptr<Mesh> sharedMesh_;
};

}  // namespace bw
