#pragma once
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/render_stats.h"
#include "platform/render/gl/shadow_pass.h"

namespace bw {
class Mesh;
}

namespace bw::gl {

struct DrawList;
struct MeshDraw;
class FontAtlas;
class Program;
class GpuCache;
class ShaderLibrary;
class UiBatch;

/// The look of the 3D scene: one sun, a sky-and-ground ambient, distance fog
/// into the horizon colour, water motion and the shadow map's reach.
struct SceneLook {
    Vec3 sunDirection{-0.42f, 0.82f, -0.38f};  ///< toward the sun (normalised when used)
    Vec3 sunColor{0.52f, 0.5f, 0.46f};         ///< sunlight on a surface facing it
    Vec3 skyAmbient{0.47f, 0.5f, 0.56f};       ///< light on a surface facing up
    Vec3 groundAmbient{0.33f, 0.3f, 0.3f};     ///< light on a surface facing down
    float horizonWhiteness = 0.62f;    ///< horizon = the camera's background blended this far toward white
    float fogStart = 45;               ///< scene units from the camera where fog begins
    float fogEnd = 230;                ///< where everything is horizon colour
    float emissionGain = 0.12f;        ///< how strongly _EmissionMap adds to the lit colour
    float waterTile = 1.f / 14.f;      ///< water texture repeats per scene unit
    Vec2 waterScroll{0.006f, 0.012f};  ///< water texture drift, repeats per second
    bool shadows = true;               ///< sun shadows from a shadow map
    float shadowFloor = 0.35f;         ///< share of sunlight a shadowed surface still gets
    int shadowMapSize = 1024;          ///< texels along each side of the shadow map
    float shadowReach = 18;            ///< half the side of the square the shadow map covers, scene units
};

/// Draws a DrawList: the shadow map, opaque meshes batched by mesh, material
/// textures and shader into instanced draws (nearest batches first, so the
/// depth test spares shading), the sky, blended meshes, particles and world labels.
class ScenePass {
public:
    ScenePass(ShaderLibrary& shaders, GpuCache& cache);
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    /// Draws `list` into framebuffer `target` (0: the window's) of `viewport`
    /// pixels at game time `time` (water motion), labels through `ui` with `font`.
    void draw(const DrawList& list, const SceneLook& look, unsigned target, glm::ivec2 viewport, double time,
              FontAtlas& font, const std::function<unsigned()>& fontTexture, UiBatch& ui, RenderStats& stats);

private:
    using Group = DrawGroup;
    static constexpr int kParticleFloats = 8;  // a particle on the GPU: centre, size, colour
    struct Instance {
        float model[16];
        float color[4];
    };
    void buildGroups(const DrawList& list, const Mat4* lightViewProj);
    void appendGroups(const DrawList& list, std::vector<size_t>& order, bool shadowPass);
    void drawGroup(const DrawList& list, const Group& g, uint32_t extraVariant, RenderStats& stats);
    void bindInstances(size_t base);
    bool firstUseThisFrame(Program& p);
    void setFrameUniforms(Program& p, uint32_t variant);
    float skyBottom(const DrawList& list, float aspect) const;
    void drawSky(float bottom, RenderStats& stats);
    void drawParticles(const DrawList& list, RenderStats& stats);
    void drawLabels(const DrawList& list, FontAtlas& font, const std::function<unsigned()>& fontTexture,
                    UiBatch& ui, RenderStats& stats);

    ShaderLibrary& shaders_;
    GpuCache& cache_;
    std::vector<size_t> order_;  // indices into DrawList::meshes, being grouped
    std::vector<Group> opaque_, transparent_, shadow_;
    std::vector<Instance> instances_;
    unsigned instanceVbo_ = 0;
    unsigned particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
    unsigned emptyVao_ = 0;
    ShadowPass shadows_;
    unsigned target_ = 0;
    // Per-frame values every mesh program receives.
    Mat4 viewProj_{1.f}, shadowMatrix_{1.f};
    const SceneLook* look_ = nullptr;
    Vec3 cameraPos_{0.f}, fogColor_{1.f}, skyTop_{1.f};
    double time_ = 0;
    uint64_t frame_ = 0;
    std::vector<std::pair<Program*, uint64_t>> stamped_;
    std::vector<float> particleData_;
};

}  // namespace bw::gl
