#include "levels/game_assets.h"

#include <memory>
#include <vector>

#include "platform/core/assets.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"

namespace bw {

namespace {

// Brick size: the level builder's bricks are this size (tools/level_builder/geometry.h).
const Vec3 kBrickSize{1.0f, 0.25f, 1.0f};

struct Theme {
    Color groundA, groundB, downA, downB, waterA, waterB;
};

// Six environment themes the level manager rotates through: meadow, sand,
// snow, dusk, moss and coral.
const Theme kThemes[assets::kThemeCount] = {
    {{0.42f, 0.72f, 0.35f, 1},
     {0.55f, 0.82f, 0.42f, 1},
     {0.45f, 0.33f, 0.24f, 1},
     {0.36f, 0.26f, 0.2f, 1},
     {0.2f, 0.55f, 0.85f, 1},
     {0.3f, 0.68f, 0.92f, 1}},
    {{0.9f, 0.78f, 0.52f, 1},
     {0.96f, 0.86f, 0.62f, 1},
     {0.7f, 0.5f, 0.32f, 1},
     {0.6f, 0.42f, 0.27f, 1},
     {0.1f, 0.6f, 0.7f, 1},
     {0.2f, 0.75f, 0.8f, 1}},
    {{0.88f, 0.93f, 0.98f, 1},
     {0.97f, 0.99f, 1.f, 1},
     {0.55f, 0.62f, 0.72f, 1},
     {0.45f, 0.52f, 0.62f, 1},
     {0.35f, 0.55f, 0.75f, 1},
     {0.5f, 0.7f, 0.85f, 1}},
    {{0.55f, 0.4f, 0.65f, 1},
     {0.68f, 0.5f, 0.75f, 1},
     {0.3f, 0.22f, 0.38f, 1},
     {0.24f, 0.17f, 0.3f, 1},
     {0.85f, 0.45f, 0.4f, 1},
     {0.95f, 0.6f, 0.45f, 1}},
    {{0.3f, 0.55f, 0.3f, 1},
     {0.38f, 0.62f, 0.36f, 1},
     {0.4f, 0.42f, 0.38f, 1},
     {0.32f, 0.34f, 0.3f, 1},
     {0.15f, 0.4f, 0.35f, 1},
     {0.22f, 0.5f, 0.42f, 1}},
    {{0.95f, 0.6f, 0.55f, 1},
     {0.98f, 0.72f, 0.65f, 1},
     {0.6f, 0.35f, 0.4f, 1},
     {0.5f, 0.28f, 0.33f, 1},
     {0.2f, 0.7f, 0.75f, 1},
     {0.35f, 0.82f, 0.85f, 1}},
};

// Runner colours, also the stacked bricks' colours: blue, red, green, gold.
const Color kStackColours[assets::kStackColourCount] = {
    {0.2f, 0.55f, 1.0f, 1}, {1.0f, 0.35f, 0.3f, 1}, {0.3f, 0.85f, 0.35f, 1}, {1.0f, 0.8f, 0.2f, 1}};

// --- characters: a body and a head (and sometimes a hat), feet at the origin ---

enum class Body { Capsule, Block, Drum, Ball };
enum class Head { Ball, Block, Drum };

struct CharacterLook {
    Body body;
    Head head;
    Color main, trim;
    float height;  // of the body, feet to shoulders
    bool hat;
};

const CharacterLook kCharacters[assets::kCharacterCount] = {
    {Body::Capsule, Head::Ball, {0.25f, 0.5f, 0.95f, 1}, {1.f, 0.85f, 0.7f, 1}, 1.2f, false},
    {Body::Block, Head::Ball, {0.9f, 0.3f, 0.28f, 1}, {1.f, 0.85f, 0.7f, 1}, 1.1f, false},
    {Body::Drum, Head::Block, {0.3f, 0.75f, 0.35f, 1}, {0.95f, 0.95f, 0.9f, 1}, 1.15f, false},
    {Body::Capsule, Head::Ball, {0.95f, 0.8f, 0.2f, 1}, {0.55f, 0.35f, 0.2f, 1}, 1.35f, true},
    {Body::Ball, Head::Ball, {0.6f, 0.35f, 0.85f, 1}, {1.f, 0.9f, 0.8f, 1}, 1.0f, false},
    {Body::Block, Head::Drum, {0.98f, 0.55f, 0.2f, 1}, {0.3f, 0.3f, 0.35f, 1}, 1.2f, true},
    {Body::Capsule, Head::Block, {0.2f, 0.7f, 0.7f, 1}, {0.9f, 0.9f, 0.95f, 1}, 1.25f, true},
    {Body::Drum, Head::Ball, {0.95f, 0.45f, 0.7f, 1}, {1.f, 0.88f, 0.75f, 1}, 1.05f, false},
};

// Appends `part` moved by `offset` and painted `colour` to `into`.
void append(Mesh& into, const Mesh& part, Vec3 offset, Color colour) {
    auto pos = into.positions();
    auto nrm = into.normals();
    auto uv = into.uvs();
    auto col = into.colors();
    auto idx = into.indices();
    const uint32_t base = uint32_t(pos.size());
    for (Vec3 p : part.positions()) pos.push_back(p + offset);
    nrm.insert(nrm.end(), part.normals().begin(), part.normals().end());
    uv.insert(uv.end(), part.uvs().begin(), part.uvs().end());
    col.insert(col.end(), part.positions().size(), colour);
    for (uint32_t i : part.indices()) idx.push_back(base + i);
    into.setPositions(std::move(pos));
    into.setNormals(std::move(nrm));
    into.setUvs(std::move(uv));
    into.setColors(std::move(col));
    into.setIndices(std::move(idx));
}

std::shared_ptr<Mesh> makeCharacter(int i) {
    const CharacterLook& c = kCharacters[i];
    auto mesh = std::make_shared<Mesh>(assets::numbered("char", i));
    const float h = c.height;
    switch (c.body) {
        case Body::Capsule:
            append(*mesh, *makeCapsule("body", 0.38f, h, 16, 8), {0, h / 2, 0}, c.main);
            break;
        case Body::Block:
            append(*mesh, *makeRoundedBox("body", {0.75f, h, 0.5f}, 0.12f, 2), {0, h / 2, 0}, c.main);
            break;
        case Body::Drum:
            append(*mesh, *makeCylinder("body", 0.4f, h, 16), {0, h / 2, 0}, c.main);
            break;
        case Body::Ball:
            append(*mesh, *makeSphere("body", h / 2, 16, 8), {0, h / 2, 0}, c.main);
            break;
    }
    const float headY = h + 0.22f;
    switch (c.head) {
        case Head::Ball:
            append(*mesh, *makeSphere("head", 0.27f, 16, 8), {0, headY, 0}, c.trim);
            break;
        case Head::Block:
            append(*mesh, *makeRoundedBox("head", Vec3(0.46f), 0.08f, 2), {0, headY, 0}, c.trim);
            break;
        case Head::Drum:
            append(*mesh, *makeCylinder("head", 0.25f, 0.44f, 16), {0, headY, 0}, c.trim);
            break;
    }
    if (c.hat) append(*mesh, *makeCylinder("hat", 0.2f, 0.22f, 12), {0, headY + 0.33f, 0}, c.main);
    // Eyes face +z, the way runners run.
    for (float x : {-0.1f, 0.1f})
        append(*mesh, *makeSphere("eye", 0.05f, 8, 4), {x, headY + 0.04f, 0.24f}, {0.1f, 0.1f, 0.12f, 1});
    return mesh;
}

// Meshes and textures never change once made: one set serves every engine.
struct Shared {
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Texture>> textures;
};

const Shared& shared() {
    static const Shared s = [] {
        Shared out;
        out.meshes.push_back(makeBox(assets::kCubeMesh));
        out.meshes.push_back(makeRoundedBox(assets::kBrickMesh, kBrickSize, 0.04f, 1));
        out.meshes.push_back(makePlane(assets::kWaterMesh, Vec2(1.f), 16));
        out.meshes.push_back(makeCylinder(assets::kRingMesh, 2.5f, 0.04f, 48));
        out.meshes.push_back(makeSphere(assets::kMarkerMesh, 0.22f, 12, 6));
        for (int i = 0; i < assets::kCharacterCount; ++i) out.meshes.push_back(makeCharacter(i));
        for (int t = 0; t < assets::kThemeCount; ++t) {
            const Theme& th = kThemes[t];
            const uint32_t seed = 101u + uint32_t(t) * 7u;
            out.textures.push_back(
                makeNoiseTexture(assets::numbered("ground", t), 64, 64, th.groundA, th.groundB, seed));
            out.textures.push_back(
                makeNoiseTexture(assets::numbered("down", t), 64, 64, th.downA, th.downB, seed + 1));
            out.textures.push_back(
                makeNoiseTexture(assets::numbered("water", t), 64, 64, th.waterA, th.waterB, seed + 2, 4));
        }
        for (int i = 0; i < assets::kCharacterCount; ++i)
            out.textures.push_back(makeGradientTexture(assets::numbered("icon", i), 32, 32,
                                                       kCharacters[i].main,
                                                       kCharacters[i].main * 0.7f + Color(0, 0, 0, 0.3f)));
        out.textures.push_back(
            makeCheckerTexture("finish_checker", 64, 16, 8, {1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}));
        return out;
    }();
    return s;
}

std::shared_ptr<Material> material(const char* name, Color colour, const char* shader = "standard") {
    auto m = std::make_shared<Material>(name, shader);
    m->setColor(colour);
    return m;
}

}  // namespace

void registerGameAssets(AssetLibrary& library) {
    const Shared& s = shared();
    for (const auto& m : s.meshes) library.add<Mesh>(m->name(), m);
    for (const auto& t : s.textures) library.add<Texture>(t->name(), t);

    // The three environment materials start on theme 0; the level manager
    // switches their textures at its start.
    const std::pair<const char*, const char*> themed[] = {{assets::kGroundMaterial, "ground_0"},
                                                          {assets::kDownMaterial, "down_0"},
                                                          {assets::kWaterMaterial, "water_0"}};
    for (const auto& [name, texture] : themed) {
        auto m = material(name, {1, 1, 1, 1});
        m->setTexture(kMainTex, library.get<Texture>(texture));
        library.add<Material>(name, m);
    }
    library.add<Material>(assets::kFieldBrickMaterial,
                          material(assets::kFieldBrickMaterial, {0.95f, 0.6f, 0.3f, 1}));
    for (int i = 0; i < assets::kStackColourCount; ++i) {
        const std::string name = assets::numbered("stack", i);
        library.add<Material>(name, material(name.c_str(), kStackColours[i]));
    }
    library.add<Material>(assets::kStepMaterial, material(assets::kStepMaterial, {1, 1, 1, 1}));
    auto finish = material(assets::kFinishMaterial, {1, 1, 1, 1}, "unlit");
    finish->setTexture(kMainTex, library.get<Texture>("finish_checker"));
    library.add<Material>(assets::kFinishMaterial, finish);
    library.add<Material>(assets::kMarkerMaterial,
                          material(assets::kMarkerMaterial, {1, 0.9f, 0.2f, 1}, "unlit"));
    library.add<Material>(assets::kCharacterMaterial, material(assets::kCharacterMaterial, {1, 1, 1, 1}));
    library.add<Material>(assets::kEffectMaterial,
                          material(assets::kEffectMaterial, {1, 1, 1, 1}, "particle"));
    library.add<Material>(assets::kCoinMaterial,
                          material(assets::kCoinMaterial, {1, 0.85f, 0.25f, 1}, "particle"));
}

}  // namespace bw
