/*
 * Builds the runner characters as skinned meshes and sets up the bone nodes that move them. A look
 * is turned into simple shapes, which the add functions place around joints worked out from
 * kHumanoid; an Assembly bakes them into one vertex list with bone weights and finishes it as a
 * single mesh. Mesh and armature meet through the bone numbering of kHumanoid: vertex weights,
 * humanoidBones and buildArmature share its order and rest offsets, so neither side can be
 * renumbered alone. Registration shares one set of meshes across libraries, and portraits are
 * painted from a finished mesh.
 */
#include "runners/characters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/portrait.h"
#include "platform/render/shapes.h"
#include "runners/character_looks.h"
#include "runners/humanoid.h"

namespace bw {

using looks::characterLook;
using looks::Hat;
using looks::Head;
using looks::kInk;
using looks::Look;
using looks::Pattern;
using looks::Torso;

namespace {

// --- the skeleton at rest, in mesh space ---

Vec3 restLocal(int bone) {
    const float* r = kHumanoid[bone].rest;
    return {r[0], r[1], r[2]};
}

// Climbs from the bone to the root, whose parent is negative, adding up the offsets. Plain
// addition is enough because the bones rest unrotated and unscaled, as buildArmature sets them; a
// rest pose with rotations would need full transforms here.
Vec3 jointAt(int bone) {
    Vec3 p(0.f);
    for (int b = bone; b >= 0; b = kHumanoid[b].parent) p += restLocal(b);
    return p;
}

// --- mesh assembly ---

// How a part follows the skeleton: rigidly with `bone`, or, with `blendInto`,
// sharing its vertices within `blend` of the bone's joint (measured along
// `axis`, the way the bone points) with its parent, so the joint bends
// smoothly instead of tearing.
struct Follow {
    int bone;
    // At −1 the part is rigid, whatever `blend` says; `blend` must also be above 0 for any sharing
    // to happen.
    int blendInto = -1;
    float blend = 0;
    // Points from the joint into the bone's own part. Down suits hanging limbs; a bone that rises
    // from its joint must pass up instead, or its weights come out reversed.
    Vec3 axis{0.f, -1.f, 0.f};
};

// Gathers placed shapes into one mesh. Parts are baked into mesh space as they are added, so they
// may come in any order; `finish` empties the arrays and ends the object's use.
class Assembly {
public:
    void add(const Mesh& shape, const Mat4& place, Color colour, const Follow& follow) {
        // Normals need the inverse transpose: under an uneven scale, such as a flattened torso,
        // the plain matrix would tilt them off the surface. The placement must therefore be
        // invertible, with no scale of zero.
        const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(place)));
        const Vec3 joint = jointAt(follow.bone);
        // The shape's indices count from its own first vertex, so they are shifted by the number
        // of vertices already gathered. This has to be read before the loop adds more.
        const uint32_t base = uint32_t(positions_.size());
        for (int v = 0; v < shape.vertexCount(); ++v) {
            const Vec3 p = Vec3(place * glm::vec4(shape.positions()[size_t(v)], 1.f));
            positions_.push_back(p);
            normals_.push_back(glm::normalize(turn * shape.normals()[size_t(v)]));
            uvs_.push_back(shape.uvs()[size_t(v)]);
            colours_.push_back(colour);
            VertexSkin s;
            s.bones = {uint16_t(follow.bone), 0, 0, 0};
            s.weights = {1.f, 0.f, 0.f, 0.f};
            // The guard on `blend` also keeps smoothstep from dividing by a zero-wide range.
            if (follow.blendInto >= 0 && follow.blend > 0) {
                const float along = glm::dot(p - joint, follow.axis);
                // The bone's own share is 0 at `blend` short of the joint, a half at the joint and
                // 1 at `blend` beyond it. With a blend of 0.08, a vertex 0.04 down the thigh is
                // three quarters of the way through the range, which gives 0.84 to the thigh and
                // 0.16 to the hips.
                const float w = glm::smoothstep(-follow.blend, follow.blend, along);
                if (w < 1.f) {
                    // The two weights add up to 1, so the skinned vertex is not shrunk or
                    // stretched. At a full share the second slot stays at bone 0 with weight 0.
                    s.bones[1] = uint16_t(follow.blendInto);
                    s.weights = {w, 1.f - w, 0.f, 0.f};
                }
            }
            skin_.push_back(s);
        }
        for (uint32_t i : shape.indices()) indices_.push_back(base + i);
    }

    // Moves the gathered arrays into the mesh, so call it once, after the last `add`. The skeleton
    // comes from humanoidBones, whose order the stored bone indices refer to.
    std::shared_ptr<Mesh> finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->setPositions(std::move(positions_));
        mesh->setNormals(std::move(normals_));
        mesh->setUvs(std::move(uvs_));
        mesh->setColors(std::move(colours_));
        mesh->setIndices(std::move(indices_));
        mesh->setSkin(std::move(skin_), humanoidBones());
        return mesh;
    }

private:
    // These hold one entry per vertex in step with `uvs_`, `colours_` and `skin_`; `add` must push
    // to all five together. `indices_` runs separately.
    std::vector<Vec3> positions_, normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colours_;
    std::vector<uint32_t> indices_;
    std::vector<VertexSkin> skin_;
};

Mat4 at(Vec3 p) {
    return glm::translate(Mat4(1.f), p);
}
Mat4 at(Vec3 p, Vec3 scale) {
    return glm::scale(at(p), scale);
}
// Applied from right to left: the shape is scaled about its own origin, then turned, then moved.
// The scale thus follows the shape's own axes, not those of the mesh.
Mat4 at(Vec3 p, Quat turn, Vec3 scale = Vec3(1.f)) {
    return glm::scale(at(p) * glm::mat4_cast(turn), scale);
}

// Segments of the round parts. A runner is some 60 pixels tall in the race
// view and up to a third of the screen in the start view: at these counts the
// silhouettes stay round there, and four runners (drawn again into the shadow
// map) stay a small share of a frame's vertices on a software rasteriser.
constexpr int kRound = 12;      // around the torso, head and hats
constexpr int kRoundRings = 8;  // from pole to pole of their spheres
constexpr int kLimbSides = 8;   // around arms, legs, hands and shoulders
constexpr int kLimbRings = 4;

void addLegs(Assembly& a, const Look& l) {
    const float r = l.limb * 1.1f;
    for (auto [upper, lower] :
         std::array<std::array<int, 2>, 2>{{{kUpperLegL, kLowerLegL}, {kUpperLegR, kLowerLegR}}}) {
        // Lengths are differences in height alone, so the legs are expected to rest straight down.
        const Vec3 hip = jointAt(upper), knee = jointAt(lower);
        // The shin stops 0.06 above the ground, inside the foot, whose box is 0.1 tall and centred
        // at 0.05 so that its sole lies at y = 0.
        const float thigh = hip.y - knee.y, shin = knee.y - 0.06f;
        // The extra r is shared by both ends, so thigh and shin overlap at the knee instead of
        // just touching there.
        a.add(*makeCapsule("thigh", r, thigh + r, kLimbSides, kLimbRings), at(hip - Vec3(0, thigh / 2, 0)),
              l.trim, {upper, kHips, 0.08f});
        a.add(*makeCapsule("shin", r * 0.9f, shin + r, kLimbSides, kLimbRings),
              at(knee - Vec3(0, shin / 2, 0)), l.trim, {lower, upper, 0.07f});
        a.add(*makeRoundedBox("foot", {r * 2.2f, 0.1f, 0.27f}, 0.04f, 2), at({knee.x, 0.05f, 0.05f}), l.shoes,
              {lower});
    }
}

void addArms(Assembly& a, const Look& l) {
    const float r = l.limb;
    for (auto [upper, lower] :
         std::array<std::array<int, 2>, 2>{{{kUpperArmL, kLowerArmL}, {kUpperArmR, kLowerArmR}}}) {
        const Vec3 shoulder = jointAt(upper), elbow = jointAt(lower);
        // The forearm reuses this length, as no joint below the elbow is looked up to measure it
        // by.
        const float length = shoulder.y - elbow.y;
        a.add(*makeSphere("shoulder", r * 1.15f, kLimbSides, kLimbRings), at(shoulder), l.main,
              {upper, kSpine, 0.05f});
        a.add(*makeCapsule("upper arm", r, length + r, kLimbSides, kLimbRings),
              at(shoulder - Vec3(0, length / 2, 0)), l.main, {upper, kSpine, 0.06f});
        a.add(*makeCapsule("forearm", r * 0.9f, length + r, kLimbSides, kLimbRings),
              at(elbow - Vec3(0, length / 2, 0)), l.main, {lower, upper, 0.06f});
        // The hand's centre lies 0.6 r past the forearm's length and its radius is 1.3 r, so it
        // reaches back over the end of the sleeve.
        a.add(*makeSphere("hand", r * 1.3f, kLimbSides, kLimbRings),
              at(elbow - Vec3(0, length + r * 0.6f, 0)), l.skin, {lower});
    }
}

void addTorso(Assembly& a, const Look& l) {
    // The spine rises from its joint, so the axis points up: the chest follows the spine and the
    // lowest part eases into the hips. The default axis would swap the two.
    const Follow spine{kSpine, kHips, 0.1f, {0.f, 1.f, 0.f}};
    const float w = l.width, d = l.depth;
    const Vec3 hips = jointAt(kHips);
    switch (l.torso) {
        case Torso::Capsule:
            // Round torsos are made `w` across and then squashed front to back by d / w. A width
            // of 0.5 and a depth of 0.3 give a radius of 0.25, scaled by 0.6 to a half depth of
            // 0.15. The width must not be zero.
            a.add(*makeCapsule("torso", w / 2, 0.7f, kRound, 8), at({0, 1.18f, 0}, {1, 1, d / w}), l.main,
                  spine);
            break;
        case Torso::Block:
            a.add(*makeRoundedBox("torso", {w, 0.62f, d}, 0.07f, 2), at({0, 1.18f, 0}), l.main, spine);
            break;
        case Torso::Barrel:
            a.add(*makeCylinder("torso", w / 2, 0.6f, kRound), at({0, 1.19f, 0}, {1, 1, d / w}), l.main,
                  spine);
            // A belt where the barrel meets the hips.
            a.add(*makeCylinder("belt", w / 2 + 0.015f, 0.07f, kRound), at({0, 0.93f, 0}, {1, 1, d / w}),
                  l.trim, {kHips});
            break;
        case Torso::Ball:
            a.add(*makeSphere("torso", w / 2, kRound, kRoundRings), at({0, 1.14f, 0}, {1, 0.95f, d / w}),
                  l.main, spine);
            break;
    }
    switch (l.pattern) {
        case Pattern::Plain:
            break;
        case Pattern::Stripes:
            // Two bands round the chest, just proud of the shirt.
            for (float y : {1.1f, 1.3f}) {
                // A band of half the width would vanish inside a block's corners, so a block gets
                // a larger one: at a width of 0.5 the radius is 0.322, against 0.262 on the other
                // shapes.
                const float r = (l.torso == Torso::Block ? w * 0.62f : w * 0.5f) + 0.012f;
                a.add(*makeCylinder("stripe", r, 0.06f, kRound), at({0, y, 0}, {1, 1, d / w}), l.trim, spine);
            }
            break;
        case Pattern::Dots:
            // The outer dots sit 0.06 lower than the middle one, at 1.18 against 1.24, and the row
            // lies on the front of the body only.
            for (float x : {-0.12f, 0.f, 0.12f})
                a.add(*makeSphere("dot", 0.045f, 8, 4), at({x, 1.24f - std::abs(x) * 0.5f, d / 2 + 0.005f}),
                      l.trim, spine);
            break;
    }
    // The hips under every torso: what the legs hang from.
    a.add(*makeCapsule("pelvis", 0.16f, w * 0.72f, kLimbSides, kLimbRings),
          at(hips - Vec3(0, 0.02f, 0), glm::angleAxis(glm::radians(90.f), kForward), {1, 1, d / w * 1.2f}),
          l.trim, {kHips});
}

void addHead(Assembly& a, const Look& l) {
    const float h = l.headSize;
    const Vec3 neck = jointAt(kHead);
    // Raised by 0.9 h rather than h, so that a head of half height h dips 0.1 h below its joint
    // and leaves no gap at the neck.
    const Vec3 centre = neck + Vec3(0, h * 0.9f, 0);
    const Follow head{kHead};
    // Distances from the centre to the face and to the top of the head. The cases below adjust
    // them to their shape; the face is then hung on `front` and the hats' base point on `top`, so
    // a new head shape must set both correctly.
    float front = h, top = h;
    switch (l.head) {
        case Head::Ball:
            a.add(*makeSphere("head", h, kRound, kRoundRings), at(centre), l.skin, head);
            // A little under h, because a ball curves back from its foremost point by the time it
            // reaches the eyes.
            front = h * 0.96f;
            break;
        case Head::Block:
            a.add(*makeRoundedBox("head", Vec3(2 * h), 0.05f, 2), at(centre), l.skin, head);
            break;
        case Head::Drum:
            a.add(*makeCylinder("head", h, 2 * h * 0.95f, kRound), at(centre), l.skin, head);
            top = h * 0.95f;
            break;
        case Head::Egg:
            a.add(*makeSphere("head", h, kRound, kRoundRings), at(centre, {0.9f, 1.2f, 0.95f}), l.skin, head);
            front = h * 0.9f;
            top = h * 1.2f;
            break;
    }
    // The face: eyes with a spark of white, brows, a smile and round cheeks.
    for (float x : {-0.075f, 0.075f}) {
        // The centre lies 0.012 behind the face and the radius is 0.04, so the eye stands out by
        // 0.028.
        const Vec3 eye = centre + Vec3(x, h * 0.15f, front - 0.012f);
        a.add(*makeSphere("eye", 0.04f, 8, 4), at(eye), kInk, head);
        // The offset is about 0.039 long, just within the eye's radius, so the spark breaks
        // through its surface. It is the same for both eyes rather than mirrored, like the glint
        // of a single light.
        a.add(*makeSphere("spark", 0.013f, 6, 3), at(eye + Vec3(0.012f, 0.014f, 0.034f)), Color(1.f), head);
        // The opposite angles mirror the brows: on both sides the outer end drops by 8 degrees.
        a.add(*makeRoundedBox("brow", {0.07f, 0.018f, 0.02f}, 0.008f, 1),
              at(eye + Vec3(0, 0.065f, 0.004f), glm::angleAxis(glm::radians(x > 0 ? -8.f : 8.f), kForward)),
              l.hair, head);
        a.add(*makeSphere("cheek", 0.03f, 8, 4),
              at(centre + Vec3(x * 1.45f, -h * 0.2f, front - 0.03f), {1, 0.7f, 0.5f}), {0.98f, 0.5f, 0.5f, 1},
              head);
    }
    a.add(*makeCapsule("smile", 0.018f, 0.11f, 6, 2),
          at(centre + Vec3(0, -h * 0.38f, front - 0.02f), glm::angleAxis(glm::radians(90.f), kForward)),
          {0.55f, 0.12f, 0.15f, 1}, head);
    // Hat parts placed from here rise and sink with the head's shape; those placed from `centre`
    // are sized by h alone.
    const Vec3 crown = centre + Vec3(0, top, 0);
    switch (l.hat) {
        case Hat::None:
            break;
        case Hat::TopHat:
            a.add(*makeCylinder("brim", h * 1.35f, 0.03f, kRound), at(crown), l.shoes, head);
            // Cylinders are centred on their placement, so it is lifted by half its height of 0.32
            // to stand on the brim.
            a.add(*makeCylinder("crown", h * 0.85f, 0.32f, kRound), at(crown + Vec3(0, 0.16f, 0)), l.shoes,
                  head);
            // Slightly wider than the hat, 0.87 h against 0.85 h, or it would be hidden inside.
            a.add(*makeCylinder("band", h * 0.87f, 0.05f, kRound), at(crown + Vec3(0, 0.05f, 0)), l.trim,
                  head);
            break;
        case Hat::Cap:
            // Squashed to 0.72 and raised by 0.3 h, the sphere tops out at about 1.06 h, just
            // above a head of height h.
            a.add(*makeSphere("cap", h * 1.06f, kRound, kRoundRings),
                  at(centre + Vec3(0, h * 0.3f, 0), {1, 0.72f, 1}), l.trim, head);
            // Reaches from about 0.65 h to 1.75 h in front of the centre, so its rear edge is
            // buried in the cap; the turn lifts the front edge.
            a.add(*makeRoundedBox("peak", {h * 1.3f, 0.03f, h * 1.1f}, 0.012f, 1),
                  at(centre + Vec3(0, h * 0.35f, h * 1.2f), glm::angleAxis(glm::radians(-8.f), kRight)),
                  l.trim, head);
            break;
        case Hat::Beanie:
            a.add(*makeSphere("beanie", h * 1.08f, kRound, kRoundRings),
                  at(centre + Vec3(0, h * 0.35f, 0), {1, 0.8f, 1}), l.trim, head);
            a.add(*makeSphere("bobble", 0.075f, 10, 5), at(crown + Vec3(0, h * 0.25f, 0)), l.main, head);
            break;
        case Hat::Antenna:
            a.add(*makeCylinder("antenna", 0.015f, 0.22f, 8), at(crown + Vec3(0, 0.11f, 0)), l.shoes, head);
            a.add(*makeSphere("tip", 0.045f, 10, 5), at(crown + Vec3(0, 0.24f, 0)), l.trim, head);
            for (float x : {-1.f, 1.f})
                a.add(*makeCylinder("bolt", 0.05f, 0.06f, 10),
                      at(centre + Vec3(x * h, 0, 0), glm::angleAxis(glm::radians(90.f), kForward)), l.trim,
                      head);
            break;
        case Hat::Ears:
            // The sign of x mirrors the tilt, so both ears lean outwards. The horns below use the
            // same scheme.
            for (float x : {-1.f, 1.f})
                a.add(*makeCapsule("ear", 0.05f, 0.36f, 10, 6),
                      at(crown + Vec3(x * 0.08f, 0.12f, -0.02f),
                         glm::angleAxis(glm::radians(-x * 12.f), kForward), {1, 1, 0.6f}),
                      l.skin, head);
            break;
        case Hat::Crest:
            a.add(*makeRoundedBox("crest", {0.06f, 0.16f, h * 2.1f}, 0.025f, 2),
                  at(crown + Vec3(0, 0.07f, -0.02f)), l.trim, head);
            // A visor slot across the helmet's face.
            a.add(*makeBox("visor", {h * 1.3f, 0.04f, 0.02f}), at(centre + Vec3(0, h * 0.15f, h)), kInk,
                  head);
            break;
        case Hat::Ponytail:
            // Hair over the crown and the back of the head, clear of the face.
            a.add(*makeSphere("hair", h * 1.06f, kRound, kRoundRings),
                  at(centre + Vec3(0, h * 0.25f, -h * 0.28f), {1, 0.9f, 0.95f}), l.hair, head);
            // The turn swings the lower end backwards, away from the neck.
            a.add(*makeCapsule("ponytail", 0.07f, 0.42f, 10, 4),
                  at(centre + Vec3(0, -h * 0.2f, -h * 1.15f), glm::angleAxis(glm::radians(20.f), kRight)),
                  l.hair, head);
            a.add(*makeSphere("band", 0.06f, 8, 4), at(centre + Vec3(0, h * 0.45f, -h * 1.05f)), l.shoes,
                  head);
            break;
        case Hat::Crown:
            a.add(*makeCylinder("crown", h * 0.82f, 0.12f, kRound), at(crown + Vec3(0, 0.04f, 0)), l.trim,
                  head);
            // Five points 72 degrees apart, the first at the front. Their undersides, at 0.095,
            // sink just below the rim's top at 0.1, so they do not float.
            for (int k = 0; k < 5; ++k) {
                const float t = glm::radians(float(k) * 72.f);
                a.add(*makeSphere("point", 0.035f, 8, 4),
                      at(crown + Vec3(std::sin(t) * h * 0.78f, 0.13f, std::cos(t) * h * 0.78f)), l.trim,
                      head);
            }
            // A round white beard under the chin.
            a.add(*makeSphere("beard", h * 0.8f, kRound, kRoundRings),
                  at(centre + Vec3(0, -h * 0.75f, h * 0.35f), {1.05f, 0.7f, 0.75f}), l.hair, head);
            break;
        case Hat::Spikes:
            for (int k = 0; k < 5; ++k) {
                // Runs from −0.13 to 0.13 in five steps. The lean is taken from x too, so the
                // spikes fan out: upright in the middle, then 11.7 and 23.4 degrees to each side.
                const float x = (float(k) - 2.f) * 0.065f;
                a.add(*makeCapsule("spike", 0.04f, 0.26f, 8, 3),
                      at(crown + Vec3(x, 0.06f, -0.02f), glm::angleAxis(glm::radians(-x * 180.f), kForward)),
                      l.hair, head);
            }
            break;
        case Hat::Horns:
            for (float x : {-1.f, 1.f})
                a.add(*makeCapsule("horn", 0.045f, 0.2f, 8, 3),
                      at(crown + Vec3(x * 0.11f, 0.02f, 0.02f),
                         glm::angleAxis(glm::radians(-x * 30.f), kForward)),
                      l.hair, head);
            break;
    }
}

}  // namespace

// Used both for the registered entry and for the mesh built for it, so the two names agree. The
// index goes in unclamped.
std::string characterMeshName(int index) {
    return "char_" + std::to_string(index);
}

std::vector<Bone> humanoidBones() {
    std::vector<Bone> bones(kHumanoidBoneCount);
    // The position in this list is the bone number that vertex weights store, so it must follow
    // kHumanoid exactly.
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        bones[size_t(i)].name = kHumanoid[i].name;
        bones[size_t(i)].parent = kHumanoid[i].parent;
        bones[size_t(i)].restPosition = restLocal(i);
    }
    // The inverse bind poses follow from the rest poses; a scratch mesh computes them.
    Mesh scratch("skeleton");
    // No vertex weights are needed for bind poses, hence the empty first argument. The bones are
    // moved away here, so the result has to be read back from the scratch mesh.
    scratch.setSkin({}, std::move(bones));
    scratch.computeInverseBindPoses();
    return scratch.bones();
}

// Builds anew on each call; registerCharacters is the way to the shared meshes.
std::shared_ptr<Mesh> makeCharacterMesh(int index) {
    const Look& l = characterLook(index);
    Assembly a;
    addLegs(a, l);
    addTorso(a, l);
    addArms(a, l);
    addHead(a, l);
    return a.finish(characterMeshName(index));
}

Color characterColour(int index) {
    return characterLook(index).main;
}

Color characterTrim(int index) {
    return characterLook(index).trim;
}

void registerCharacters(AssetLibrary& library) {
    // Initialised on the first call alone, and guarded by the language against two threads doing
    // it at once. Later calls add the same mesh objects to whichever library is passed.
    static const std::vector<std::shared_ptr<Mesh>> meshes = [] {
        std::vector<std::shared_ptr<Mesh>> out;
        out.reserve(kCharacterCount);
        // The maker captures `i` by value because it may run after the loop has ended, when a
        // reference would dangle.
        for (int i = 0; i < kCharacterCount; ++i)
            out.push_back(Mesh::onFirstUse(characterMeshName(i), [i] { return makeCharacterMesh(i); }));
        return out;
    }();
    for (const auto& m : meshes) library.add(m->name(), m);
}

std::vector<uint8_t> paintCharacterPortrait(const Mesh& mesh, int size) {
    // A three-quarter view of the head and shoulders: turned a little toward
    // the viewer's left, framed from the chest to above the hat.
    PortraitView view;
    view.turn = glm::angleAxis(glm::radians(-22.f), Vec3(0, 1, 0));
    float high = 0.f;
    // Measured on the unturned mesh, which is sound because the view turns about the vertical and
    // leaves heights alone.
    for (const Vec3& p : mesh.positions()) high = std::max(high, p.y);
    view.top = high + 0.04f;
    // The window has a fixed height, so a tall hat moves the frame up rather than shrinking the
    // figure: a highest point of 1.9 frames 0.89 to 1.94.
    view.bottom = view.top - 1.05f;
    view.light = glm::normalize(Vec3(-0.4f, 0.7f, 0.6f));
    return paintPortrait(mesh, view, size);
}

void buildArmature(Node& armature, SkinnedMeshRenderer& skin) {
    World& world = armature.world();
    std::array<Node*, kHumanoidBoneCount> nodes{};
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        // Relies on kHumanoid listing parents before children; otherwise the parent's entry would
        // still be null here.
        Node& parent = kHumanoid[i].parent < 0 ? armature : *nodes[size_t(kHumanoid[i].parent)];
        // The clips address their tracks by these same bone names, so a node under another name
        // would not be animated.
        Node* n = parent.findChild(kHumanoid[i].name);
        if (!n) n = &world.attach(world.createDetached(kHumanoid[i].name), &parent);
        // Reused nodes may be left in mid-animation, so position, rotation and scale are all put
        // back to the pose the mesh was built in.
        n->setLocalPosition(restLocal(i));
        n->setLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
        n->setLocalScale(Vec3(1.f));
        nodes[size_t(i)] = n;
    }
    skin.rootBone = Ref<Node>(&armature);
    skin.bones.assign(nodes.begin(), nodes.end());
    // Comes last, so that the bone nodes exist and stand at rest when the animator binds to them.
    if (Animator* animator = armature.getComponentInParent<Animator>()) animator->rebind();
}

}  // namespace bw
