#include "platform/render/gl/shader_library.h"

#include "platform/render/gl/shader_sources.h"

namespace bw::gl {

namespace {
// Keys of the programs that are not mesh variants, above every mesh bit.
constexpr uint32_t kDepthKey = 1u << 16;
constexpr uint32_t kSkyKey = 2u << 16;
constexpr uint32_t kParticleKey = 3u << 16;
constexpr uint32_t kUiKey = 4u << 16;
}  // namespace

std::string ShaderLibrary::boneDefine() const {
    return "#define MAX_BONES " + std::to_string(maxBones_) + "\n";
}

Program* ShaderLibrary::build(uint32_t key, const char* vs, const char* fs, const std::string& defines) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return &it->second;
    if (failed_.count(key)) return nullptr;
    Program p;
    std::string err;
    if (!p.build(vs, fs, defines, err)) {
        failed_[key] = true;
        if (error_.empty()) error_ = err;
        return nullptr;
    }
    return &programs_.emplace(key, std::move(p)).first->second;
}

Program* ShaderLibrary::mesh(uint32_t v) {
    // Only what changes the code makes a program; lit, water and the
    // texture slots are uniforms (an empty slot is a white texture).
    const bool separateEmission = (v & kVariantEmission) && !(v & kVariantEmissionIsMain);
    const bool shadows = (v & kVariantShadows) && (v & kVariantLit);
    const uint32_t key =
        (v & kVariantSkinned) | (shadows ? kVariantShadows : 0u) | (separateEmission ? kVariantEmission : 0u);
    std::string d;
    if (key & kVariantSkinned) d += "#define SKINNED\n" + boneDefine();
    if (key & kVariantShadows) d += "#define SHADOWS\n";
    if (key & kVariantEmission) d += "#define EMISSION_MAP\n";
    return build(key, shaders::kMeshVertex, shaders::kMeshFragment, d);
}

Program* ShaderLibrary::depth(bool skinned) {
    return build(kDepthKey | (skinned ? kVariantSkinned : 0u), shaders::kDepthVertex, shaders::kDepthFragment,
                 skinned ? "#define SKINNED\n" + boneDefine() : std::string());
}

Program* ShaderLibrary::sky() {
    return build(kSkyKey, shaders::kSkyVertex, shaders::kSkyFragment, "");
}

Program* ShaderLibrary::particles(bool textured) {
    return build(kParticleKey | (textured ? kVariantMainTex : 0u), shaders::kParticleVertex,
                 shaders::kParticleFragment, textured ? "#define MAIN_TEX\n" : "");
}

Program* ShaderLibrary::ui(int mode) {
    return build(kUiKey | uint32_t(mode), shaders::kUiVertex, shaders::kUiFragment,
                 "#define UI_MODE " + std::to_string(mode) + "\n");
}

}  // namespace bw::gl
