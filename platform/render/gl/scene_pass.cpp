#include "platform/render/gl/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/frustum.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/mesh.h"

namespace bw::gl {

namespace {

constexpr int kInstanceStride = sizeof(float) * 20;

bool sameBatch(const MeshDraw& a, const MeshDraw& b) {
    return a.bones < 0 && b.bones < 0 && a.mesh->get() == b.mesh->get() && a.variant == b.variant &&
           (a.mainTex ? a.mainTex->get() : nullptr) == (b.mainTex ? b.mainTex->get() : nullptr) &&
           (a.emission ? a.emission->get() : nullptr) == (b.emission ? b.emission->get() : nullptr) &&
           a.castShadows == b.castShadows && a.receiveShadows == b.receiveShadows && a.far == b.far &&
           a.transparent == b.transparent;
}

auto batchKey(const MeshDraw& d) {
    return std::make_tuple(d.transparent, d.bones >= 0, d.variant, static_cast<const void*>(d.mesh->get()),
                           static_cast<const void*>(d.mainTex ? d.mainTex->get() : nullptr),
                           static_cast<const void*>(d.emission ? d.emission->get() : nullptr), d.castShadows,
                           d.receiveShadows, d.far);
}

}  // namespace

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

ScenePass::ScenePass(ShaderLibrary& shaders, GpuCache& cache) : shaders_(shaders), cache_(cache) {
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(kAttribModel0);
    glVertexAttribPointer(kAttribModel0, 4, GL_FLOAT, GL_FALSE, kParticleFloats * 4, nullptr);
    glVertexAttribDivisor(kAttribModel0, 1);
    glEnableVertexAttribArray(kAttribInstColor);
    glVertexAttribPointer(kAttribInstColor, 4, GL_FLOAT, GL_FALSE, kParticleFloats * 4,
                          reinterpret_cast<const void*>(16));
    glVertexAttribDivisor(kAttribInstColor, 1);
    glBindVertexArray(0);
}

ScenePass::~ScenePass() {
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleVbo_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    for (const auto& [mesh, s] : shadowShapes_)
        if (s.indices) glDeleteBuffers(1, &s.indices);
}

void ScenePass::appendGroups(const DrawList& list, std::vector<size_t>& order, bool shadowPass) {
    const auto& m = list.meshes;
    if (shadowPass) {
        // Only the shape matters in the shadow map: batch by mesh alone.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto ka = std::make_tuple(m[a].bones >= 0, static_cast<const void*>(m[a].mesh->get()));
            const auto kb = std::make_tuple(m[b].bones >= 0, static_cast<const void*>(m[b].mesh->get()));
            if (ka != kb) return ka < kb;
            return a < b;
        });
    } else {
        // Opaque draws nearest first inside a batch (the depth test then
        // skips hidden fragments before shading them); blended ones farthest first.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto ka = batchKey(m[a]), kb = batchKey(m[b]);
            if (ka != kb) return ka < kb;
            return m[a].transparent ? m[a].distance > m[b].distance : m[a].distance < m[b].distance;
        });
    }
    for (size_t i = 0; i < order.size();) {
        const MeshDraw& lead = m[order[i]];
        size_t j = i + 1;
        if (shadowPass)
            while (j < order.size() && lead.bones < 0 && m[order[j]].bones < 0 &&
                   m[order[j]].mesh->get() == lead.mesh->get())
                ++j;
        else
            while (j < order.size() && sameBatch(lead, m[order[j]])) ++j;
        Group g{order[i], j - i, instances_.size(), lead.distance};
        for (size_t k = i; k < j; ++k) {
            const MeshDraw& d = m[order[k]];
            Instance inst;
            std::memcpy(inst.model, glm::value_ptr(d.model), sizeof inst.model);
            for (int c = 0; c < 4; ++c) inst.color[c] = d.color[c];
            instances_.push_back(inst);
        }
        (shadowPass ? shadow_ : lead.transparent ? transparent_ : opaque_).push_back(g);
        i = j;
    }
}

void ScenePass::buildGroups(const DrawList& list, const Mat4* lightViewProj) {
    opaque_.clear();
    transparent_.clear();
    shadow_.clear();
    instances_.clear();
    const Frustum view = Frustum::of(viewProj_);
    order_.clear();
    for (size_t i = 0; i < list.meshes.size(); ++i)
        if (view.touches(list.meshes[i].centre, list.meshes[i].radius)) order_.push_back(i);
    appendGroups(list, order_, false);
    if (lightViewProj) {
        const Frustum light = Frustum::of(*lightViewProj);
        order_.clear();
        for (size_t i = 0; i < list.meshes.size(); ++i) {
            const MeshDraw& d = list.meshes[i];
            if (d.castShadows && !d.transparent && light.touches(d.centre, d.radius)) order_.push_back(i);
        }
        appendGroups(list, order_, true);
    }
    // Whole batches go nearest first too; blended ones by their own distance, farthest first.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Group& a, const Group& b) { return a.nearest > b.nearest; });
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = instances_.size() * sizeof(Instance);
    // A fresh store each frame lets the driver keep drawing from last frame's.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(bytes, 64)), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
}

void ScenePass::bindInstances(size_t base) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t offset = base * sizeof(Instance);
    for (unsigned i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(kAttribModel0 + i);
        glVertexAttribPointer(kAttribModel0 + i, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(offset + i * 16));
        glVertexAttribDivisor(kAttribModel0 + i, 1);
    }
    glEnableVertexAttribArray(kAttribInstColor);
    glVertexAttribPointer(kAttribInstColor, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(offset + 64));
    glVertexAttribDivisor(kAttribInstColor, 1);
}

bool ScenePass::firstUseThisFrame(Program& p) {
    for (auto& [prog, stamp] : stamped_)
        if (prog == &p) {
            if (stamp == frame_) return false;
            stamp = frame_;
            return true;
        }
    stamped_.emplace_back(&p, frame_);
    return true;
}

void ScenePass::setFrameUniforms(Program& p, uint32_t variant) {
    if (!firstUseThisFrame(p)) return;
    const SceneLook& l = *look_;
    p.set("uViewProj", viewProj_);
    if (variant & kVariantShadows) {
        p.set("uShadowMatrix", shadowMatrix_);
        p.set("uShadowMap", 2);
    }
    p.set("uMainTex", 0);
    p.set("uEmissionMap", 1);
    p.set("uSunDir", glm::normalize(l.sunDirection));
    p.set("uSunColor", l.sunColor);
    p.set("uSkyAmbient", l.skyAmbient);
    p.set("uGroundAmbient", l.groundAmbient);
    p.set("uEmissionGain", l.emissionGain);
    p.set("uShadowFloor", l.shadowFloor);
    p.set("uCameraPos", cameraPos_);
    p.set("uFogColor", fogColor_);
    p.set("uFog", Vec2(l.fogStart, 1.f / std::max(l.fogEnd - l.fogStart, 1e-3f)));
    const float drift = float(std::fmod(time_, 1000.0));
    p.set("uUvTransform",
          glm::vec4(l.waterTile, l.waterTile, l.waterScroll.x * drift, l.waterScroll.y * drift));
}

void ScenePass::drawGroup(const DrawList& list, const Group& g, uint32_t extraVariant, RenderStats& stats) {
    const MeshDraw& d = list.meshes[g.lead];
    const GpuMesh* gpu = d.far ? cache_.proxy(*d.mesh) : nullptr;
    if (!gpu) gpu = cache_.mesh(*d.mesh);
    if (!gpu) return;
    uint32_t variant = d.variant | (d.receiveShadows ? extraVariant : 0u);
    // A skinned variant needs the buffer to carry its bone weights.
    if ((variant & kVariantSkinned) && !gpu->skinned) variant &= ~kVariantSkinned;
    Program* p = shaders_.mesh(variant);
    if (!p) return;
    p->use();
    setFrameUniforms(*p, variant);
    if (variant & kVariantSkinned)
        p->set("uBones", &list.bones[size_t(d.bones)], int((*d.mesh)->bones().size()));
    p->set("uLit", (variant & kVariantLit) ? 1.f : 0.f);
    p->set("uWater", (variant & kVariantWater) ? 1.f : 0.f);
    const bool emissionIsMain = (variant & kVariantEmission) && (variant & kVariantEmissionIsMain);
    p->set("uEmissionFromMain", emissionIsMain ? look_->emissionGain : 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.mainTex ? cache_.texture(*d.mainTex) : cache_.white());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.emission ? cache_.texture(*d.emission) : cache_.white());
    glBindVertexArray(gpu->vao);
    bindInstances(g.instanceBase);
    glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(g.count));
    ++stats.drawCalls;
    ++stats.batches;
    stats.instances += int(g.count);
    stats.triangles += int64_t(gpu->indexCount / 3) * int64_t(g.count);
}

void ScenePass::dropDeadShadowShapes() {
    std::erase_if(shadowShapes_, [](const auto& entry) {
        const ShadowShape& s = entry.second;
        if (!s.mesh.expired()) return false;
        if (s.indices) glDeleteBuffers(1, &s.indices);
        return true;
    });
}

const ScenePass::ShadowShape* ScenePass::shadowShape(const std::shared_ptr<Mesh>& mesh, const MeshDraw& d,
                                                     float texel) {
    // A cell of one map texel on the mesh as drawn (its largest scale).
    const float extent = glm::length(mesh->bounds().size()) * 0.5f;
    const float scale = d.bones < 0 && extent > 0 ? d.radius / extent : 1.f;
    const float cell = texel / std::max(scale, 1e-3f);
    // Keyed by address: the dead meshes went at the start of the pass, so an
    // entry found is this live mesh's.
    auto [at, added] = shadowShapes_.try_emplace(mesh.get());
    ShadowShape& s = at->second;
    if (!added && s.version == mesh->version() && std::abs(s.cell - cell) <= 1e-3f * cell)
        return s.indices ? &s : nullptr;
    if (s.indices) glDeleteBuffers(1, &s.indices);
    s = ShadowShape{};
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

void ScenePass::ensureShadowMap(int size) {
    if (shadowTex_ && shadowSize_ == size) return;
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

Mat4 ScenePass::lightMatrix(const DrawList& list, const SceneLook& look) const {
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

void ScenePass::drawShadowMap(const DrawList& list, const Mat4& lightViewProj, const SceneLook& look,
                              RenderStats& stats) {
    ensureShadowMap(look.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // Without the depth test GL writes no depth at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // A one-texel border stays clear, so lookups clamped to the edge from
    // outside the map find nothing in front of them.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
    // Faces turned away from the sun lie behind the sun-facing ones of the
    // same closed mesh, so only those facing it are drawn: half the triangles
    // set up and rasterised for the same map. The light's view does not flip
    // z as the camera's does, so outward faces wind counter-clockwise there.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 3.f);
    const float texel = 2.f * look.shadowReach / float(std::max(shadowSize_, 1));
    dropDeadShadowShapes();
    for (const Group& g : shadow_) {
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
        const ShadowShape* shape = gpu == cache_.mesh(*d.mesh) ? shadowShape(*d.mesh, d, texel) : nullptr;
        glBindVertexArray(gpu->vao);
        bindInstances(g.instanceBase);
        if (shape) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape->indices);
        glDrawElementsInstanced(GL_TRIANGLES, shape ? shape->indexCount : gpu->indexCount, GL_UNSIGNED_INT,
                                nullptr, GLsizei(g.count));
        if (shape) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indices);
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

void ScenePass::draw(const DrawList& list, const SceneLook& look, unsigned target, glm::ivec2 viewport,
                     double time, FontAtlas& font, const std::function<unsigned()>& fontTexture, UiBatch& ui,
                     RenderStats& stats) {
    ++frame_;
    target_ = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    look_ = &look;
    time_ = time;
    const float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.f;
    viewProj_ = list.camera.projection(aspect) * list.camera.view();
    cameraPos_ = list.camera.position();
    skyTop_ = Vec3(list.camera.background);
    fogColor_ = glm::mix(skyTop_, Vec3(1.f), look.horizonWhiteness);

    const bool shadows = look.shadows && look.shadowMapSize > 0 && !list.meshes.empty();
    const Mat4 light = shadows ? lightMatrix(list, look) : Mat4(1.f);
    buildGroups(list, shadows ? &light : nullptr);
    uint32_t extra = 0;
    if (shadows) {
        drawShadowMap(list, light, look, stats);
        // Clip space → texture space, so the fragment compares against [0, 1] depth.
        const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
        shadowMatrix_ = bias * light;
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        extra = kVariantShadows;
    }

    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(fogColor_.r, fogColor_.g, fogColor_.b, 1.f);
    glClearDepthf(1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The view flips z to reach GL's frame, so outward faces wind clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    for (const Group& g : opaque_) drawGroup(list, g, extra, stats);
    drawSky(skyBottom(list, aspect), stats);
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Group& g : transparent_) drawGroup(list, g, extra, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    drawParticles(list, stats);
    drawLabels(list, font, fontTexture, ui, stats);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace bw::gl
