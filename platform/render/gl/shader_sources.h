#pragma once
// GLSL ES 3.00 sources of the renderer's programs, written for this engine.
// Each is compiled with a few "#define" lines picking its variant (see
// ShaderLibrary); attribute locations follow gpu_cache.h.

namespace bw::gl::shaders {

/// Meshes, instanced: lit or unlit, water or not (uniforms), rigid or
/// skinned, with or without shadows and a separate emission map (defines:
/// SKINNED, MAX_BONES n, SHADOWS, EMISSION_MAP). Few programs means few
/// compiles: a software rasteriser compiles each one's pixel code on first use.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// Depth only, from the sun (shadow map). Defines: SKINNED, MAX_BONES n.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
/// The sky: a full-screen triangle at the far plane with a vertical gradient.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Camera-facing particle quads, instanced. Defines: MAIN_TEX.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// Canvas elements and world labels: flat or sprite quads with rounded
/// corners, distance-field text, discs and radial fills, one program each
/// (define UI_MODE n, a UiMode). A software rasteriser runs every branch of
/// a shader for every pixel, so one program for all four cost each glyph
/// the sprite, disc and sweep code too.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
/// The scaled 3D picture stretched over the screen: one full-screen triangle.
extern const char* const kStretchVertex;
extern const char* const kStretchFragment;

}  // namespace bw::gl::shaders
