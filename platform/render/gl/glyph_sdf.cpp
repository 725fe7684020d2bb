#include "platform/render/gl/glyph_sdf.h"

#include <stb/stb_truetype.h>

#include <algorithm>

namespace bw::gl {

GlyphField renderGlyphField(const stbtt_fontinfo& font, int glyphIndex) {
    GlyphField f;
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kGlyphEmPixels);
    // 128 on the outline, falling by 128 / padding per texel outward: the
    // field spans exactly the padding on either side.
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&font, scale, glyphIndex, kGlyphPadding, 128, 128.f / float(kGlyphPadding),
                          &f.width, &f.height, &f.xoff, &f.yoff);
    if (sdf && f.width > 0 && f.height > 0)
        f.pixels.assign(sdf, sdf + size_t(f.width) * size_t(f.height));
    else
        f = GlyphField{};
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return f;
}

}  // namespace bw::gl
