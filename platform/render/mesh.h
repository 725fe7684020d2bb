#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace bw {

/// Axis-aligned box in a mesh's own space.
struct Bounds {
    Vec3 min{0.f};  ///< smallest corner
    Vec3 max{0.f};  ///< largest corner
    /// Middle point.
    Vec3 center() const { return (min + max) * 0.5f; }
    /// Full edge lengths.
    Vec3 size() const { return max - min; }
};

/// Which bones move one vertex and how much: up to four bones, weights summing to 1.
struct VertexSkin {
    std::array<uint16_t, 4> bones{0, 0, 0, 0};  ///< indices into Mesh::bones()
    glm::vec4 weights{1.f, 0.f, 0.f, 0.f};      ///< per bone, 0..1, sum 1
};

/// One bone of a skinned mesh's skeleton. Bones are listed parents first, so a
/// single pass from the front can build world poses.
struct Bone {
    std::string name;        ///< matches the node that drives it in a character template
    int32_t parent = -1;     ///< index of the parent bone, −1 for the root; always below own index
    Vec3 restPosition{0.f};  ///< bind pose relative to the parent bone
    Quat restRotation{1.f, 0.f, 0.f, 0.f};  ///< bind pose relative to the parent bone
    Vec3 restScale{1.f};                    ///< bind pose relative to the parent bone
    /// Mesh space → this bone's space at bind time (the inverse of the bone's
    /// bind pose in mesh space). Skinning moves a vertex by current pose × this.
    Mat4 inverseBindPose{1.f};
};

/// Triangle mesh asset, shared through std::shared_ptr and registered by name
/// in the AssetLibrary. Attributes are per vertex and parallel to `positions`;
/// `normals`, `uvs`, `colors` and the skin may be empty (the renderer then uses
/// up, (0, 0) and white). Triangles are index triples whose winding puts
/// cross(b − a, c − a) along the outward surface normal. Every setter bumps
/// `version`, so a renderer knows when to upload the buffers again.
class Mesh {
public:
    /// An empty mesh named `name`.
    explicit Mesh(std::string name);
    /// A mesh named `name` whose contents `make` builds on first use: the
    /// first read or write of anything but the name calls it once and takes
    /// over what it returns. A run that never draws or reads the mesh never
    /// builds it (as textures paint on first use).
    static std::shared_ptr<Mesh> onFirstUse(std::string name, std::function<std::shared_ptr<Mesh>()> make);

    /// The name the AssetLibrary and scene files know it by.
    const std::string& name() const { return name_; }

    /// Vertex positions in mesh space, scene units.
    const std::vector<Vec3>& positions() const {
        fill();
        return positions_;
    }
    /// Unit vertex normals, or empty.
    const std::vector<Vec3>& normals() const {
        fill();
        return normals_;
    }
    /// Texture coordinates, (0, 0) at the texture's top left, or empty.
    const std::vector<Vec2>& uvs() const {
        fill();
        return uvs_;
    }
    /// Vertex colours multiplied with the material colour, or empty (white).
    const std::vector<Color>& colors() const {
        fill();
        return colors_;
    }
    /// Triangle list, three indices per triangle.
    const std::vector<uint32_t>& indices() const { return indices_; }
    /// Per-vertex bone influences, empty for a rigid mesh.
    const std::vector<VertexSkin>& skin() const {
        fill();
        return skin_;
    }
    /// The skeleton, parents first; empty for a rigid mesh.
    const std::vector<Bone>& bones() const {
        fill();
        return bones_;
    }

    /// Replaces the positions and recomputes the bounds.
    void setPositions(std::vector<Vec3> positions);
    void setNormals(std::vector<Vec3> normals);      ///< replaces the normals
    void setUvs(std::vector<Vec2> uvs);              ///< replaces the texture coordinates
    void setColors(std::vector<Color> colors);       ///< replaces the vertex colours
    void setIndices(std::vector<uint32_t> indices);  ///< replaces the triangle list
    /// Replaces influences and skeleton together (they only make sense as a pair).
    void setSkin(std::vector<VertexSkin> skin, std::vector<Bone> bones);
    /// Fills every bone's `inverseBindPose` from the rest poses of the hierarchy.
    void computeInverseBindPoses();
    /// Smooth normals from the triangles (area weighted); replaces `normals`.
    void recalculateNormals();

    /// Number of vertices.
    int vertexCount() const {
        fill();
        return int(positions_.size());
    }
    /// Number of triangles.
    int triangleCount() const {
        fill();
        return int(indices_.size() / 3);
    }
    /// True when the mesh carries bone influences and a skeleton.
    bool isSkinned() const {
        fill();
        return !bones_.empty();
    }
    /// Box around all positions (zero box for an empty mesh).
    const Bounds& bounds() const {
        fill();
        return bounds_;
    }
    /// The first inconsistency found (attribute count, index range, bone
    /// order or weight sum), or an empty string when the mesh is well formed.
    std::string validate() const;
    /// Bumped by every change.
    uint32_t version() const {
        fill();
        return version_;
    }

private:
    /// Builds the contents now if they are still to be made on first use.
    void fill() const {
        if (make_) build();
    }
    void build() const;

    std::string name_;
    mutable std::function<std::shared_ptr<Mesh>()> make_;  // set until the first use builds the mesh
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    std::vector<VertexSkin> skin_;
    std::vector<Bone> bones_;
    Bounds bounds_;
    uint32_t version_ = 1;
};

}  // namespace bw
