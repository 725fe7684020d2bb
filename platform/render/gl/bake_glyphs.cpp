// Build-time tool: renders the distance fields of the UI font's printable
// ASCII glyphs and writes them as a C++ source defining bw::gl::bakedUiGlyphs(),
// so the game's first frames lay out their text without rendering a glyph.
//   bake_glyphs FONT.ttf OUT.cpp
#include <stb/stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/render/gl/glyph_sdf.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake_glyphs FONT.ttf OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    stbtt_fontinfo font{};
    const int offset = ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font, ttf.data(), offset)) {
        std::fprintf(stderr, "bake_glyphs: %s is not a TrueType font\n", argv[1]);
        return 1;
    }
    // Keyed by glyph index: the atlas looks fields up after mapping the code
    // point (and a missing one to '?'), and characters may share a glyph.
    std::map<int, bw::gl::GlyphField> fields;
    for (int cp = 0x20; cp <= 0x7e; ++cp) {
        const int index = stbtt_FindGlyphIndex(&font, cp);
        if (index != 0 && !fields.count(index)) fields.emplace(index, bw::gl::renderGlyphField(font, index));
    }

    std::string out;
    out += "// Generated at build time by bake_glyphs from ";
    out += std::string(argv[1]).substr(std::string(argv[1]).find_last_of('/') + 1);
    out += "; do not edit.\n#include \"platform/render/gl/glyph_sdf.h\"\n\nnamespace bw::gl {\nnamespace {\n";
    out += "const uint8_t kPixels[] = {";
    size_t bytes = 0;
    for (const auto& [index, f] : fields)
        for (uint8_t b : f.pixels) {
            out += (bytes++ % 32 == 0) ? "\n" : "";
            out += std::to_string(b) + ",";
        }
    if (bytes == 0) out += "0";
    out += "\n};\nconst BakedGlyph kGlyphs[] = {\n";
    uint32_t at = 0;
    for (const auto& [index, f] : fields) {
        out += "    {" + std::to_string(index) + ", " + std::to_string(f.width) + ", " +
               std::to_string(f.height) + ", " + std::to_string(f.xoff) + ", " + std::to_string(f.yoff) +
               ", " + std::to_string(at) + "},\n";
        at += uint32_t(f.pixels.size());
    }
    out += "};\n}  // namespace\n\nconst BakedGlyphs& bakedUiGlyphs() {\n";
    out += "    static const BakedGlyphs baked{" + std::to_string(ttf.size()) + ", kGlyphs, {kPixels, " +
           std::to_string(bytes) + "}};\n    return baked;\n}\n\n}  // namespace bw::gl\n";

    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "bake_glyphs: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
