#include "runners/characters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shapes.h"
#include "runners/humanoid.h"

namespace bw {

namespace {

// --- the looks ---

enum class Torso { Capsule, Block, Barrel, Ball };
enum class Head { Ball, Block, Drum, Egg };
enum class Hat { None, TopHat, Cap, Beanie, Antenna, Ears, Crest, Ponytail, Crown, Spikes, Horns };
// What the shirt carries: plain, bands round the body, or a row of dots.
enum class Pattern { Plain, Stripes, Dots };

struct Look {
    Color main;                        // shirt and arms
    Color skin;                        // head and hands
    Color trim;                        // trousers, hat details
    Color shoes;                       // feet, top hat
    Torso torso;                       // its shape
    float width;                       // of the torso, side to side
    float depth;                       // of the torso, front to back
    Head head;                         // its shape
    float headSize;                    // half the head's height
    Hat hat;                           // or ears, antenna, crest
    float limb;                        // radius of the upper limbs
    Pattern pattern = Pattern::Plain;  // on the torso, in `trim`
    Color hair{0.3f, 0.2f, 0.12f, 1};  // hair, beards, brows
};

const Color kPeach{1.f, 0.84f, 0.7f, 1};
const Color kTan{0.78f, 0.56f, 0.4f, 1};
const Color kSteel{0.72f, 0.75f, 0.8f, 1};
const Color kInk{0.12f, 0.12f, 0.15f, 1};

// Twelve silhouettes: the block shapes, the hats and hair and the torso
// widths tell them apart at a glance, the colours and patterns at a second.
// clang-format off
const Look kLooks[kCharacterCount] = {
    // main                     skin    trim                      shoes
    // torso                    width  depth  head        size   hat           limb
    // [pattern                 hair]
    // a plain sprinter in blue
    {{0.22f, 0.5f, 0.95f, 1},   kPeach, {0.2f, 0.22f, 0.3f, 1},   {0.95f, 0.95f, 0.95f, 1},
     Torso::Capsule,            0.46f, 0.32f, Head::Ball,  0.2f,  Hat::None,    0.075f},
    // a broad, square one in red
    {{0.9f, 0.26f, 0.24f, 1},   kTan,   {0.35f, 0.25f, 0.2f, 1},  kInk,
     Torso::Block,              0.62f, 0.38f, Head::Block, 0.2f,  Hat::None,    0.09f},
    // a slim one in a green suit and a top hat
    {{0.2f, 0.62f, 0.32f, 1},   kPeach, {0.15f, 0.35f, 0.2f, 1},  kInk,
     Torso::Capsule,            0.38f, 0.28f, Head::Ball,  0.19f, Hat::TopHat,  0.065f},
    // a barrel in yellow with a red cap
    {{0.98f, 0.8f, 0.18f, 1},   kTan,   {0.85f, 0.2f, 0.2f, 1},   {0.3f, 0.3f, 0.35f, 1},
     Torso::Barrel,             0.5f,  0.4f,  Head::Ball,  0.2f,  Hat::Cap,     0.08f},
    // a round one in purple with a bobble hat
    {{0.58f, 0.32f, 0.85f, 1},  kPeach, {0.95f, 0.55f, 0.8f, 1},  {0.3f, 0.2f, 0.4f, 1},
     Torso::Ball,               0.66f, 0.6f,  Head::Ball,  0.17f, Hat::Beanie,  0.07f},
    // a robot in steel and orange with an antenna
    {kSteel,                    kSteel, {1.f, 0.5f, 0.12f, 1},    {0.35f, 0.36f, 0.4f, 1},
     Torso::Block,              0.52f, 0.36f, Head::Block, 0.22f, Hat::Antenna, 0.06f},
    // a pink one with long ears
    {{0.98f, 0.55f, 0.7f, 1},   {1.f, 0.93f, 0.93f, 1}, {0.95f, 0.95f, 0.98f, 1}, {0.8f, 0.3f, 0.45f, 1},
     Torso::Capsule,            0.44f, 0.34f, Head::Egg,   0.2f,  Hat::Ears,    0.07f},
    // a knight in gold with a drum helmet and a plume
    {{0.95f, 0.72f, 0.2f, 1},   kSteel, {0.55f, 0.12f, 0.15f, 1}, {0.4f, 0.3f, 0.15f, 1},
     Torso::Barrel,             0.54f, 0.42f, Head::Drum,  0.21f, Hat::Crest,   0.085f},
    // a sailor in teal and white stripes with an auburn ponytail
    {{0.1f, 0.62f, 0.66f, 1},   kPeach, {0.97f, 0.97f, 0.97f, 1}, {0.9f, 0.3f, 0.25f, 1},
     Torso::Capsule,            0.42f, 0.3f,  Head::Ball,  0.2f,  Hat::Ponytail, 0.068f,
     Pattern::Stripes,          {0.72f, 0.32f, 0.12f, 1}},
    // a stout king in crimson with a gold crown and a white beard
    {{0.72f, 0.1f, 0.22f, 1},   kPeach, {0.98f, 0.8f, 0.2f, 1},   {0.3f, 0.12f, 0.1f, 1},
     Torso::Ball,               0.7f,  0.55f, Head::Ball,  0.21f, Hat::Crown,   0.085f,
     Pattern::Plain,            {0.96f, 0.96f, 0.94f, 1}},
    // a punk in black with lime dots and yellow spiky hair
    {{0.16f, 0.16f, 0.2f, 1},   kTan,   {0.62f, 0.95f, 0.2f, 1},  {0.62f, 0.95f, 0.2f, 1},
     Torso::Block,              0.5f,  0.32f, Head::Ball,  0.19f, Hat::Spikes,  0.07f,
     Pattern::Dots,             {1.f, 0.9f, 0.15f, 1}},
    // a green imp with horns, in an orange tunic
    {{1.f, 0.45f, 0.08f, 1},    {0.5f, 0.85f, 0.35f, 1}, {0.42f, 0.2f, 0.6f, 1}, {0.42f, 0.2f, 0.6f, 1},
     Torso::Barrel,             0.46f, 0.36f, Head::Egg,   0.2f,  Hat::Horns,   0.065f,
     Pattern::Stripes,          {0.95f, 0.92f, 0.8f, 1}},
};
// clang-format on

// --- the skeleton at rest, in mesh space ---

Vec3 restLocal(int bone) {
    const float* r = kHumanoid[bone].rest;
    return {r[0], r[1], r[2]};
}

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
    int blendInto = -1;
    float blend = 0;
    Vec3 axis{0.f, -1.f, 0.f};
};

class Assembly {
public:
    void add(const Mesh& shape, const Mat4& place, Color colour, const Follow& follow) {
        const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(place)));
        const Vec3 joint = jointAt(follow.bone);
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
            if (follow.blendInto >= 0 && follow.blend > 0) {
                const float along = glm::dot(p - joint, follow.axis);
                const float w = glm::smoothstep(-follow.blend, follow.blend, along);
                if (w < 1.f) {
                    s.bones[1] = uint16_t(follow.blendInto);
                    s.weights = {w, 1.f - w, 0.f, 0.f};
                }
            }
            skin_.push_back(s);
        }
        for (uint32_t i : shape.indices()) indices_.push_back(base + i);
    }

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
        const Vec3 hip = jointAt(upper), knee = jointAt(lower);
        const float thigh = hip.y - knee.y, shin = knee.y - 0.06f;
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
        const float length = shoulder.y - elbow.y;
        a.add(*makeSphere("shoulder", r * 1.15f, kLimbSides, kLimbRings), at(shoulder), l.main,
              {upper, kSpine, 0.05f});
        a.add(*makeCapsule("upper arm", r, length + r, kLimbSides, kLimbRings),
              at(shoulder - Vec3(0, length / 2, 0)), l.main, {upper, kSpine, 0.06f});
        a.add(*makeCapsule("forearm", r * 0.9f, length + r, kLimbSides, kLimbRings),
              at(elbow - Vec3(0, length / 2, 0)), l.main, {lower, upper, 0.06f});
        a.add(*makeSphere("hand", r * 1.3f, kLimbSides, kLimbRings),
              at(elbow - Vec3(0, length + r * 0.6f, 0)), l.skin, {lower});
    }
}

void addTorso(Assembly& a, const Look& l) {
    const Follow spine{kSpine, kHips, 0.1f, {0.f, 1.f, 0.f}};
    const float w = l.width, d = l.depth;
    const Vec3 hips = jointAt(kHips);
    switch (l.torso) {
        case Torso::Capsule:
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
                const float r = (l.torso == Torso::Block ? w * 0.62f : w * 0.5f) + 0.012f;
                a.add(*makeCylinder("stripe", r, 0.06f, kRound), at({0, y, 0}, {1, 1, d / w}), l.trim, spine);
            }
            break;
        case Pattern::Dots:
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
    const Vec3 centre = neck + Vec3(0, h * 0.9f, 0);
    const Follow head{kHead};
    float front = h, top = h;
    switch (l.head) {
        case Head::Ball:
            a.add(*makeSphere("head", h, kRound, kRoundRings), at(centre), l.skin, head);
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
        const Vec3 eye = centre + Vec3(x, h * 0.15f, front - 0.012f);
        a.add(*makeSphere("eye", 0.04f, 8, 4), at(eye), kInk, head);
        a.add(*makeSphere("spark", 0.013f, 6, 3), at(eye + Vec3(0.012f, 0.014f, 0.034f)), Color(1.f), head);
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
    const Vec3 crown = centre + Vec3(0, top, 0);
    switch (l.hat) {
        case Hat::None:
            break;
        case Hat::TopHat:
            a.add(*makeCylinder("brim", h * 1.35f, 0.03f, kRound), at(crown), l.shoes, head);
            a.add(*makeCylinder("crown", h * 0.85f, 0.32f, kRound), at(crown + Vec3(0, 0.16f, 0)), l.shoes,
                  head);
            a.add(*makeCylinder("band", h * 0.87f, 0.05f, kRound), at(crown + Vec3(0, 0.05f, 0)), l.trim,
                  head);
            break;
        case Hat::Cap:
            a.add(*makeSphere("cap", h * 1.06f, kRound, kRoundRings),
                  at(centre + Vec3(0, h * 0.3f, 0), {1, 0.72f, 1}), l.trim, head);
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
            a.add(*makeCapsule("ponytail", 0.07f, 0.42f, 10, 4),
                  at(centre + Vec3(0, -h * 0.2f, -h * 1.15f), glm::angleAxis(glm::radians(20.f), kRight)),
                  l.hair, head);
            a.add(*makeSphere("band", 0.06f, 8, 4), at(centre + Vec3(0, h * 0.45f, -h * 1.05f)), l.shoes,
                  head);
            break;
        case Hat::Crown:
            a.add(*makeCylinder("crown", h * 0.82f, 0.12f, kRound), at(crown + Vec3(0, 0.04f, 0)), l.trim,
                  head);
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

std::string characterMeshName(int index) {
    return "char_" + std::to_string(index);
}

std::vector<Bone> humanoidBones() {
    std::vector<Bone> bones(kHumanoidBoneCount);
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        bones[size_t(i)].name = kHumanoid[i].name;
        bones[size_t(i)].parent = kHumanoid[i].parent;
        bones[size_t(i)].restPosition = restLocal(i);
    }
    // The inverse bind poses follow from the rest poses; a scratch mesh computes them.
    Mesh scratch("skeleton");
    scratch.setSkin({}, std::move(bones));
    scratch.computeInverseBindPoses();
    return scratch.bones();
}

std::shared_ptr<Mesh> makeCharacterMesh(int index) {
    const Look& l = kLooks[std::clamp(index, 0, kCharacterCount - 1)];
    Assembly a;
    addLegs(a, l);
    addTorso(a, l);
    addArms(a, l);
    addHead(a, l);
    return a.finish(characterMeshName(index));
}

Color characterColour(int index) {
    return kLooks[std::clamp(index, 0, kCharacterCount - 1)].main;
}

Color characterTrim(int index) {
    return kLooks[std::clamp(index, 0, kCharacterCount - 1)].trim;
}

void registerCharacters(AssetLibrary& library) {
    static const std::vector<std::shared_ptr<Mesh>> meshes = [] {
        std::vector<std::shared_ptr<Mesh>> out;
        out.reserve(kCharacterCount);
        for (int i = 0; i < kCharacterCount; ++i)
            out.push_back(Mesh::onFirstUse(characterMeshName(i), [i] { return makeCharacterMesh(i); }));
        return out;
    }();
    for (const auto& m : meshes) library.add(m->name(), m);
}

std::vector<uint8_t> paintCharacterPortrait(const Mesh& mesh, int size) {
    // Drawn at twice the size and averaged down, so the edges come out smooth.
    constexpr int kSamples = 2;
    const int n = size * kSamples;
    std::vector<float> depth(size_t(n) * size_t(n), -1e9f);
    std::vector<Vec3> colour(size_t(n) * size_t(n), Vec3(0.f));
    std::vector<uint8_t> covered(size_t(n) * size_t(n), 0);

    // A three-quarter view of the head and shoulders: turned a little toward
    // the viewer's left, framed from the chest to above the hat.
    const Quat turn = glm::angleAxis(glm::radians(-22.f), Vec3(0, 1, 0));
    float high = 0.f;
    for (const Vec3& p : mesh.positions()) high = std::max(high, p.y);
    const float top = high + 0.04f, bottom = top - 1.05f;
    const float span = top - bottom;
    const float centreY = (top + bottom) * 0.5f;
    auto project = [&](Vec3 p) {
        const Vec3 q = turn * p;
        return Vec3((q.x / span + 0.5f) * float(n), (0.5f - (q.y - centreY) / span) * float(n), q.z);
    };
    const Vec3 light = glm::normalize(Vec3(-0.4f, 0.7f, 0.6f));

    const auto& pos = mesh.positions();
    const auto& nor = mesh.normals();
    const auto& col = mesh.colors();
    const auto& idx = mesh.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        const Vec3 a = project(pos[i0]), c1 = project(pos[i1]), c2 = project(pos[i2]);
        const float area = (c1.x - a.x) * (c2.y - a.y) - (c1.y - a.y) * (c2.x - a.x);
        if (std::abs(area) < 1e-9f) continue;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, c1.x, c2.x}))));
        const int x1 = std::min(n - 1, int(std::ceil(std::max({a.x, c1.x, c2.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, c1.y, c2.y}))));
        const int y1 = std::min(n - 1, int(std::ceil(std::max({a.y, c1.y, c2.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float w1 = ((px - a.x) * (c2.y - a.y) - (py - a.y) * (c2.x - a.x)) / area;
                const float w2 = ((c1.x - a.x) * (py - a.y) - (c1.y - a.y) * (px - a.x)) / area;
                const float w0 = 1.f - w1 - w2;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * a.z + w1 * c1.z + w2 * c2.z;
                const size_t k = size_t(y) * size_t(n) + size_t(x);
                if (z <= depth[k]) continue;
                depth[k] = z;
                const Vec3 normal = glm::normalize(turn * (nor[i0] * w0 + nor[i1] * w1 + nor[i2] * w2));
                const Vec3 base = Vec3(col[i0]) * w0 + Vec3(col[i1]) * w1 + Vec3(col[i2]) * w2;
                const float lit = 0.55f + 0.5f * std::max(0.f, glm::dot(normal, light));
                colour[k] = glm::min(base * lit, Vec3(1.f));
                covered[k] = 1;
            }
    }
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec3 sum(0.f);
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const size_t k = size_t(y * kSamples + sy) * size_t(n) + size_t(x * kSamples + sx);
                    if (!covered[k]) continue;
                    sum += colour[k];
                    ++hits;
                }
            uint8_t* px = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
            if (hits == 0) continue;
            const Vec3 c = sum / float(hits);
            px[0] = uint8_t(std::lround(c.r * 255.f));
            px[1] = uint8_t(std::lround(c.g * 255.f));
            px[2] = uint8_t(std::lround(c.b * 255.f));
            px[3] = uint8_t(255 * hits / (kSamples * kSamples));
        }
    return out;
}

void buildArmature(Node& armature, SkinnedMeshRenderer& skin) {
    World& world = armature.world();
    std::array<Node*, kHumanoidBoneCount> nodes{};
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        Node& parent = kHumanoid[i].parent < 0 ? armature : *nodes[size_t(kHumanoid[i].parent)];
        Node* n = parent.findChild(kHumanoid[i].name);
        if (!n) n = &world.attach(world.createDetached(kHumanoid[i].name), &parent);
        n->setLocalPosition(restLocal(i));
        n->setLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
        n->setLocalScale(Vec3(1.f));
        nodes[size_t(i)] = n;
    }
    skin.rootBone = Ref<Node>(&armature);
    skin.bones.assign(nodes.begin(), nodes.end());
    if (Animator* animator = armature.getComponentInParent<Animator>()) animator->rebind();
}

}  // namespace bw
