#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct stbtt_fontinfo;

namespace bw::gl {

/// The distance field of one glyph as the atlas stores it: `width` × `height`
/// bytes, rows from the top, 128 on the outline, falling to 0 at the padding's
/// outer edge. A glyph without an outline (a space) has no pixels.
struct GlyphField {
    int width = 0;                ///< texels
    int height = 0;               ///< texels
    int xoff = 0;                 ///< left edge from the pen position, texels (x right)
    int yoff = 0;                 ///< top edge from the baseline, texels (y down)
    std::vector<uint8_t> pixels;  ///< width × height bytes; empty without an outline
};

/// Texels an em is rendered at; one atlas serves every size.
inline constexpr float kGlyphEmPixels = 36;
/// How far the field reaches on each side of the outline, texels.
inline constexpr int kGlyphPadding = 5;

/// Renders glyph `glyphIndex` of `font` with the atlas's parameters. The one
/// place those parameters are applied: the runtime atlas and the build-time
/// bake both call it, so a baked glyph is byte for byte the runtime one.
GlyphField renderGlyphField(const stbtt_fontinfo& font, int glyphIndex);

/// One glyph field baked at build time from the embedded UI font.
struct BakedGlyph {
    int glyphIndex;     ///< the font's glyph index (not the code point)
    int width, height;  ///< texels; 0 × 0 for a glyph without an outline
    int xoff, yoff;     ///< as in GlyphField
    uint32_t offset;    ///< first byte in `BakedGlyphs::pixels`
};

/// The glyph fields baked at build time (platform/render/gl/bake_glyphs.cpp)
/// from the same TTF as `uiFontData()`: the printable ASCII characters, so a
/// start-up renders none of the text it shows first. Empty in a build that
/// could not run the baker (cross-compiling); the atlas then renders them.
struct BakedGlyphs {
    size_t fontSize = 0;                 ///< byte size of the TTF they were baked from
    std::span<const BakedGlyph> glyphs;  ///< sorted by glyph index
    std::span<const uint8_t> pixels;     ///< every field's bytes, one after another
};

/// The fields baked from the embedded UI font (static storage).
const BakedGlyphs& bakedUiGlyphs();

}  // namespace bw::gl
