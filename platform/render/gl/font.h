#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/glyph_sdf.h"
#include "platform/ui/text.h"

namespace bw::gl {

/// The bytes of the UI font embedded at build time (DejaVu Sans Bold).
std::span<const uint8_t> uiFontData();

/// One glyph of the atlas. Metrics are in em units (1 = the font size), y up
/// from the baseline; the quad includes the distance field's padding.
struct Glyph {
    Vec2 quadMin{0.f};     ///< lower-left corner of the quad from the pen position, em
    Vec2 quadMax{0.f};     ///< upper-right corner, em
    Vec2 uvMin{0.f};       ///< atlas coordinates of quadMin's corner (u right, v down)
    Vec2 uvMax{0.f};       ///< atlas coordinates of quadMax's corner
    float advance = 0;     ///< pen advance, em
    bool visible = false;  ///< false for blanks (space) and missing glyphs
};

/// A glyph placed by `layoutText`: a quad in pixels (y up) and its atlas corners.
struct PlacedGlyph {
    Vec2 min{0.f};    ///< lower-left corner, pixels
    Vec2 max{0.f};    ///< upper-right corner, pixels
    Vec2 uvMin{0.f};  ///< atlas coordinates at `min`'s corner column and `max`'s row
    Vec2 uvMax{0.f};  ///< atlas coordinates at `max`'s corner column and `min`'s row
};

/// A signed distance field atlas of the embedded font. Glyphs enter the atlas
/// on first use (a screen shows a few dozen), packed in that order. For the
/// embedded UI font the fields of the printable ASCII characters were rendered
/// at build time (`bakedUiGlyphs()`) and are only copied in; any other
/// character, or another font, is rendered then. Either way the atlas holds
/// the same bytes in the same places. One atlas serves every size: the field
/// is sharp when scaled. CPU side only; the renderer uploads `pixels()` when
/// `version()` changes.
class FontAtlas {
public:
    /// Loads the font from `ttf` (which must outlive the atlas); a font that
    /// does not parse leaves `valid()` false and every glyph blank. The baked
    /// fields are used when `ttf` is `uiFontData()` and `useBaked` holds.
    explicit FontAtlas(std::span<const uint8_t> ttf, bool useBaked = true);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// True when the font parsed.
    bool valid() const { return valid_; }
    /// The glyph for Unicode code point `cp`, rendered into the atlas now if new.
    const Glyph& glyph(uint32_t cp);
    /// Kerning between two code points, em.
    float kerning(uint32_t a, uint32_t b) const;
    /// Ascent above the baseline, em.
    float ascent() const { return ascent_; }
    /// Descent below the baseline (negative), em.
    float descent() const { return descent_; }
    /// Distance between baselines, em.
    float lineHeight() const { return lineHeight_; }

    /// Atlas width and height in texels (one byte each: the distance, 128 on the outline).
    int size() const { return kAtlasSize; }
    /// The atlas texels, row by row from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Bumped whenever glyphs were added.
    uint32_t version() const { return version_; }
    /// How far the field reaches on each side of the outline, em (for outlines).
    float fieldReach() const;

    static constexpr int kAtlasSize = 1024;             ///< square atlas edge, texels
    static constexpr float kEmPixels = kGlyphEmPixels;  ///< em size the field is rendered at, texels
    static constexpr int kPadding = kGlyphPadding;      ///< field reach around a glyph, texels
    /// Glyphs rendered at run time so far (not copied from the bake).
    int glyphsRendered() const { return rendered_; }

    /// Puts the printable ASCII characters (the characters of the game's
    /// texts) into the atlas ahead of their first use, rendering at most
    /// `budget` fields this call (copies of baked ones are free); true once
    /// all are in. Where nothing is baked (a cross build) a text first shown
    /// mid-race would otherwise render its glyphs in that frame.
    bool addPrintable(int budget);

    /// A band of atlas rows, [first, end) from the top; empty when end <= first.
    struct Rows {
        int first = 0;
        int end = 0;
    };
    /// The rows written since the last call, which forgets them: the renderer
    /// uploads only those (all of them before the first call).
    Rows takeChangedRows();

private:
    const BakedGlyph* bakedField(int glyphIndex) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool valid_ = false;
    float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    uint32_t version_ = 1;
    const BakedGlyphs* baked_ = nullptr;
    int rendered_ = 0;
    uint32_t nextPrintable_ = 0x20;
    Rows changed_{0, kAtlasSize};  // all of it, before the first upload
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);

/// Lays `text` out in the box from `boxMin` of size `boxSize` (pixels, y up)
/// at `pixelSize` pixels per em, aligned by `anchor`: words wrap at the box's
/// width, '\n' breaks a line, lines are centred, left or right aligned.
/// Appends the visible glyphs to `out`.
void layoutText(FontAtlas& font, std::string_view text, float pixelSize, Vec2 boxMin, Vec2 boxSize,
                TextAnchor anchor, std::vector<PlacedGlyph>& out);

/// Width in pixels of one line of `text` at `pixelSize` (no wrapping).
float measureLine(FontAtlas& font, std::string_view text, float pixelSize);

}  // namespace bw::gl
