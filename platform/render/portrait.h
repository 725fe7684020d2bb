#pragma once
// A small software rasteriser for still pictures of a mesh (shop icons),
// so they need no GPU and come out the same on every machine.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace bw {

/// What a portrait shows of its mesh: the mesh turned by `turn` about its
/// origin and seen along −z, in a square window from `bottom` to `top`
/// (mesh heights after the turn), as wide as it is high and centred on x = 0.
struct PortraitView {
    Quat turn{1, 0, 0, 0};
    float top = 1;
    float bottom = 0;
    Vec3 light{0, 0, 1};  ///< toward the light, after the turn (normalised)
};

/// A `size` × `size` RGBA8 picture of `mesh` (rows from the top): its vertex
/// colours under a soft light (half ambient), nearer triangles in front,
/// drawn at twice the size and averaged down so edges come out smooth.
/// Alpha is the covered fraction of each pixel; what nothing covers stays
/// transparent black.
std::vector<uint8_t> paintPortrait(const Mesh& mesh, const PortraitView& view, int size);

}  // namespace bw
