#include "platform/render/gl/shadow_pass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/scene_pass.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/mesh.h"

namespace bw::gl {

std::vector<uint32_t> foldedIndices(const Mesh& mesh, float cell) {
    const auto& pos = mesh.positions();
    const auto& skin = mesh.skin();
    const bool skinned = skin.size() == pos.size();
    std::unordered_map<std::string, uint32_t> first;
    std::vector<uint32_t> rep(pos.size());
    std::string key;
    for (size_t v = 0; v < pos.size(); ++v) {
        const glm::ivec3 c(glm::floor(pos[v] / cell));
        key.assign(reinterpret_cast<const char*>(&c), sizeof c);
        if (skinned) {
            key.append(reinterpret_cast<const char*>(skin[v].bones.data()), sizeof skin[v].bones);
            key.append(reinterpret_cast<const char*>(&skin[v].weights), sizeof skin[v].weights);
        }
        rep[v] = first.emplace(key, uint32_t(v)).first->second;
    }
    std::vector<uint32_t> out;
    const auto& idx = mesh.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = rep[idx[t]], b = rep[idx[t + 1]], c = rep[idx[t + 2]];
        if (a == b || b == c || a == c) continue;
        out.insert(out.end(), {a, b, c});
    }
    return out;
}

ShadowPass::ShadowPass(ShaderLibrary& shaders, GpuCache& cache) : shaders_(shaders), cache_(cache) {}

ShadowPass::~ShadowPass() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    for (const auto& [mesh, s] : shapes_)
        if (s.indices) glDeleteBuffers(1, &s.indices);
}

void ShadowPass::dropDeadShapes() {
    std::erase_if(shapes_, [](const auto& entry) {
        const Shape& s = entry.second;
        if (!s.mesh.expired()) return false;
        if (s.indices) glDeleteBuffers(1, &s.indices);
        return true;
    });
}

const ShadowPass::Shape* ShadowPass::shape(const std::shared_ptr<Mesh>& mesh, const MeshDraw& d,
                                           float texel) {
    // A cell of one map texel on the mesh as drawn (its largest scale).
    const float extent = glm::length(mesh->bounds().size()) * 0.5f;
    const float scale = d.bones < 0 && extent > 0 ? d.radius / extent : 1.f;
    const float cell = texel / std::max(scale, 1e-3f);
    // Keyed by address: the dead meshes went at the start of the pass, so an
    // entry found is this live mesh's.
    auto [at, added] = shapes_.try_emplace(mesh.get());
    Shape& s = at->second;
    if (!added && s.version == mesh->version() && std::abs(s.cell - cell) <= 1e-3f * cell)
        return s.indices ? &s : nullptr;
    if (s.indices) glDeleteBuffers(1, &s.indices);
    s = Shape{};
    s.mesh = mesh;
    s.version = mesh->version();
    s.cell = cell;
    const std::vector<uint32_t> folded = foldedIndices(*mesh, cell);
    // Worth a buffer of its own only when it saves a good share of the triangles.
    if (!folded.empty() && folded.size() * 5 < mesh->indices().size() * 4) {
        glGenBuffers(1, &s.indices);
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(folded.size() * sizeof(uint32_t)), folded.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        s.indexCount = int(folded.size());
    }
    return s.indices ? &s : nullptr;
}

void ShadowPass::ensureMap(int size, unsigned target) {
    if (tex_ && size_ == size) return;
    if (!tex_) {
        glGenTextures(1, &tex_);
        glGenFramebuffers(1, &fbo_);
    }
    size_ = size;
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

Mat4 ShadowPass::lightMatrix(const DrawList& list, const SceneLook& look) {
    // The map covers a square around the point the camera looks at on the
    // ground (or a little ahead of it when it looks up), where the runners are.
    const Vec3 eye = list.camera.position();
    const Vec3 fwd = list.camera.forward();
    Vec3 focus = eye + fwd * 14.f;
    if (fwd.y < -0.15f) {
        const float t = std::min(eye.y / -fwd.y, 40.f);
        if (t > 0) focus = eye + fwd * t;
    }
    focus += Vec3(fwd.x, 0.f, fwd.z) * (look.shadowReach * 0.3f);
    const Vec3 sun = glm::normalize(look.sunDirection);
    const Vec3 up = std::abs(sun.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(Vec3(0.f), -sun, up);
    // Snapping the centre to whole texels keeps shadow edges still while the camera glides.
    const float texel = 2.f * look.shadowReach / float(std::max(look.shadowMapSize, 1));
    glm::vec4 c = view * glm::vec4(focus, 1.f);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float r = look.shadowReach, depth = 80.f;
    const Mat4 proj = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -c.z - depth, -c.z + depth);
    return proj * view;
}

void ShadowPass::draw(const DrawList& list, const std::vector<DrawGroup>& casters, const Mat4& lightViewProj,
                      const SceneLook& look, unsigned target,
                      const std::function<void(size_t)>& bindInstances, RenderStats& stats) {
    ensureMap(look.shadowMapSize, target);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    // Without the depth test GL writes no depth at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // A one-texel border stays clear, so lookups clamped to the edge from
    // outside the map find nothing in front of them.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, size_ - 2, size_ - 2);
    // Faces turned away from the sun lie behind the sun-facing ones of the
    // same closed mesh, so only those facing it are drawn: half the triangles
    // set up and rasterised for the same map. The light's view does not flip
    // z as the camera's does, so outward faces wind counter-clockwise there.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 3.f);
    const float texel = 2.f * look.shadowReach / float(std::max(size_, 1));
    dropDeadShapes();
    for (const DrawGroup& g : casters) {
        const MeshDraw& d = list.meshes[g.lead];
        // The shadow of a rounded brick is the shadow of a box.
        const GpuMesh* gpu = d.bones < 0 ? cache_.proxy(*d.mesh) : nullptr;
        if (!gpu) gpu = cache_.mesh(*d.mesh);
        if (!gpu) continue;
        const bool skinned = d.bones >= 0 && gpu->skinned;
        Program* p = shaders_.depth(skinned);
        if (!p) continue;
        p->use();
        p->set("uViewProj", lightViewProj);
        if (skinned) p->set("uBones", &list.bones[size_t(d.bones)], int((*d.mesh)->bones().size()));
        // Before the caster's vertex array is bound: a new shape's upload binds its own.
        const Shape* folded = gpu == cache_.mesh(*d.mesh) ? shape(*d.mesh, d, texel) : nullptr;
        glBindVertexArray(gpu->vao);
        bindInstances(g.instanceBase);
        if (folded) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, folded->indices);
        glDrawElementsInstanced(GL_TRIANGLES, folded ? folded->indexCount : gpu->indexCount, GL_UNSIGNED_INT,
                                nullptr, GLsizei(g.count));
        if (folded) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indices);
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace bw::gl
