#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/render/gl/shader.h"

namespace bw::gl {

/// Variant bits of the mesh program.
enum MeshVariant : uint32_t {
    kVariantLit = 1u << 0,             ///< sun, ambient and shadows; off for "unlit"
    kVariantMainTex = 1u << 1,         ///< samples _MainTex
    kVariantEmission = 1u << 2,        ///< adds _EmissionMap
    kVariantSkinned = 1u << 3,         ///< bone palette skinning
    kVariantWater = 1u << 4,           ///< world-space, scrolling texture coordinates
    kVariantShadows = 1u << 5,         ///< samples the shadow map
    kVariantEmissionIsMain = 1u << 6,  ///< _EmissionMap is the _MainTex texture: one sample serves both
};

/// Every program the renderer uses, compiled on first use (a level needs a
/// handful of the mesh variants) and kept for the renderer's life.
class ShaderLibrary {
public:
    /// `maxBones` sizes the bone palette of the skinned variants.
    explicit ShaderLibrary(int maxBones) : maxBones_(maxBones) {}

    /// The mesh program for `variant` (MeshVariant bits; the program depends
    /// only on skinning, shadows and a separate emission map, the rest are
    /// uniforms); nullptr when it failed to build (the reason is in `lastError`).
    Program* mesh(uint32_t variant);
    /// The depth-only program, rigid or skinned.
    Program* depth(bool skinned);
    Program* sky();                     ///< the sky gradient
    Program* particles(bool textured);  ///< camera-facing particle quads
    /// Canvas elements and world labels, one program per UiMode (`mode`).
    Program* ui(int mode);
    /// The first build failure, for the log; empty when all built.
    const std::string& lastError() const { return error_; }
    /// Bones a skinned draw may use.
    int maxBones() const { return maxBones_; }

private:
    Program* build(uint32_t key, const char* vs, const char* fs, const std::string& defines);
    std::string boneDefine() const;

    int maxBones_;
    std::map<uint32_t, Program> programs_;
    std::map<uint32_t, bool> failed_;
    std::string error_;
};

}  // namespace bw::gl
