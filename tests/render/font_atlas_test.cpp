// The glyph fields baked at build time from the UI font are the ones the
// atlas would render at run time, and an atlas fed from the bake holds the
// same bytes in the same places as one that renders every glyph.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <string>

#include "platform/render/gl/font.h"
#include "platform/render/gl/glyph_sdf.h"

namespace bw::gl {
namespace {

TEST(BakedGlyphs, CoverPrintableAsciiAndEqualTheFieldsRenderedAtRunTime) {
    const BakedGlyphs& baked = bakedUiGlyphs();
    const auto ttf = uiFontData();
    ASSERT_EQ(baked.fontSize, ttf.size());
    stbtt_fontinfo font{};
    ASSERT_TRUE(stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)));
    for (int cp = 0x20; cp <= 0x7e; ++cp) {
        const int index = stbtt_FindGlyphIndex(&font, cp);
        ASSERT_NE(index, 0) << "the font lacks '" << char(cp) << "'";
        const BakedGlyph* b = nullptr;
        for (const BakedGlyph& g : baked.glyphs)
            if (g.glyphIndex == index) b = &g;
        ASSERT_NE(b, nullptr) << "no baked field for '" << char(cp) << "'";
        const GlyphField f = renderGlyphField(font, index);
        EXPECT_EQ(b->width, f.width) << char(cp);
        EXPECT_EQ(b->height, f.height) << char(cp);
        EXPECT_EQ(b->xoff, f.xoff) << char(cp);
        EXPECT_EQ(b->yoff, f.yoff) << char(cp);
        ASSERT_LE(size_t(b->offset) + f.pixels.size(), baked.pixels.size());
        EXPECT_TRUE(std::equal(f.pixels.begin(), f.pixels.end(), baked.pixels.begin() + b->offset))
            << "the baked field of '" << char(cp) << "' differs from the rendered one";
    }
}

TEST(BakedGlyphs, GiveTheAtlasTheBytesAndPlacesOfRenderedGlyphs) {
    FontAtlas bakedAtlas(uiFontData());
    FontAtlas renderedAtlas(uiFontData(), false);
    // Baked and not (a character outside ASCII, one the font lacks), in a
    // first-use order of their own.
    const std::string text = "Level 12: 1250 coins \xC3\xA9\xE2\x82\xAC\xE4\xB8\x80 Hold & drag ~{|}";
    for (uint32_t cp : decodeUtf8(text)) {
        const Glyph& a = bakedAtlas.glyph(cp);
        const Glyph& b = renderedAtlas.glyph(cp);
        EXPECT_EQ(a.visible, b.visible) << cp;
        EXPECT_EQ(a.uvMin, b.uvMin) << cp;
        EXPECT_EQ(a.uvMax, b.uvMax) << cp;
        EXPECT_EQ(a.quadMin, b.quadMin) << cp;
        EXPECT_EQ(a.quadMax, b.quadMax) << cp;
        EXPECT_EQ(a.advance, b.advance) << cp;
    }
    EXPECT_EQ(bakedAtlas.version(), renderedAtlas.version());
    EXPECT_TRUE(bakedAtlas.pixels() == renderedAtlas.pixels());
    // Only é and € were rendered: 一, which the font lacks, shows as the baked '?'.
    EXPECT_EQ(bakedAtlas.glyphsRendered(), 2);
    EXPECT_GT(renderedAtlas.glyphsRendered(), 20);
}

// Ahead of first use the printable characters go in a budget of rendered
// fields at a time (a copy from the bake is free), and the renderer is told
// which rows to upload again: only those the new glyphs went into.
TEST(FontAtlasAhead, AddsThePrintableCharactersInSteps) {
    FontAtlas rendered(uiFontData(), false);
    EXPECT_EQ(rendered.takeChangedRows().end, FontAtlas::kAtlasSize);  // all of it, before the first upload
    rendered.glyph('W');
    const FontAtlas::Rows first = rendered.takeChangedRows();
    EXPECT_EQ(first.first, 0);
    EXPECT_GT(first.end, 0);
    EXPECT_LT(first.end, FontAtlas::kAtlasSize / 8);
    EXPECT_EQ(rendered.takeChangedRows().end, 0) << "the rows are forgotten once taken";
    int steps = 0;
    while (!rendered.addPrintable(6)) {
        ++steps;
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, 15);  // 94 characters left, 6 a step
    EXPECT_EQ(rendered.glyphsRendered(), 95);
    EXPECT_GT(rendered.takeChangedRows().end, first.end);
    const int before = rendered.glyphsRendered();
    for (uint32_t cp = 0x20; cp <= 0x7e; ++cp) rendered.glyph(cp);
    EXPECT_EQ(rendered.glyphsRendered(), before) << "every printable character was in";
    EXPECT_EQ(rendered.takeChangedRows().end, 0);

    FontAtlas baked(uiFontData());
    EXPECT_TRUE(baked.addPrintable(0));
    EXPECT_EQ(baked.glyphsRendered(), 0);
}

}  // namespace
}  // namespace bw::gl
