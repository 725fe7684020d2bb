#pragma once
#include <cstdint>
#include <vector>

namespace bw::gl {

/// The next smaller mip level of an RGBA8 image of `width` × `height`
/// (rows of `width` × 4 bytes): each texel the mean of a 2 × 2 block, rows
/// first, each mean rounded half up (the result llvmpipe's glGenerateMipmap
/// gives, byte for byte). A side of 1 stays 1 and its block repeats the edge.
std::vector<uint8_t> halveRgba(const std::vector<uint8_t>& pixels, int width, int height);

/// True when `n` is a power of two (and positive).
inline bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace bw::gl
