#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bw {

/// The decimal integer in `text` (optional sign, digits only), or nothing if
/// the text is empty, has other characters or does not fit in 32 bits.
inline std::optional<int32_t> parseInt(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace bw
