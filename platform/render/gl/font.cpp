/*
 * Builds an atlas of glyph distance fields on demand and places text with it. glyph() is the
 * centre: it answers from a cache, or else takes a baked or freshly rendered field, packs it into
 * the pixel buffer and widens the range of changed rows that takeChangedRows hands out. Layout and
 * measuring decode UTF-8 and go through glyph(), so even measuring text can add to the atlas.
 * Glyph metrics are kept in em and multiplied by the pixel size only at layout.
 */
#include "platform/render/gl/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bw::gl {

// The font info points into the bytes given to the constructor, so those must outlive the atlas.
struct FontAtlas::Impl {
    stbtt_fontinfo info{};
    float scale = 1;  // font units → atlas texels at kEmPixels
};

FontAtlas::FontAtlas(std::span<const uint8_t> ttf, bool useBaked) : impl_(std::make_unique<Impl>()) {
    pixels_.assign(size_t(kAtlasSize) * size_t(kAtlasSize), 0);
    if (ttf.empty()) return;
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, ttf.data(), offset)) return;
    valid_ = true;
    // The bake was made from the bytes uiFontData() holds, in the same build.
    const BakedGlyphs& baked = bakedUiGlyphs();
    // Baked fields are found by glyph index, which means nothing in another font, so both the
    // buffer and its byte count must match.
    if (useBaked && ttf.data() == uiFontData().data() && baked.fontSize == ttf.size() &&
        !baked.glyphs.empty())
        baked_ = &baked;
    impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kEmPixels);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    // Font units to em: with 2048 units to the em, an ascender of 1900 becomes about 0.93. desc is
    // negative below the baseline, hence asc - desc in the line height.
    const float toEm = impl_->scale / kEmPixels;
    ascent_ = float(asc) * toEm;
    descent_ = float(desc) * toEm;
    lineHeight_ = float(asc - desc + gap) * toEm;
}

FontAtlas::~FontAtlas() = default;

float FontAtlas::fieldReach() const {
    return float(kPadding) / kEmPixels;
}

const Glyph& FontAtlas::glyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (valid_) {
        int index = stbtt_FindGlyphIndex(&impl_->info, int(cp));
        // A character the font lacks shows as a question mark rather than vanishing.
        if (index == 0 && cp > 32) index = stbtt_FindGlyphIndex(&impl_->info, '?');
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
        g.advance = float(adv) * impl_->scale / kEmPixels;
        GlyphField rendered;
        const uint8_t* sdf = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        if (const BakedGlyph* b = bakedField(index)) {
            w = b->width, h = b->height, xoff = b->xoff, yoff = b->yoff;
            sdf = baked_->pixels.data() + b->offset;
        } else {
            rendered = renderGlyphField(impl_->info, index);
            ++rendered_;
            w = rendered.width, h = rendered.height, xoff = rendered.xoff, yoff = rendered.yoff;
            sdf = rendered.pixels.data();
        }
        if (w > 0 && h > 0) {
            // Glyphs fill shelves from left to right with a texel between neighbours, so that
            // filtered sampling doesn't pick up the next one. A new shelf starts below the tallest
            // glyph of the last.
            if (shelfX_ + w + 1 > kAtlasSize) {
                shelfX_ = 0;
                shelfY_ += shelfH_ + 1;
                shelfH_ = 0;
            }
            // A glyph that no longer fits is still cached with its advance, so text keeps its
            // spacing and the field isn't rendered again.
            if (shelfY_ + h <= kAtlasSize) {
                for (int y = 0; y < h; ++y)
                    std::copy(sdf + y * w, sdf + y * w + w,
                              pixels_.begin() + (ptrdiff_t(shelfY_ + y) * kAtlasSize + shelfX_));
                // An empty range takes this shelf as its first row. With first 0 and end 40
                // pending, a glyph 30 high at row 41 leaves first at 0 and moves end to 71.
                changed_.first = changed_.end > changed_.first ? std::min(changed_.first, shelfY_) : shelfY_;
                changed_.end = std::max(changed_.end, shelfY_ + h);
                const float inv = 1.f / float(kAtlasSize);
                g.uvMin = Vec2(float(shelfX_), float(shelfY_)) * inv;
                g.uvMax = Vec2(float(shelfX_ + w), float(shelfY_ + h)) * inv;
                // yoff counts down from the baseline while the quad's y goes up: yoff = -30 and h
                // = 40 give a top at 30 and a bottom at -10 texels.
                g.quadMin = Vec2(float(xoff), -float(yoff + h)) / kEmPixels;
                g.quadMax = Vec2(float(xoff + w), -float(yoff)) / kEmPixels;
                g.visible = true;
                shelfX_ += w + 1;
                shelfH_ = std::max(shelfH_, h);
                ++version_;
            }
        }
    }
    return glyphs_.emplace(cp, g).first->second;
}

// Works through the printable ASCII characters over several calls and returns true once none is
// left; nextPrintable_ keeps the place. Only real renders are charged to the budget, so baked
// fields are still copied when it is spent.
bool FontAtlas::addPrintable(int budget) {
    for (; nextPrintable_ <= 0x7e; ++nextPrintable_) {
        if (glyphs_.count(nextPrintable_)) continue;
        const bool copied = valid_ && bakedField(stbtt_FindGlyphIndex(&impl_->info, int(nextPrintable_)));
        if (budget <= 0 && !copied) return false;
        const int before = rendered_;
        glyph(nextPrintable_);
        budget -= rendered_ - before;
    }
    return true;
}

FontAtlas::Rows FontAtlas::takeChangedRows() {
    return std::exchange(changed_, Rows{});
}

const BakedGlyph* FontAtlas::bakedField(int glyphIndex) const {
    if (!baked_) return nullptr;
    const auto& list = baked_->glyphs;
    // The search needs ascending glyph indices; bake_glyphs writes them from a std::map, which
    // keeps that order.
    auto it = std::lower_bound(list.begin(), list.end(), glyphIndex,
                               [](const BakedGlyph& b, int index) { return b.glyphIndex < index; });
    return it != list.end() && it->glyphIndex == glyphIndex ? &*it : nullptr;
}

float FontAtlas::kerning(uint32_t a, uint32_t b) const {
    if (!valid_) return 0;
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->scale / kEmPixels;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte's top bits give the number of continuation bytes: 0xE2 >> 4 is 14, so 2
        // follow. E2 82 AC then builds up 0x2, 0x82 and finally 0x20AC.
        const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = uint8_t(s[i + size_t(k)]);
            if ((d >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Skips only the lead byte, so a good character after it survives: C3 41 gives U+FFFD and
        // then A.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range
    float width = 0;            // em
};

// Kerning counts only between characters inside the range, just as layoutText advances, so centred
// and right-aligned lines end up where they were measured.
float runWidth(FontAtlas& font, const std::vector<uint32_t>& cps, size_t begin, size_t end) {
    float w = 0;
    for (size_t i = begin; i < end; ++i) {
        w += font.glyph(cps[i]).advance;
        if (i + 1 < end) w += font.kerning(cps[i], cps[i + 1]);
    }
    return w;
}

// Breaks at '\n' and, when a line grows past `maxWidth` (em; 0 = never), at
// the last space before it. Trailing spaces do not count toward the width.
std::vector<Line> breakLines(FontAtlas& font, const std::vector<uint32_t>& cps, float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    // Equality is allowed so that text ending in a newline gets an empty last line.
    while (start <= cps.size()) {
        size_t end = start;
        size_t lastSpace = std::string_view::npos;
        float width = 0;
        while (end < cps.size() && cps[end] != '\n') {
            const float next = width + font.glyph(cps[end]).advance;
            // With a width of 5 and advances of 1, "abc def" reaches 6 at the e and goes back to
            // the space at index 3. A word with no space before it on its line runs past the
            // width.
            if (maxWidth > 0 && next > maxWidth && cps[end] != ' ' && lastSpace != std::string_view::npos) {
                end = lastSpace;
                break;
            }
            if (cps[end] == ' ') lastSpace = end;
            width = next;
            ++end;
        }
        size_t trimmed = end;
        while (trimmed > start && cps[trimmed - 1] == ' ') --trimmed;
        lines.push_back({start, trimmed, runWidth(font, cps, start, trimmed)});
        if (end >= cps.size()) break;
        start = end + 1;  // past the '\n' or the breaking space
    }
    return lines;
}

}  // namespace

void layoutText(FontAtlas& font, std::string_view text, float pixelSize, Vec2 boxMin, Vec2 boxSize,
                TextAnchor anchor, std::vector<PlacedGlyph>& out) {
    if (text.empty() || pixelSize <= 0) return;
    const std::vector<uint32_t> cps = decodeUtf8(text);
    const std::vector<Line> lines = breakLines(font, cps, boxSize.x > 0 ? boxSize.x / pixelSize : 0);
    // The value packs row times 3 plus column: 5 is row 1 and column 2, middle right.
    const int a = int(anchor);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    const float blockHeight = font.ascent() - font.descent() + float(lines.size() - 1) * font.lineHeight();
    const float top = boxMin.y + boxSize.y;
    // y grows upwards and the block hangs down from blockTop. Text taller than the box is not
    // clipped.
    float blockTop = row == 0   ? top
                     : row == 1 ? boxMin.y + boxSize.y * 0.5f + blockHeight * pixelSize * 0.5f
                                : boxMin.y + blockHeight * pixelSize;
    float baseline = blockTop - font.ascent() * pixelSize;
    for (const Line& line : lines) {
        const float w = line.width * pixelSize;
        float x = column == 0   ? boxMin.x
                  : column == 1 ? boxMin.x + (boxSize.x - w) * 0.5f
                                : boxMin.x + boxSize.x - w;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = font.glyph(cps[i]);
            if (g.visible) {
                PlacedGlyph p;
                p.min = Vec2(x, baseline) + g.quadMin * pixelSize;
                p.max = Vec2(x, baseline) + g.quadMax * pixelSize;
                p.uvMin = g.uvMin;
                p.uvMax = g.uvMax;
                out.push_back(p);
            }
            x += g.advance * pixelSize;
            if (i + 1 < line.end) x += font.kerning(cps[i], cps[i + 1]) * pixelSize;
        }
        baseline -= font.lineHeight() * pixelSize;
    }
}

// Treats the text as a single line, without wrapping, and returns pixels.
float measureLine(FontAtlas& font, std::string_view text, float pixelSize) {
    const std::vector<uint32_t> cps = decodeUtf8(text);
    return runWidth(font, cps, 0, cps.size()) * pixelSize;
}

}  // namespace bw::gl
