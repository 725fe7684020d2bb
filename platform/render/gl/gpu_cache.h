#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace bw {
class Mesh;
class Texture;
}  // namespace bw

namespace bw::gl {

/// Vertex attribute locations every program of the renderer agrees on.
enum Attrib : unsigned {
    kAttribPosition = 0,   ///< vec3, mesh space
    kAttribNormal = 1,     ///< vec3
    kAttribUv = 2,         ///< vec2, (0, 0) at the texture's top left
    kAttribColor = 3,      ///< vec4 vertex colour
    kAttribModel0 = 4,     ///< per instance: model matrix columns 4..7
    kAttribInstColor = 8,  ///< per instance: colour
    kAttribBones = 9,      ///< vec4 bone indices (skinned meshes)
    kAttribWeights = 10,   ///< vec4 bone weights (skinned meshes)
};

/// A mesh on the GPU: its vertex array (vertex buffer and index buffer bound)
/// and what a draw needs to know.
struct GpuMesh {
    unsigned vao = 0;       ///< vertex array; the instance attributes are set per draw
    unsigned vertices = 0;  ///< interleaved vertex buffer
    unsigned indices = 0;   ///< element buffer, 32-bit indices
    int indexCount = 0;     ///< indices to draw
    bool skinned = false;   ///< the buffer carries bone indices and weights
};

/// GPU copies of meshes and textures, made on first use and remade when the
/// asset's `version` changes. Entries of assets that died are freed by
/// `collect`. Needs the GL context current for its whole life.
class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// The GPU mesh for `mesh`, uploaded now if new or changed; nullptr for an
    /// empty or malformed mesh.
    const GpuMesh* mesh(const std::shared_ptr<Mesh>& mesh);
    /// A 12-triangle box standing in for `mesh` where its detail cannot be
    /// seen (far away, in the shadow map), or nullptr when the mesh is not
    /// box-like: every vertex lies near its bounding box's surface (a brick
    /// with rounded edges is; a character, a sphere or a cylinder is not).
    const GpuMesh* proxy(const std::shared_ptr<Mesh>& mesh);
    /// The GL texture for `texture`, uploaded now if new or changed; a white
    /// texture for one without pixels; the white texture for nullptr.
    unsigned texture(const std::shared_ptr<Texture>& texture);
    /// A white texture (an empty colour slot), sampled as the uploaded ones are.
    unsigned white() const { return white_; }
    /// Frees entries whose asset has died.
    void collect();
    /// Bytes uploaded since the last `takeUploads` (tests: a change is uploaded once).
    int64_t takeUploads();

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> asset;
        uint32_t version = 0;
        GpuMesh gpu;
        bool ok = false;
        uint32_t proxyVersion = 0;  // the mesh version the proxy was judged for
        GpuMesh proxy;              // vao 0: not box-like
    };
    struct TextureEntry {
        std::weak_ptr<Texture> asset;
        uint32_t version = 0;
        unsigned id = 0;
    };
    void upload(MeshEntry& e, const Mesh& m);
    void makeProxy(MeshEntry& e, const Mesh& m);
    void upload(TextureEntry& e, const Texture& t);
    static void release(MeshEntry& e);
    /// Filters and wrapping of every texture made here, for the bound one.
    static void setSampling();

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    unsigned white_ = 0;
    int64_t uploaded_ = 0;
};

}  // namespace bw::gl
