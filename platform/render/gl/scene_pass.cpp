/*
 * Turns a list of mesh draws into instanced GL draws and runs the stages of a frame in order.
 * draw() stores camera, look and time in members, then buildGroups() culls the meshes, sorts them
 * so that equal ones sit together, and packs their matrices and colours into one vertex buffer.
 * Shadow groups and view groups share that buffer and find their part of it by a base index. The
 * shadow map comes first, then opaque meshes, sky, blended meshes, particles and labels. A program
 * gets its per-frame uniforms on its first use in a frame, which a frame counter detects.
 */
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

// Twenty floats, 80 bytes: a 4 × 4 matrix and an RGBA colour. It must equal sizeof(Instance),
// because bindInstances() steps by this value but computes its start from the struct's size.
constexpr int kInstanceStride = sizeof(float) * 20;

// Matrix and colour are not compared, since each instance carries its own. A skinned draw never
// joins a batch: its bone matrices are a uniform, shared by the whole draw call.
bool sameBatch(const MeshDraw& a, const MeshDraw& b) {
    return a.bones < 0 && b.bones < 0 && a.mesh->get() == b.mesh->get() && a.variant == b.variant &&
           (a.mainTex ? a.mainTex->get() : nullptr) == (b.mainTex ? b.mainTex->get() : nullptr) &&
           (a.emission ? a.emission->get() : nullptr) == (b.emission ? b.emission->get() : nullptr) &&
           a.castShadows == b.castShadows && a.receiveShadows == b.receiveShadows && a.far == b.far &&
           a.transparent == b.transparent;
}

// Covers each field sameBatch() compares, so draws that can merge are adjacent after sorting. A
// field added to one function must be added to the other, or batches split or mix unlike draws.
auto batchKey(const MeshDraw& d) {
    return std::make_tuple(d.transparent, d.bones >= 0, d.variant, static_cast<const void*>(d.mesh->get()),
                           static_cast<const void*>(d.mainTex ? d.mainTex->get() : nullptr),
                           static_cast<const void*>(d.emission ? d.emission->get() : nullptr), d.castShadows,
                           d.receiveShadows, d.far);
}

}  // namespace

ScenePass::ScenePass(ShaderLibrary& shaders, GpuCache& cache)
    : shaders_(shaders), cache_(cache), shadows_(shaders, cache) {
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // glVertexAttribPointer records the buffer bound at the time of the call, so the corner
    // attribute keeps particleQuad_ after particleVbo_ is bound below.
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(kAttribModel0);
    glVertexAttribPointer(kAttribModel0, 4, GL_FLOAT, GL_FALSE, kParticleFloats * 4, nullptr);
    // Divisor 1 advances the attribute once per particle, while the corners, left at divisor 0,
    // advance per vertex. A particle takes 8 floats, 32 bytes, with its second vec4 at byte 16.
    glVertexAttribDivisor(kAttribModel0, 1);
    glEnableVertexAttribArray(kAttribInstColor);
    glVertexAttribPointer(kAttribInstColor, 4, GL_FLOAT, GL_FALSE, kParticleFloats * 4,
                          reinterpret_cast<const void*>(16));
    glVertexAttribDivisor(kAttribInstColor, 1);
    glBindVertexArray(0);
}

// The deletes are GL calls, so the context that made these objects must still be current here.
ScenePass::~ScenePass() {
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleVbo_);
}

// Sorts `order`, cuts it into runs that can share a draw call, and appends each run's instances in
// one piece. Meshes A A B B B give a group of 2 at base 0 and one of 3 at base 2. A later shadow
// call goes on at base 5, because instances_ is not cleared between the two.
void ScenePass::appendGroups(const DrawList& list, std::vector<size_t>& order, bool shadowPass) {
    const auto& m = list.meshes;
    if (shadowPass) {
        // Only the shape matters in the shadow map: batch by mesh alone.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto ka = std::make_tuple(m[a].bones >= 0, static_cast<const void*>(m[a].mesh->get()));
            const auto kb = std::make_tuple(m[b].bones >= 0, static_cast<const void*>(m[b].mesh->get()));
            // Equal meshes fall back to their list index, which makes the order the same for the
            // same input.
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
        // The base is read before the run's instances are pushed, so it names the first of them.
        // After the view sort the lead is the nearest draw of an opaque run but the farthest of a
        // blended one, and its distance stands for the whole group.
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

// Needs viewProj_ to be set for this frame. A null `lightViewProj` means no shadows and leaves
// shadow_ empty.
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
        // Casters are picked from the whole list, not from the visible meshes, since a mesh
        // outside the view can still throw a shadow into it.
        for (size_t i = 0; i < list.meshes.size(); ++i) {
            const MeshDraw& d = list.meshes[i];
            if (d.castShadows && !d.transparent && light.touches(d.centre, d.radius)) order_.push_back(i);
        }
        appendGroups(list, order_, true);
    }
    // Whole batches go nearest first too; blended ones by their own distance, farthest first.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
    // Reordering groups leaves instances_ as it is: each group carries its own base.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Group& a, const Group& b) { return a.nearest > b.nearest; });
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = instances_.size() * sizeof(Instance);
    // A fresh store each frame lets the driver keep drawing from last frame's.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(bytes, 64)), nullptr, GL_STREAM_DRAW);
    // With nothing to draw the store above still gets 64 bytes, so it is never zero-sized, and the
    // upload is skipped.
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
}

// Points the bound vertex array at the instances from `base` on. OpenGL ES 3.0 has no
// base-instance draw, so the offset goes into the pointers instead: base 3 starts at byte 240,
// with matrix columns at 240, 256, 272 and 288 and the colour at 304. The caller binds the vertex
// array first, because it is what stores these settings.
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

// True once per program and frame. Programs are known by address, so they must stay in place
// between frames; a stamp from an earlier frame is renewed rather than added again.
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
    // Uniform values stay with a program until changed, so later groups of the frame can skip all
    // this. The program must already be current, as glUniform calls act on the current one.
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
    // The second value is the inverse of the fog's length: 45 to 230 gives 1 / 185, about 0.0054.
    // The 1e-3 floor keeps it finite and positive when the end is not beyond the start.
    p.set("uFog", Vec2(l.fogStart, 1.f / std::max(l.fogEnd - l.fogStart, 1e-3f)));
    // Wrapping at 1000 seconds keeps the float precise in long sessions. The default scroll has
    // then moved exactly 6 and 12 repeats, so a repeating texture shows no jump; speeds that are
    // not multiples of 0.001 would show one.
    const float drift = float(std::fmod(time_, 1000.0));
    p.set("uUvTransform",
          glm::vec4(l.waterTile, l.waterTile, l.waterScroll.x * drift, l.waterScroll.y * drift));
}

void ScenePass::drawGroup(const DrawList& list, const Group& g, uint32_t extraVariant, RenderStats& stats) {
    const MeshDraw& d = list.meshes[g.lead];
    // A far draw prefers the proxy and falls back to the full mesh when there is none; with
    // neither, the group is skipped and not counted.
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
    // Must follow the binding of the mesh's vertex array, which records the instance pointers.
    bindInstances(g.instanceBase);
    glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(g.count));
    ++stats.drawCalls;
    ++stats.batches;
    stats.instances += int(g.count);
    stats.triangles += int64_t(gpu->indexCount / 3) * int64_t(g.count);
}

void ScenePass::draw(const DrawList& list, const SceneLook& look, unsigned target, glm::ivec2 viewport,
                     double time, FontAtlas& font, const std::function<unsigned()>& fontTexture, UiBatch& ui,
                     RenderStats& stats) {
    // Advanced before anything is drawn, so stamps of the last frame no longer match and each
    // program gets fresh uniforms.
    ++frame_;
    target_ = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    // Only borrowed: drawGroup() and setFrameUniforms() read it during this call.
    look_ = &look;
    time_ = time;
    // A viewport of zero height gets aspect 1 instead of a division by zero.
    const float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.f;
    viewProj_ = list.camera.projection(aspect) * list.camera.view();
    cameraPos_ = list.camera.position();
    skyTop_ = Vec3(list.camera.background);
    fogColor_ = glm::mix(skyTop_, Vec3(1.f), look.horizonWhiteness);

    const bool shadows = look.shadows && look.shadowMapSize > 0 && !list.meshes.empty();
    const Mat4 light = shadows ? ShadowPass::lightMatrix(list, look) : Mat4(1.f);
    buildGroups(list, shadows ? &light : nullptr);
    uint32_t extra = 0;
    if (shadows) {
        shadows_.draw(
            list, shadow_, light, look, target_, [this](size_t base) { bindInstances(base); }, stats);
        // Clip space → texture space, so the fragment compares against [0, 1] depth.
        const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
        shadowMatrix_ = bias * light;
        // Unit 2 is reserved for the shadow map. drawGroup() binds only units 0 and 1, so one
        // binding lasts for all groups.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadows_.texture());
        extra = kVariantShadows;
    }

    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(fogColor_.r, fogColor_.g, fogColor_.b, 1.f);
    glClearDepthf(1.f);
    // glClear obeys the depth mask, so depth writes must be on before it or the old depths would
    // stay.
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
    // The sky goes in before the blended meshes, which mix with the colour already there.
    drawSky(skyBottom(list, aspect), stats);
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5
        // over 1 gives 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended meshes are still tested against opaque depth but write none, so they cannot hide
        // one another.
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
