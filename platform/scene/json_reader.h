#pragma once
// The reader of scene, template and build-list text: strict JSON (RFC 8259,
// UTF-8, as nlohmann-json's own parser accepts it, a leading byte-order mark
// included) into an nlohmann document, refusing what a scene file must not
// hold: a key given twice in one object (parsers silently keep the last),
// values nested deeper than `maxDepth`, numbers too large for a double, and
// text after a NUL byte (where the library stops reading).
//
// It gives the same document as the library's parser: integers without a
// fraction or an exponent are unsigned when not negative, signed when
// negative, and a double when they do not fit 64 bits. It reads a string
// without escapes in one piece and a number with from_chars (a fraction
// with strtod where the standard library has no from_chars for it); the
// library's reader builds every token a character at a time, which was most
// of the cost of opening a level.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// Why a text is not a document the loader takes: the key it concerns (empty
/// when none) and the reason.
struct JsonFault {
    std::string key;
    std::string reason;
};

/// Reads `text` into `out`; a fault leaves `out` unspecified.
std::optional<JsonFault> readStrictJson(std::string_view text, nlohmann::json& out, int maxDepth);

}  // namespace bw
