#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

/// Every program the renderer uses, kept for the renderer's life. Each is
/// built on first use, or ahead of it by `warmUp`: a program first asked for
/// in the middle of a race would make that frame wait for the driver.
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
    /// One step of building every program there is, ahead of its first use;
    /// true once all are built (further calls do nothing). Each step starts
    /// one program; the last finishes all the started ones at once, so a
    /// driver that works apart from the caller (a browser's GPU process,
    /// where every finish waits for all it was given) makes the caller wait
    /// once, not once a program.
    bool warmUp();
    /// The first build failure, for the log; empty when all built.
    const std::string& lastError() const { return error_; }
    /// Bones a skinned draw may use.
    int maxBones() const { return maxBones_; }

private:
    // What makes one program: its key in the library, its sources and defines.
    struct Recipe {
        uint32_t key;
        const char* vs;
        const char* fs;
        std::string defines;
    };
    static uint32_t meshKey(uint32_t variant);
    Recipe meshRecipe(uint32_t key) const;
    Recipe depthRecipe(bool skinned) const;
    Recipe particleRecipe(bool textured) const;
    Recipe uiRecipe(int mode) const;
    Recipe skyRecipe() const;
    std::vector<Recipe> everyRecipe() const;
    template <class Make>
    Program* get(uint32_t key, Make&& make);
    Program* finish(uint32_t key, Program& p);
    std::string boneDefine() const;

    int maxBones_;
    std::map<uint32_t, Program> programs_;  // built, or started by warmUp and not yet finished
    std::vector<Recipe> warming_;           // what warmUp has still to start
    bool warmed_ = false;
    std::map<uint32_t, bool> failed_;
    std::string error_;
};

}  // namespace bw::gl
