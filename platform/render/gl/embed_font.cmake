# Turns a font file into a C++ source defining bw::gl::uiFontData().
# Run in script mode: cmake -DINPUT=font.ttf -DOUTPUT=out.cpp -P embed_font.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
# Sixty-four bytes a line keeps the generated file readable for the compiler
# and for a person who opens it.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){64})" "\\1\n" body "${body}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${name}; do not edit.
#include <cstddef>
#include <cstdint>
#include <span>

namespace bw::gl {
namespace {
const uint8_t kFont[${byteCount}] = {
${body}
};
}  // namespace

std::span<const uint8_t> uiFontData() { return {kFont, sizeof kFont}; }

}  // namespace bw::gl
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
