#pragma once
// The coin sprite of the coin counter and of the coins the win burst sends to it.
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/texture.h"

namespace bw {

/// A coin seen face on, `size` × `size` pixels: a disc of colour `gold` with a
/// darker bevelled rim, a lighter face with an embossed ring, and a shine to
/// the upper left. Outside the disc it is transparent, with a one-pixel soft
/// edge; transparent pixels keep the rim's colour, so filtering draws no dark
/// fringe. Painted on first use.
std::shared_ptr<Texture> makeCoinTexture(std::string name, int size, Color gold);

}  // namespace bw
