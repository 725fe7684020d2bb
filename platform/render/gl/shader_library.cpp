/*
 * Builds GL programs on demand and keeps them in a map under a 32-bit key: the high half picks the
 * family, the low bits the variant. Each public getter works out its key and hands `get` a lambda
 * that makes the recipe. `get` returns a finished program, finishes one that `warmUp` started, or
 * builds a new one. Both routes share `programs_` and `failed_`, so neither repeats the other's
 * work or retries a failed key.
 */
#include "platform/render/gl/shader_library.h"

#include <algorithm>

#include "platform/render/gl/shader_sources.h"
#include "platform/render/gl/ui_batch.h"

namespace bw::gl {

namespace {
// Keys of the programs that are not mesh variants, above every mesh bit.
constexpr uint32_t kDepthKey = 1u << 16;
constexpr uint32_t kSkyKey = 2u << 16;
// The families count up rather than take a bit each: 3u << 16 equals kDepthKey | kSkyKey, so a
// family cannot be told by testing one bit.
constexpr uint32_t kParticleKey = 3u << 16;
constexpr uint32_t kUiKey = 4u << 16;

uint32_t depthKey(bool skinned) {
    return kDepthKey | (skinned ? kVariantSkinned : 0u);
}
uint32_t particleKey(bool textured) {
    return kParticleKey | (textured ? kVariantMainTex : 0u);
}
// The mode must stay within 0 to 65535, or it would spill into the family's half of the key.
uint32_t uiKey(int mode) {
    return kUiKey | uint32_t(mode);
}
}  // namespace

std::string ShaderLibrary::boneDefine() const {
    return "#define MAX_BONES " + std::to_string(maxBones_) + "\n";
}

// Folds variants that need the same code onto one key. Lit, main texture, shadows, emission and
// emission-is-main (1 + 2 + 32 + 4 + 64 = 103) give 32, shadows alone.
uint32_t ShaderLibrary::meshKey(uint32_t v) {
    // Only what changes the code makes a program; lit, water and the
    // texture slots are uniforms (an empty slot is a white texture).
    const bool separateEmission = (v & kVariantEmission) && !(v & kVariantEmissionIsMain);
    // Unlit surfaces have no sun term for a shadow to take away, so the bit is dropped without
    // kVariantLit.
    const bool shadows = (v & kVariantShadows) && (v & kVariantLit);
    return (v & kVariantSkinned) | (shadows ? kVariantShadows : 0u) |
           (separateEmission ? kVariantEmission : 0u);
}

// Expects a key already reduced by `meshKey`; a raw variant mask would build the same program
// again under a second key.
ShaderLibrary::Recipe ShaderLibrary::meshRecipe(uint32_t key) const {
    std::string d;
    if (key & kVariantSkinned) d += "#define SKINNED\n" + boneDefine();
    if (key & kVariantShadows) d += "#define SHADOWS\n";
    if (key & kVariantEmission) d += "#define EMISSION_MAP\n";
    return {key, shaders::kMeshVertex, shaders::kMeshFragment, d};
}

ShaderLibrary::Recipe ShaderLibrary::depthRecipe(bool skinned) const {
    return {depthKey(skinned), shaders::kDepthVertex, shaders::kDepthFragment,
            skinned ? "#define SKINNED\n" + boneDefine() : std::string()};
}

ShaderLibrary::Recipe ShaderLibrary::skyRecipe() const {
    return {kSkyKey, shaders::kSkyVertex, shaders::kSkyFragment, ""};
}

ShaderLibrary::Recipe ShaderLibrary::particleRecipe(bool textured) const {
    return {particleKey(textured), shaders::kParticleVertex, shaders::kParticleFragment,
            textured ? "#define MAIN_TEX\n" : ""};
}

ShaderLibrary::Recipe ShaderLibrary::uiRecipe(int mode) const {
    return {uiKey(mode), shaders::kUiVertex, shaders::kUiFragment,
            "#define UI_MODE " + std::to_string(mode) + "\n"};
}

std::vector<ShaderLibrary::Recipe> ShaderLibrary::everyRecipe() const {
    std::vector<Recipe> all;
    // kVariantLit goes in with each combination because `meshKey` would otherwise drop the shadows
    // bit and yield duplicates.
    for (const uint32_t skinned : {0u, uint32_t(kVariantSkinned)})
        for (const uint32_t shadows : {0u, uint32_t(kVariantShadows)})
            for (const uint32_t emission : {0u, uint32_t(kVariantEmission)})
                all.push_back(meshRecipe(meshKey(kVariantLit | skinned | shadows | emission)));
    for (const bool skinned : {false, true}) all.push_back(depthRecipe(skinned));
    all.push_back(skyRecipe());
    for (const bool textured : {false, true}) all.push_back(particleRecipe(textured));
    // A mode numbered past Radial would be left out of the warm-up and built on first use.
    for (int mode = 0; mode <= int(UiMode::Radial); ++mode) all.push_back(uiRecipe(mode));
    return all;
}

// On failure the entry is erased, so `p` dangles afterwards: callers must go by the returned
// pointer.
Program* ShaderLibrary::finish(uint32_t key, Program& p) {
    std::string err;
    if (p.finish(err)) return &p;
    failed_[key] = true;
    if (error_.empty()) error_ = err;
    programs_.erase(key);
    return nullptr;
}

template <class Make>
Program* ShaderLibrary::get(uint32_t key, Make&& make) {
    // Asked for by every draw: the recipe (its strings) is made only for a program not yet there.
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.started() ? finish(key, it->second) : &it->second;
    // A failed key is answered at once, so a broken shader is not compiled again for each draw.
    if (failed_.count(key)) return nullptr;
    const Recipe r = make();
    Program& p = programs_[key];
    p.start(r.vs, r.fs, r.defines);
    return finish(key, p);
}

bool ShaderLibrary::warmUp() {
    if (warmed_) return true;
    // The list is empty here only on the first call, since `false` is returned only while entries
    // remain.
    if (warming_.empty()) {
        // Started now (not at construction): the bone count is known.
        for (Recipe& r : everyRecipe())
            if (!programs_.count(r.key) && !failed_.count(r.key)) warming_.push_back(std::move(r));
        // Reversed so that `pop_back` takes the recipes in their listed order.
        std::reverse(warming_.begin(), warming_.end());
    }
    while (!warming_.empty()) {
        const Recipe r = std::move(warming_.back());
        warming_.pop_back();
        // Built meanwhile by a first use, or failed: nothing to start.
        if (programs_.count(r.key) || failed_.count(r.key)) continue;
        programs_[r.key].start(r.vs, r.fs, r.defines);
        // After the last start, control falls through to the finishing below in the same call.
        if (!warming_.empty()) return false;
    }
    // Keys are gathered first because a failing `finish` erases from the map this loop walks.
    std::vector<uint32_t> started;
    for (auto& [key, p] : programs_)
        if (p.started()) started.push_back(key);
    for (const uint32_t key : started) finish(key, programs_.at(key));
    warmed_ = true;
    return true;
}

Program* ShaderLibrary::mesh(uint32_t v) {
    const uint32_t key = meshKey(v);
    return get(key, [&] { return meshRecipe(key); });
}

Program* ShaderLibrary::depth(bool skinned) {
    return get(depthKey(skinned), [&] { return depthRecipe(skinned); });
}

Program* ShaderLibrary::sky() {
    return get(kSkyKey, [&] { return skyRecipe(); });
}

Program* ShaderLibrary::particles(bool textured) {
    return get(particleKey(textured), [&] { return particleRecipe(textured); });
}

Program* ShaderLibrary::ui(int mode) {
    return get(uiKey(mode), [&] { return uiRecipe(mode); });
}

}  // namespace bw::gl
