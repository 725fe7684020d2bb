/*
 * Averages an image down to half size; feeding each result back in builds a whole mip chain.
 */
#include "platform/render/gl/mip_chain.h"

#include <algorithm>

namespace bw::gl {

std::vector<uint8_t> halveRgba(const std::vector<uint8_t>& src, int w, int h) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    std::vector<uint8_t> dst(size_t(nw) * size_t(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        const uint8_t* row0 = &src[size_t(std::min(2 * y, h - 1)) * size_t(w) * 4];
        const uint8_t* row1 = &src[size_t(std::min(2 * y + 1, h - 1)) * size_t(w) * 4];
        uint8_t* out = &dst[size_t(y) * size_t(nw) * 4];
        for (int x = 0; x < nw; ++x) {
            // Clamping matters only for a side of 1; a width of 5 gives 2 texels and never reads
            // column 4.
            const size_t a = size_t(std::min(2 * x, w - 1)) * 4, b = size_t(std::min(2 * x + 1, w - 1)) * 4;
            for (size_t k = 0; k < 4; ++k) {
                // Rounding twice can lift the result: 0, 1 over 0, 0 gives top 1, bottom 0 and a
                // final 1.
                const int top = (row0[a + k] + row0[b + k] + 1) / 2;
                const int bottom = (row1[a + k] + row1[b + k] + 1) / 2;
                out[size_t(x) * 4 + k] = uint8_t((top + bottom + 1) / 2);
            }
        }
    }
    return dst;
}

}  // namespace bw::gl
