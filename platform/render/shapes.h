#pragma once
// Meshes and textures made by code: the game ships no model or image files.
// Every mesh is centred on its origin with smooth or flat normals as the shape
// wants, UVs in 0..1, and triangles wound as Mesh documents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/texture.h"
#include "platform/render/mesh.h"

namespace bw {

/// A box of full edge lengths `size`: 24 vertices (flat normals), UVs 0..1 on each face.
std::shared_ptr<Mesh> makeBox(std::string name, Vec3 size = Vec3(1.f));
/// A box of full edge lengths `size` whose edges and corners are rounded with
/// `radius` (clamped to half the smallest edge), `segments` ≥ 1 steps per 45°
/// of arc. A radius of 0 gives `makeBox`.
std::shared_ptr<Mesh> makeRoundedBox(std::string name, Vec3 size, float radius, int segments = 3);
/// An upright cylinder (axis y) with flat caps; `segments` ≥ 3 around.
std::shared_ptr<Mesh> makeCylinder(std::string name, float radius = 0.5f, float height = 2.f,
                                   int segments = 24);
/// A plane in x/z facing +y, `size` = (x extent, z extent), a grid of
/// `subdivisions` ≥ 1 quads per side (water and ground use finer grids).
std::shared_ptr<Mesh> makePlane(std::string name, Vec2 size = Vec2(10.f), int subdivisions = 1);
/// A UV sphere; `segments` ≥ 3 around, `rings` ≥ 2 from pole to pole.
std::shared_ptr<Mesh> makeSphere(std::string name, float radius = 0.5f, int segments = 24, int rings = 12);
/// An upright capsule (axis y): full `height` including both caps (at least
/// 2 × radius); `segments` ≥ 3 around, `rings` (even, ≥ 2) over both caps.
std::shared_ptr<Mesh> makeCapsule(std::string name, float radius = 0.5f, float height = 2.f,
                                  int segments = 24, int rings = 12);

/// A point of a profile turned about the y axis: radius and height, scene
/// units, and the normal's radial and vertical parts. A point repeated with
/// another normal makes a hard edge.
struct ProfilePoint {
    float r, y, nr, ny;
};
/// A surface of revolution (rings, arrows, domes) of `profile` turned about y
/// in `segments` ≥ 3 steps. The profile runs down the outside (its normals face
/// away from the axis), so the triangles face outward.
std::shared_ptr<Mesh> makeLathe(std::string name, const std::vector<ProfilePoint>& profile, int segments);
/// A `width` × `height` texture of one colour.
std::shared_ptr<Texture> makeSolidTexture(std::string name, int width, int height, Color color);
/// A checkerboard of `cells` × `cells` squares, colour `a` in the top-left one.
std::shared_ptr<Texture> makeCheckerTexture(std::string name, int width, int height, int cells, Color a,
                                            Color b);
/// Colour `top` at the first row blending linearly into `bottom` at the last.
std::shared_ptr<Texture> makeGradientTexture(std::string name, int width, int height, Color top,
                                             Color bottom);
/// Smooth value noise blending `a` (noise 0) into `b` (noise 1), three octaves
/// over a base lattice of `cells` × `cells`. It tiles seamlessly, so ground and
/// water can repeat it, and depends only on `seed`, not on the engine's random source.
std::shared_ptr<Texture> makeNoiseTexture(std::string name, int width, int height, Color a, Color b,
                                          uint32_t seed, int cells = 8);

}  // namespace bw
