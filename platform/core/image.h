#pragma once
#include <cstdint>
#include <vector>

namespace bw {

/// An RGB8 image: 3 bytes a pixel, rows from the top down, no padding. What a
/// frame capture gives (the renderer) and what a screenshot encodes (the device).
struct RgbImage {
    int width = 0;                ///< pixels
    int height = 0;               ///< pixels
    std::vector<uint8_t> pixels;  ///< width × height × 3 bytes, r g b
};

}  // namespace bw
