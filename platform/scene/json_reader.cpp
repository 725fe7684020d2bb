/*
 * Parses JSON text by recursive descent straight into an nlohmann document, moving one pointer
 * through the caller's bytes. Each step that fails records its reason in a shared fault and
 * returns false, and its callers return at once, so the first failure ends the read. Containers
 * skip the white space around their parts, so a value is entered with the pointer on its first
 * character and left just past its last. Containers pass a growing depth down, which bounds the
 * recursion.
 */
#include "platform/scene/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bw {

namespace {

using nlohmann::json;

// Holds pointers into the text, not a copy, so the text must outlive the reader. Bytes are read
// after a check against `end_`, as the text need not end in a NUL.
class Reader {
public:
    Reader(std::string_view text, int maxDepth)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    std::optional<JsonFault> read(json& out) {
        // The library's parser skips a byte-order mark and refuses a broken one.
        if (end_ - p_ >= 1 && uint8_t(*p_) == 0xEF) {
            // The length is tested first, so a text of one or two bytes is refused without reading
            // past its end.
            if (end_ - p_ < 3 || uint8_t(p_[1]) != 0xBB || uint8_t(p_[2]) != 0xBF)
                return bad("a broken byte-order mark");
            p_ += 3;
        }
        skipSpace();
        if (!value(out, 0)) return fault_;
        skipSpace();
        // A NUL byte is not white space to skipSpace, so one after the document ends up here and
        // is refused like other trailing text.
        if (p_ != end_) return bad("text after the end of the document");
        return std::nullopt;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Where the reader stands, for the reason: line and column from 1.
    std::string where() const {
        int line = 1, column = 1;
        for (const char* c = begin_; c != p_; ++c) {
            if (*c == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // The position comes from `p_` as it stands now, so a caller that wants another spot named
    // must move `p_` before calling.
    std::optional<JsonFault> bad(const std::string& what) {
        fault_ = JsonFault{"", "bad JSON: " + what + where()};
        return fault_;
    }
    bool fail(const std::string& what) {
        bad(what);
        return false;
    }

    // `depth` is the number of containers around this value, 0 for the document itself.
    bool value(json& out, int depth) {
        if (p_ == end_) return fail("the text ends where a value belongs");
        switch (*p_) {
            case '{':
                return object(out, depth);
            case '[':
                return array(out, depth);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                return literal("true", json(true), out);
            case 'f':
                return literal("false", json(false), out);
            case 'n':
                return literal("null", json(nullptr), out);
            default:
                // Whatever starts no other kind of value lands here as well; number() refuses it
                // unless it begins with a minus sign or a digit.
                return number(out);
        }
    }

    bool literal(std::string_view word, json v, json& out) {
        // substr stops at the end of the text, so a cut-off word compares unequal instead of being
        // read past. Letters that follow the word are left for the caller, which accepts a
        // separator, a closing bracket or the end there.
        if (std::string_view(p_, size_t(end_ - p_)).substr(0, word.size()) != word)
            return fail("an unknown word where a value belongs");
        p_ += word.size();
        out = std::move(v);
        return true;
    }

    // Checked before going deeper, which bounds the call stack as well as the document. With a
    // limit of 2, [[1]] passes at depths 0 and 1, while the third bracket of [[[1]]] arrives at
    // depth 2 and is refused.
    bool open(int depth) {
        if (depth >= maxDepth_) {
            fault_ = JsonFault{"", "values nest deeper than " + std::to_string(maxDepth_) + " levels"};
            return false;
        }
        ++p_;
        skipSpace();
        return true;
    }

    bool object(json& out, int depth) {
        if (!open(depth)) return false;
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            // A comma leads back to this test, so a closing brace right after a comma is refused:
            // a trailing comma is not allowed.
            if (p_ == end_ || *p_ != '"') return fail("a key (a string) expected");
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return fail("':' expected after a key");
            ++p_;
            skipSpace();
            // try_emplace leaves `key` alone when it is there already.
            auto [at, fresh] = members.try_emplace(std::move(key));
            if (!fresh) {
                // The key goes into the fault's own field and the reason carries no position,
                // unlike the syntax faults.
                fault_ = JsonFault{at->first, "key given twice in one object"};
                return false;
            }
            // The value is read into its place in the map, so a finished subtree is not moved or
            // copied.
            if (!value(at->second, depth + 1)) return false;
            skipSpace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                skipSpace();
                continue;
            }
            if (p_ != end_ && *p_ == '}') {
                ++p_;
                return true;
            }
            return fail("',' or '}' expected in an object");
        }
    }

    bool array(json& out, int depth) {
        if (!open(depth)) return false;
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            // The element is added first and filled in place. The reference to it holds while it
            // is read, because the nested call grows that element's own contents and not this
            // array. After a trailing comma, value() meets the closing bracket and refuses it.
            items.emplace_back();
            if (!value(items.back(), depth + 1)) return false;
            skipSpace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                skipSpace();
                continue;
            }
            if (p_ != end_ && *p_ == ']') {
                ++p_;
                return true;
            }
            return fail("',' or ']' expected in an array");
        }
    }

    // Appends one code point in its shortest UTF-8 form. U+20AC takes the three-byte branch and
    // gives E2 82 AC. The caller has already ruled out lone surrogates, and a joined pair cannot
    // pass 0x10FFFF, so four bytes are enough.
    static void putUtf8(uint32_t c, std::string& s) {
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }

    // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 0xe, 0xe9. The length
    // test up front covers all four reads.
    bool hex4(uint32_t& out) {
        if (end_ - p_ < 4) return fail("four hex digits expected after \\u");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= uint32_t(c - 'A' + 10);
            else
                return fail("four hex digits expected after \\u");
        }
        return true;
    }

    // Entered with `p_` just past the backslash; on success it is left past the whole escape,
    // including the second half of a surrogate pair.
    bool escape(std::string& s) {
        if (p_ == end_) return fail("the text ends inside a string");
        const char c = *p_++;
        switch (c) {
            case '"':
                s += '"';
                return true;
            case '\\':
                s += '\\';
                return true;
            case '/':
                s += '/';
                return true;
            case 'b':
                s += '\b';
                return true;
            case 'f':
                s += '\f';
                return true;
            case 'n':
                s += '\n';
                return true;
            case 'r':
                s += '\r';
                return true;
            case 't':
                s += '\t';
                return true;
            case 'u':
                break;
            default:
                return fail("an unknown escape in a string");
        }
        uint32_t code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return fail("a low surrogate without a high one");
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                return fail("a high surrogate without a low one");
            p_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without a low one");
            // Each half carries ten bits above a base of 0x10000. For D83D and DE00 that is
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        putUtf8(code, s);
        return true;
    }

    // One UTF-8 sequence of two to four bytes, checked as the standard has
    // it: no overlong forms, no surrogates, nothing past U+10FFFF.
    bool multibyte(std::string& s) {
        const auto b = [this](ptrdiff_t i) { return uint8_t(p_[i]); };
        const uint8_t lead = b(0);
        int length = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // the second byte's range
        // C0 and C1 are left out because they could only spell codes below 0x80, which fit one
        // byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // These leads narrow the second byte. E0 followed by less than A0 would spell a code
            // below 0x800, which fits two bytes; ED followed by more than 9F would spell a
            // surrogate. F0 and F4 below do the same for codes under 0x10000 and past 0x10FFFF.
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return fail("a string that is not UTF-8");
        }
        // The length test must come first, since it is what allows b(1) and the later bytes to be
        // read.
        if (end_ - p_ < length || b(1) < lo || b(1) > hi) return fail("a string that is not UTF-8");
        for (int i = 2; i < length; ++i)
            if (b(i) < 0x80 || b(i) > 0xBF) return fail("a string that is not UTF-8");
        s.append(p_, size_t(length));
        p_ += length;
        return true;
    }

    // Entered on the opening quote and left past the closing one. Text is appended, so callers
    // pass an empty string.
    bool string(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            // The plain run up to the next quote, escape, control or non-ASCII byte, in one piece.
            const char* run = p_;
            while (p_ != end_) {
                // Read as unsigned: where char is signed, a byte from 0x80 up would be negative
                // and pass for a control character.
                const auto c = uint8_t(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            s.append(run, size_t(p_ - run));
            if (p_ == end_) return fail("the text ends inside a string");
            const auto c = uint8_t(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                ++p_;
                if (!escape(s)) return false;
            } else if (c < 0x20) {
                return fail("a control character inside a string");
            } else if (!multibyte(s)) {
                return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Checks the JSON grammar first with `q`, then converts the token found. `p_` stays at the
    // start during the scan, so a malformed number is reported where it begins.
    bool number(json& out) {
        const char* start = p_;
        const char* q = p_;
        if (q != end_ && *q == '-') ++q;
        if (q == end_ || !digit(*q)) return fail("an unexpected character where a value belongs");
        // A leading zero stands alone: 012 is read as 0 and the caller then refuses the 12 that
        // follows.
        if (*q == '0') {
            ++q;
        } else {
            while (q != end_ && digit(*q)) ++q;
        }
        bool whole = true;
        if (q != end_ && *q == '.') {
            whole = false;
            ++q;
            if (q == end_ || !digit(*q)) return fail("digits expected after a decimal point");
            while (q != end_ && digit(*q)) ++q;
        }
        if (q != end_ && (*q == 'e' || *q == 'E')) {
            whole = false;
            ++q;
            if (q != end_ && (*q == '+' || *q == '-')) ++q;
            if (q == end_ || !digit(*q)) return fail("digits expected in an exponent");
            while (q != end_ && digit(*q)) ++q;
        }
        p_ = q;
        if (whole) {
            // As the library: unsigned when not negative, signed when negative,
            // and a double when it does not fit 64 bits.
            if (*start == '-') {
                int64_t v = 0;
                if (auto r = std::from_chars(start, q, v); r.ec == std::errc() && r.ptr == q) {
                    out = v;
                    return true;
                }
            } else {
                uint64_t v = 0;
                // 18446744073709551615 still fits and stays an integer; one more makes from_chars
                // report out of range, and the token falls through to be read as a double.
                if (auto r = std::from_chars(start, q, v); r.ec == std::errc() && r.ptr == q) {
                    out = v;
                    return true;
                }
            }
        }
#if defined(__cpp_lib_to_chars)
        // Correctly rounded, as strtod is; a number past a double's range is left to strtod.
        double parsed = 0;
        if (auto r = std::from_chars(start, q, parsed); r.ec == std::errc() && r.ptr == q) {
            out = parsed;
            return true;
        }
#endif
        // The web build's standard library reads no floating point with
        // from_chars. The program keeps the "C" locale, so strtod's decimal
        // point is a point (were it not, the number would be refused, never
        // misread); a number too small reads as the nearest double (zero or a
        // subnormal), as the library reads it.
        char small[64];
        std::string large;
        const size_t length = size_t(q - start);
        const char* token = small;
        // strtod needs a terminated string and the token sits in the middle of the text, so it is
        // copied. Up to 63 characters fit the stack buffer with their terminator; longer tokens go
        // to the heap.
        if (length < sizeof small) {
            std::memcpy(small, start, length);
            small[length] = '\0';
        } else {
            large.assign(start, q);
            token = large.c_str();
        }
        char* stop = nullptr;
        const double v = std::strtod(token, &stop);
        if (stop != token + length) return fail("a number that cannot be read");
        if (!std::isfinite(v)) {
            // Moved back so the position in the message is the start of the number rather than its
            // end.
            p_ = start;
            return fail("number overflow: " + std::string(start, q) + " is too large for a double");
        }
        out = v;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int maxDepth_;
    // Meaningful once a step has returned false; read() then hands it out.
    std::optional<JsonFault> fault_;
};

}  // namespace

std::optional<JsonFault> readStrictJson(std::string_view text, nlohmann::json& out, int maxDepth) {
    return Reader(text, maxDepth).read(out);
}

}  // namespace bw
