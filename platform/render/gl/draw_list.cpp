#include "platform/render/gl/draw_list.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/render/gl/pose_smoother.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace bw::gl {

void DrawList::clear() {
    hasCamera = false;
    camera = defaultCameraView();
    meshes.clear();
    bones.clear();
    particles.clear();
    labels.clear();
}

namespace {

const std::shared_ptr<Texture>* slot(const Material& m, std::string_view name) {
    auto it = m.textures().find(name);
    return it == m.textures().end() || !it->second ? nullptr : &it->second;
}

uint32_t variantOf(const Material& m, const std::shared_ptr<Texture>* main,
                   const std::shared_ptr<Texture>* emission) {
    uint32_t v = 0;
    const std::string& shader = m.shader();
    if (shader != "unlit") v |= kVariantLit;
    if (shader == "water") v |= kVariantWater;
    if (main) v |= kVariantMainTex;
    if (emission) v |= kVariantEmission;
    if (main && emission && main->get() == emission->get()) v |= kVariantEmissionIsMain;
    return v;
}

struct Collector {
    World& world;
    PoseSmoother& smoother;
    float alpha;
    int maxBones;
    DrawList& out;
    Node* cameraNode = nullptr;  // first node named "Camera", used when no Camera component exists
    Mat4 cameraNodeMatrix{1.f};
    // Corrections of the bodies visited, so bones (reached by reference) are
    // drawn with their runner's smoothing.
    std::vector<std::pair<const Node*, Mat4>> corrected;

    // The drawn matrix of a node reached by reference: its world matrix under
    // the correction of the nearest smoothed ancestor.
    Mat4 drawnMatrix(const Node& n) const {
        for (const Node* p = &n; p; p = p->parent())
            for (const auto& [node, c] : corrected)
                if (node == p) return c * n.worldMatrix();
        return n.worldMatrix();
    }

    void addMesh(const RenderComponent& r, const std::shared_ptr<Mesh>& mesh, const Mat4& model, int bones) {
        const std::shared_ptr<Material>& mat = r.renderMaterial();
        MeshDraw d;
        d.mesh = &mesh;
        d.model = model;
        d.castShadows = r.castShadows;
        d.bones = bones;
        if (mat) {
            d.mainTex = slot(*mat, kMainTex);
            d.emission = slot(*mat, kEmissionMap);
            d.variant = variantOf(*mat, d.mainTex, d.emission);
            d.color = mat->color();
        } else {
            d.variant = kVariantLit;
        }
        if (bones >= 0) d.variant |= kVariantSkinned;
        d.transparent = d.color.a < 0.999f;
        out.meshes.push_back(d);
    }

    void addSkinned(const SkinnedMeshRenderer& s, const Mat4& correction) {
        const std::shared_ptr<Mesh>& mesh = s.sharedMesh();
        if (!mesh) return;
        const Node* root = s.rootBone.get() ? s.rootBone.get() : &s.node();
        const Mat4 rootWorld = root == &s.node() ? correction * s.node().worldMatrix() : drawnMatrix(*root);
        const auto& skeleton = mesh->bones();
        const bool skin = mesh->isSkinned() && !s.bones.empty() && int(skeleton.size()) <= maxBones;
        if (!skin) {
            addMesh(s, mesh, rootWorld, -1);
            return;
        }
        const int first = int(out.bones.size());
        for (size_t i = 0; i < skeleton.size(); ++i) {
            const Node* b = i < s.bones.size() ? s.bones[i].get() : nullptr;
            // A bone without a node stays at its bind pose, which is the root's pose.
            out.bones.push_back(b ? drawnMatrix(*b) * skeleton[i].inverseBindPose : rootWorld);
        }
        addMesh(s, mesh, Mat4(1.f), first);
    }

    // `parentCorrection` is null where no smoothed body is above: most of a
    // scene, whose nodes are then drawn at their world matrix as it is.
    void visit(Node& node, const Mat4* parentCorrection) {
        if (!node.activeSelf()) return;
        const Mat4* correction = parentCorrection;
        Mat4 own{1.f};  // this node's, when it is a smoothed body
        for (const auto& c : node.components()) {
            const Component& component = *c;
            if (typeid(component) == typeid(Canvas)) return;  // the canvas pass draws it
            const Component::StepMotion motion = c->stepMotion();
            if (motion != Component::StepMotion::None && !correction && !isNested(node)) {
                own = smoother.correction(node, motion == Component::StepMotion::Position, alpha);
                corrected.emplace_back(&node, own);
                correction = &own;
            }
        }
        const Mat4 world = correction ? *correction * node.worldMatrix() : node.worldMatrix();
        for (const auto& c : node.components()) {
            if (c->isRemoved()) continue;
            const Component& component = *c;
            const auto& t = typeid(component);
            if (t == typeid(MeshRenderer)) {
                const auto& r = static_cast<const MeshRenderer&>(*c);
                if (r.mesh && r.mesh->vertexCount() > 0) addMesh(r, r.mesh, world, -1);
            } else if (t == typeid(SkinnedMeshRenderer)) {
                addSkinned(static_cast<const SkinnedMeshRenderer&>(*c), correction ? *correction : Mat4(1.f));
            } else if (t == typeid(ParticleSystem)) {
                const auto& ps = static_cast<const ParticleSystem&>(*c);
                if (ps.particleCount() == 0) continue;
                ParticleDraw p;
                p.system = &ps;
                p.toWorld = ps.simulationSpace == "world" ? Mat4(1.f) : world;
                if (ps.material) {
                    p.tint = ps.material->color();
                    p.texture = slot(*ps.material, kMainTex);
                    p.additive = ps.material->shader() == "additive";
                }
                out.particles.push_back(p);
            } else if (t == typeid(Text)) {
                out.labels.push_back({static_cast<const Text*>(c.get()), world});
            } else if (t == typeid(Camera) && !out.hasCamera) {
                const auto& cam = static_cast<const Camera&>(*c);
                out.hasCamera = true;
                out.camera.world = world;
                out.camera.fieldOfView = cam.fieldOfView;
                out.camera.nearClip = cam.nearClipPlane;
                out.camera.farClip = cam.farClipPlane;
                out.camera.background = cam.backgroundColor;
            }
        }
        if (!cameraNode && node.name() == "Camera") {
            cameraNode = &node;
            cameraNodeMatrix = world;
        }
        for (const auto& child : node.children()) visit(*child, correction);
    }

    // A body below another body moves with it: the outer one's smoothing covers it.
    static bool isNested(const Node& node) {
        for (const Node* p = node.parent(); p; p = p->parent())
            for (const auto& c : p->components())
                if (c->stepMotion() != Component::StepMotion::None) return true;
        return false;
    }
};

}  // namespace

void collectScene(World& world, PoseSmoother& smoother, float alpha, int maxBones, DrawList& out) {
    out.clear();
    Collector c{world, smoother, alpha, maxBones, out, nullptr, Mat4(1.f), {}};
    for (const auto& root : world.roots()) c.visit(*root, nullptr);
    if (!out.hasCamera && c.cameraNode) {
        out.hasCamera = true;
        out.camera.world = c.cameraNodeMatrix;
    }
    const Vec3 eye = out.camera.position();
    for (MeshDraw& d : out.meshes) {
        const Mat4& m = d.bones >= 0 ? out.bones[size_t(d.bones)] : d.model;
        const Bounds& b = (*d.mesh)->bounds();
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        d.centre = Vec3(m * glm::vec4(b.center(), 1.f));
        d.radius = glm::length(b.size()) * 0.5f * scale;
        // A posed skeleton reaches beyond its bind pose: room for arms and legs.
        if (d.bones >= 0) d.radius *= 1.5f;
        d.distance = glm::length(d.centre - eye);
        d.far = d.bones < 0 && d.distance - d.radius > kProxyDistance;
        // Large surfaces (platforms, water, steps) only receive: drawing them
        // into the shadow map would cost as much as the frame's own pixels,
        // and what the eye reads are the shadows of runners and bricks.
        if (d.radius > kMaxCasterRadius) d.castShadows = false;
        // Water lies below everything: nothing it could receive is worth a lookup a pixel.
        if (d.variant & kVariantWater) d.receiveShadows = false;
    }
}

}  // namespace bw::gl
