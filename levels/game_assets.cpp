#include "levels/game_assets.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/texture.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shapes.h"
#include "runners/characters.h"
#include "runners/controllers.h"
#include "screens/coin_texture.h"
#include "services/sounds.h"

namespace bw {

namespace {

// Brick size: the level builder's bricks are this size (tools/level_builder/geometry.h).
const Vec3 kBrickSize{1.0f, 0.25f, 1.0f};
// Shop icons show at some 112 reference pixels: 128 keeps them sharp.
constexpr int kIconSize = 128;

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

// Each place's props in two colours: the main one (leaves, rock, buoy,
// flag) and the second (trunks, stripes, poles).
const Color kPropColours[assets::kThemeCount][2] = {
    {{0.25f, 0.6f, 0.25f, 1}, {0.45f, 0.3f, 0.18f, 1}},  // meadow: round trees
    {{0.85f, 0.62f, 0.4f, 1}, {0.95f, 0.3f, 0.25f, 1}},  // sand: sandstone and red buoys
    {{0.2f, 0.42f, 0.35f, 1}, {0.95f, 0.97f, 1.f, 1}},   // snow: pines and ice
    {{0.95f, 0.55f, 0.3f, 1}, {0.3f, 0.22f, 0.35f, 1}},  // dusk: flags
    {{0.5f, 0.52f, 0.48f, 1}, {0.18f, 0.4f, 0.2f, 1}},   // moss: rocks and pines
    {{1.f, 0.5f, 0.55f, 1}, {1.f, 0.95f, 0.85f, 1}},     // coral: coral and buoys
};

// Runner colours, also the stacked bricks' colours: blue, red, green, gold.
const Color kStackColours[assets::kStackColourCount] = {
    {0.2f, 0.55f, 1.0f, 1}, {1.0f, 0.35f, 0.3f, 1}, {0.3f, 0.85f, 0.35f, 1}, {1.0f, 0.8f, 0.2f, 1}};

// The finish ring: a torus lying on the ground around the finish line's middle.
std::shared_ptr<Mesh> makeRing(const char* name, float radius, float tube) {
    std::vector<ProfilePoint> profile;
    constexpr int kSteps = 12;
    for (int k = 0; k <= kSteps; ++k) {
        const float phi = glm::half_pi<float>() - 2.f * glm::pi<float>() * float(k) / float(kSteps);
        profile.push_back(
            {radius + tube * std::cos(phi), tube * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return makeLathe(name, profile, 48);
}

// The start marker: an arrowhead pointing down at the runner, its tip at the
// origin, with a flat top.
std::shared_ptr<Mesh> makeArrowhead(const char* name, float radius, float height) {
    const float len = std::sqrt(radius * radius + height * height);
    const float nr = height / len, ny = -radius / len;
    return makeLathe(
        name, {{0, height, 0, 1}, {radius, height, 0, 1}, {radius, height, nr, ny}, {0, 0, nr, ny}}, 16);
}

// A distant island: a low dome of unit radius and height, its base at the origin.
std::shared_ptr<Mesh> makeIsland(const char* name) {
    std::vector<ProfilePoint> profile;
    constexpr int kSteps = 6;
    for (int k = 0; k <= kSteps; ++k) {
        const float a = glm::half_pi<float>() * float(k) / float(kSteps);
        profile.push_back({std::sin(a), std::cos(a), std::sin(a), std::cos(a)});
    }
    return makeLathe(name, profile, 20);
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
        out.meshes.push_back(makeRing(assets::kRingMesh, 2.5f, 0.14f));
        out.meshes.push_back(makeArrowhead(assets::kMarkerMesh, 0.32f, 0.55f));
        out.meshes.push_back(makeIsland(assets::kIslandMesh));
        // Down the outside from the apex, then the base.
        out.meshes.push_back(makeLathe(
            assets::kConeMesh,
            {{0, 1, 0.894f, 0.447f}, {0.5f, 0, 0.894f, 0.447f}, {0.5f, 0, 0, -1}, {0, 0, 0, -1}}, 10));
        out.meshes.push_back(makeCylinder(assets::kCylinderMesh, 0.5f, 1.f, 10));
        out.meshes.push_back(makeSphere(assets::kBallMesh, 0.5f, 8, 5));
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
        // Shop icons: a portrait of each character, painted from its mesh the
        // first time a renderer reads it (a headless run never does).
        for (int i = 0; i < assets::kCharacterCount; ++i)
            out.textures.push_back(std::make_shared<Texture>(
                assets::numbered("icon", i), kIconSize, kIconSize,
                [i] { return paintCharacterPortrait(*makeCharacterMesh(i), kIconSize); }));
        out.textures.push_back(
            makeCheckerTexture("finish_checker", 64, 16, 8, {1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}));
        // Drawn at about 90 reference pixels: 128 keeps it crisp on a large screen.
        out.textures.push_back(makeCoinTexture(assets::kCoinTexture, 128, {1.f, 0.78f, 0.16f, 1}));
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
    registerCharacters(library);
    registerAnimationAssets(library);
    registerGameSounds(library);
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
        // Water drifts and takes no shadows: its own shader.
        if (std::string_view(name) == assets::kWaterMaterial) m->setShader("water");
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
                          material(assets::kMarkerMaterial, {1, 0.85f, 0.2f, 1}, "unlit"));
    library.add<Material>(assets::kPadMaterial, material(assets::kPadMaterial, {0.3f, 0.95f, 1, 1}, "unlit"));
    library.add<Material>(assets::kBonusMaterial, material(assets::kBonusMaterial, {1, 0.78f, 0.1f, 1}));
    library.add<Material>(assets::kPushMaterial,
                          material(assets::kPushMaterial, {1, 0.3f, 0.55f, 1}, "unlit"));
    for (int t = 0; t < assets::kThemeCount; ++t) {
        const std::string a = "prop_" + std::to_string(t) + "_a", b = "prop_" + std::to_string(t) + "_b";
        library.add<Material>(a, material(a.c_str(), kPropColours[t][0]));
        library.add<Material>(b, material(b.c_str(), kPropColours[t][1]));
    }
    library.add<Material>(assets::kCloudMaterial, material(assets::kCloudMaterial, {1, 1, 1, 1}, "unlit"));
    library.add<Material>(assets::kCharacterMaterial, material(assets::kCharacterMaterial, {1, 1, 1, 1}));
    library.add<Material>(assets::kEffectMaterial,
                          material(assets::kEffectMaterial, {1, 1, 1, 1}, "particle"));
    // The burst's coins are the counter's sprite, untinted, so they read as
    // the same coins landing on it.
    auto coin = material(assets::kCoinMaterial, {1, 1, 1, 1}, "particle");
    coin->setTexture(kMainTex, library.get<Texture>(assets::kCoinTexture));
    library.add<Material>(assets::kCoinMaterial, coin);
}

}  // namespace bw
