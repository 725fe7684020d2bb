#pragma once
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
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

/// The decimal number in `text` ([-]digits[.digits][e[+-]digits], at least one
/// digit before the exponent), or nothing if the text has anything else:
/// no sign '+', no spaces, no hexadecimal, no "inf" or "nan". The same text
/// gives the same double on every platform (some standard libraries lack the
/// floating-point std::from_chars, so this checks the form and leaves the
/// conversion, which the program's "C" locale makes exact, to std::strtod).
inline std::optional<double> parseDouble(std::string_view text) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    const std::string copy(text);  // strtod needs the terminating zero
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace bw
