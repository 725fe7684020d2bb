#pragma once
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace bw {

class Mesh;
class Material;
class Node;
class ParticleSystem;
class Text;
class Texture;
class World;
class PoseSmoother;

namespace gl {

/// One mesh to draw. Pointers point into the components and assets of the
/// open scene and are valid until the frame's removals.
struct MeshDraw {
    const std::shared_ptr<Mesh>* mesh = nullptr;         ///< the drawn mesh
    const std::shared_ptr<Texture>* mainTex = nullptr;   ///< _MainTex, or nullptr
    const std::shared_ptr<Texture>* emission = nullptr;  ///< _EmissionMap, or nullptr
    uint32_t variant = 0;                                ///< MeshVariant bits (without kVariantShadows)
    Mat4 model{1.f};                                     ///< mesh → world, as drawn (smoothed)
    Color color{1.f};                                    ///< the material's colour
    float distance = 0;          ///< from the camera to the mesh's centre, for ordering
    Vec3 centre{0.f};            ///< world bounding sphere's centre
    float radius = 0;            ///< world bounding sphere's radius
    bool castShadows = true;     ///< drawn into the shadow map (small objects only)
    bool receiveShadows = true;  ///< looks the shadow map up
    bool far = false;            ///< beyond kProxyDistance: a box proxy may stand in
    bool transparent = false;    ///< colour alpha below 1: blended, after the opaque pass
    int bones = -1;              ///< skinned: first matrix in DrawList::bones, −1 for rigid
};

/// Beyond this distance (scene units) box-like meshes are drawn as plain
/// boxes: a bevel of a few centimetres is under two pixels away there.
inline constexpr float kProxyDistance = 20.f;

/// Objects larger than this (bounding sphere radius, scene units) cast no shadow.
inline constexpr float kMaxCasterRadius = 3.f;

/// One particle system's live particles, in world space.
struct ParticleDraw {
    const ParticleSystem* system = nullptr;
    Mat4 toWorld{1.f};  ///< particle space → world (identity for world simulation)
    Color tint{1.f};    ///< the material's colour
    const std::shared_ptr<Texture>* texture = nullptr;  ///< the material's _MainTex, or nullptr
    bool additive = false;                              ///< material shader "additive": light adds up
};

/// One world-space label (a Text outside any canvas).
struct LabelDraw {
    const Text* text = nullptr;
    Mat4 world{1.f};  ///< the label's node, as drawn
};

/// Everything the 3D passes draw in one frame, gathered from the node tree.
struct DrawList {
    CameraView camera;             ///< the view
    bool hasCamera = false;        ///< false: the default view was used
    std::vector<MeshDraw> meshes;  ///< rigid and skinned meshes
    std::vector<Mat4> bones;       ///< bone palettes of the skinned draws
    std::vector<ParticleDraw> particles;
    std::vector<LabelDraw> labels;

    void clear();
};

/// Walks the active nodes of `world` outside the canvases and fills `out`:
/// the camera, mesh renderers, skinned mesh renderers, particle systems and
/// labels, with simulated bodies (and everything below them) at their
/// smoothed poses. `maxBones` limits skinning (larger skeletons draw rigid).
void collectScene(World& world, PoseSmoother& smoother, float alpha, int maxBones, DrawList& out);

}  // namespace gl
}  // namespace bw
