// The scene pass's light-weight layers: the sky above the horizon, the
// particles and the world labels (drawn after the opaque batches).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/scene_pass.h"
#include "platform/render/gl/shader_library.h"
#include "platform/render/gl/ui_batch.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"

namespace bw::gl {

namespace {

// World labels: a font size of 100 is one scene unit per em.
constexpr float kLabelUnitsPerFontSize = 0.01f;

}  // namespace

// The result is a height in normalised device coordinates, handed to drawSky as `bottom`: -1
// covers the whole view with sky, 1 draws none.
float ScenePass::skyBottom(const DrawList& list, float aspect) const {
    // Below the horizon the gradient is the horizon colour, which the clear
    // already wrote: the sky is drawn only from the horizon up. Three points
    // on the horizon across the view give its lowest row on screen.
    const Vec3 eye = list.camera.position();
    const Vec3 fwd = list.camera.forward();
    Vec3 flat(fwd.x, 0.f, fwd.z);
    // A vertical view has no heading to normalise, so the answer is all sky or none.
    if (glm::length(flat) < 1e-4f) return fwd.y > 0 ? -1.f : 1.f;  // straight up or down
    flat = glm::normalize(flat);
    const Vec3 side = glm::normalize(glm::cross(kUp, flat));
    // Half the view's width at distance 1: a 90 degree field of view at aspect 1.5 gives 1.5.
    const float reach = std::tan(glm::radians(list.camera.fieldOfView) * 0.5f) * aspect;
    float lowest = 1.f;
    bool seen = false;
    for (float k : {-1.f, 0.f, 1.f}) {
        // The points stay at eye height, so they lie on the horizon at whatever distance; half the
        // far clip is merely a convenient one.
        const Vec3 p = eye + (flat + side * (k * reach)) * (list.camera.farClip * 0.5f);
        const glm::vec4 clip = viewProj_ * glm::vec4(p, 1.f);
        // A point beside or behind the eye has no usable projection: dividing by a w near zero
        // blows up, and a negative w flips the sign.
        if (clip.w <= 1e-4f) continue;
        // A rolled camera tilts the horizon, so the lowest of the points counts, not the middle
        // one.
        lowest = std::min(lowest, clip.y / clip.w);
        seen = true;
    }
    if (!seen) return fwd.y > 0 ? -1.f : 1.f;
    // The margin starts the sky slightly below the horizon: a horizon at mid-screen (0) gives
    // -0.06, which is 3% of the screen height.
    return std::clamp(lowest - 0.06f, -1.f, 1.f);
}

void ScenePass::drawSky(float bottom, RenderStats& stats) {
    if (bottom >= 1.f) return;
    Program* p = shaders_.sky();
    if (!p) return;
    p->use();
    p->set("uInverseViewProj", glm::inverse(viewProj_));
    p->set("uSkyBottom", bottom);
    p->set("uSkyTop", skyTop_);
    p->set("uSkyHorizon", fogColor_);
    // GL_LEQUAL also passes fragments whose depth equals the stored one, which GL_LESS would
    // reject; with depth writes off the sky leaves the depth buffer unchanged.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // No vertex buffer feeds these four vertices, yet a core profile still needs a vertex array
    // bound to draw.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    // The mask must come back on: glClear obeys it too, so a depth clear would otherwise do
    // nothing.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Alpha-blended groups are drawn first, additive ones after. Each group gathers its systems'
// particles into particleData_ and draws them as instances of one four-vertex strip, without
// sorting by distance.
void ScenePass::drawParticles(const DrawList& list, RenderStats& stats) {
    if (list.particles.empty()) return;
    const Mat4& w = list.camera.world;
    // The first two columns of the camera's world matrix are its right and up axes; normalising
    // drops any scale the camera node carries.
    const Vec3 right = glm::normalize(Vec3(w[0])), up = glm::normalize(Vec3(w[1]));
    std::vector<Particle> live;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    // One draw per blend mode and texture: systems sharing both go together.
    for (int additive = 0; additive < 2; ++additive) {
        for (size_t first = 0; first < list.particles.size(); ++first) {
            const ParticleDraw& lead = list.particles[first];
            if (lead.additive != bool(additive)) continue;
            const Texture* tex = lead.texture ? lead.texture->get() : nullptr;
            // Skip systems already drawn with an earlier one.
            bool done = false;
            for (size_t k = 0; k < first && !done; ++k) {
                const ParticleDraw& o = list.particles[k];
                done = o.additive == lead.additive && (o.texture ? o.texture->get() : nullptr) == tex;
            }
            if (done) continue;
            particleData_.clear();
            // Starting at `first` misses nothing, since an earlier system with the same key would
            // have set `done`.
            for (size_t k = first; k < list.particles.size(); ++k) {
                const ParticleDraw& pd = list.particles[k];
                if (pd.additive != lead.additive || (pd.texture ? pd.texture->get() : nullptr) != tex)
                    continue;
                pd.system->getParticles(live);
                for (const Particle& pt : live) {
                    const Vec3 c = Vec3(pd.toWorld * glm::vec4(pt.position, 1.f));
                    const Color col = pt.color * pd.tint;
                    const float row[kParticleFloats] = {c.x, c.y, c.z, pt.size, col.r, col.g, col.b, col.a};
                    particleData_.insert(particleData_.end(), row, row + kParticleFloats);
                }
            }
            const auto count = GLsizei(particleData_.size() / kParticleFloats);
            if (!count) continue;
            Program* p = shaders_.particles(tex != nullptr);
            if (!p) continue;
            p->use();
            p->set("uViewProj", viewProj_);
            p->set("uRight", right);
            p->set("uUp", up);
            p->set("uMainTex", 0);
            glActiveTexture(GL_TEXTURE0);
            // Unit 0 is made active beforehand because cache_.texture may upload, which binds on
            // the active unit.
            glBindTexture(GL_TEXTURE_2D, tex ? cache_.texture(*lead.texture) : cache_.white());
            // For colour 0.8 at alpha 0.5 over 0.3, additive gives 0.4 + 0.3 = 0.7 and alpha
            // blending 0.4 + 0.15 = 0.55. The additive mode leaves the target's alpha as it was.
            if (additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
            // The buffer is respecified for every group, so a draw already queued keeps the data
            // it was issued with.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData_.size() * 4), particleData_.data(),
                         GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
            ++stats.drawCalls;
            stats.particles += int(count);
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void ScenePass::drawLabels(const DrawList& list, FontAtlas& font,
                           const std::function<unsigned()>& fontTexture, UiBatch& ui, RenderStats& stats) {
    if (list.labels.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // With culling off a label's quads are drawn from both sides, whichever way its world matrix
    // turns them.
    glDisable(GL_CULL_FACE);
    ui.begin(shaders_, viewProj_, fontTexture, 0.22f, stats);
    ui.sprite(cache_.white());
    std::vector<PlacedGlyph> glyphs;
    for (const LabelDraw& l : list.labels) {
        const Text& t = *l.text;
        // Empty or fully transparent text is skipped before the cost of layout.
        if (t.text.empty() || t.color.a <= 0) continue;
        glyphs.clear();
        // Glyphs are laid out around the label's own origin, in scene units (size 50 gives 0.5 per
        // em); l.world then places them.
        layoutText(font, t.text, float(t.fontSize) * kLabelUnitsPerFontSize, Vec2(0.f), Vec2(0.f),
                   t.alignment, glyphs);
        ui.addText(glyphs, t.color, &l.world);
        stats.glyphs += int(glyphs.size());
    }
    // Flushing comes before the state is restored, so glyphs still batched are drawn with blending
    // on and depth writes off.
    ui.flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace bw::gl
