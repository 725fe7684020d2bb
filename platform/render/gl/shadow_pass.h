#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/render_stats.h"

namespace bw {
class Mesh;
}

namespace bw::gl {

struct DrawList;
struct MeshDraw;
struct SceneLook;
class GpuCache;
class ShaderLibrary;

/// A batch of one DrawList's meshes drawn as one instanced call.
struct DrawGroup {
    size_t lead = 0;          ///< the first draw of the batch (DrawList::meshes index)
    size_t count = 0;         ///< instances
    size_t instanceBase = 0;  ///< first instance in the pass's instance buffer
    float nearest = 0;
};

/// The triangles of `mesh` with every vertex moved onto the first vertex of
/// its cell (cells `cell` units wide in the mesh's own frame, apart for each
/// different set of bones and weights, so parts that bend apart never share a
/// corner), less those that fold to a line or a point: the same shape to
/// within a cell, as index triples into the mesh's own vertices.
std::vector<uint32_t> foldedIndices(const Mesh& mesh, float cell);

/// The sun's shadow map: the square it covers around what the camera looks
/// at, and the casters drawn into it, each folded onto the map's texel grid
/// where that saves a good share of its triangles.
class ShadowPass {
public:
    ShadowPass(ShaderLibrary& shaders, GpuCache& cache);
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    /// The light's view and projection for the camera of `list`.
    static Mat4 lightMatrix(const DrawList& list, const SceneLook& look);
    /// Draws `casters` of `list` into the map (made or resized to the look's
    /// size first); `bindInstances` binds a group's instances from its base.
    /// Leaves framebuffer `target` bound.
    void draw(const DrawList& list, const std::vector<DrawGroup>& casters, const Mat4& lightViewProj,
              const SceneLook& look, unsigned target, const std::function<void(size_t)>& bindInstances,
              RenderStats& stats);
    /// The depth texture last drawn (compare mode set), 0 before the first draw.
    unsigned texture() const { return tex_; }

private:
    // A caster drawn into the map with its vertices folded onto a grid of
    // one map texel: what the map can show of it with fewer triangles.
    struct Shape {
        std::weak_ptr<Mesh> mesh;
        uint32_t version = 0;
        float cell = 0;        // mesh units
        unsigned indices = 0;  // element buffer over the mesh's own vertices; 0: not worth one
        int indexCount = 0;
    };
    const Shape* shape(const std::shared_ptr<Mesh>& mesh, const MeshDraw& d, float texel);
    /// Frees the folded shapes of meshes that are gone (once a pass).
    void dropDeadShapes();
    void ensureMap(int size, unsigned target);

    ShaderLibrary& shaders_;
    GpuCache& cache_;
    unsigned fbo_ = 0, tex_ = 0;
    int size_ = 0;
    std::unordered_map<const Mesh*, Shape> shapes_;
};

}  // namespace bw::gl
