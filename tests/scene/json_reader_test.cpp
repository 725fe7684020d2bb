// The scene files' JSON reader against the library's own parser: the same
// document (value kinds included: unsigned, signed, double) for every text
// the library takes, a fault for every text it refuses, and the loader's own
// refusals on top (a key given twice, deep nesting, numbers past a double).
#include "platform/scene/json_reader.h"

#include <gmock/gmock.h>

#include <string>

namespace bw::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The value kinds as well as the values: 1, 1u and 1.0 compare equal in json.
std::string shape(const json& j) {
    // Recurses into containers and tags each scalar with its kind: {"a": [1, -2]} gives
    // {"a":[numberu=1,numberi=-2,],}, while 1.0 gives number=1.0.
    std::string s;
    if (j.is_object()) {
        s += "{";
        // json keeps an object's members sorted by key, so the order they had in the text does not
        // reach the result.
        for (auto it = j.begin(); it != j.end(); ++it)
            s += json(it.key()).dump() + ":" + shape(it.value()) + ",";
        return s + "}";
    }
    if (j.is_array()) {
        s += "[";
        for (const json& v : j) s += shape(v) + ",";
        return s + "]";
    }
    // type_name is "number" for all three number kinds, so the suffix tells them apart. Unsigned
    // is asked first because is_number_integer is true for unsigned values as well.
    return std::string(j.type_name()) +
           (j.is_number_unsigned()  ? "u"
            : j.is_number_integer() ? "i"
                                    : "") +
           "=" + j.dump();
}

struct Text {
    const char* name;
    // A std::string, since some texts hold a NUL byte and need an explicit length; a char pointer
    // would end there.
    std::string text;
};

void PrintTo(const Text& t, std::ostream* os) {
    *os << t.name;
}

class SameAsTheLibrary : public ::testing::TestWithParam<Text> {};

// The table holds no verdicts: the library parses each text first and its result picks the branch,
// so a new row needs only a name and a text.
TEST_P(SameAsTheLibrary, TakesWhatItTakesAndRefusesWhatItRefuses) {
    const std::string& text = GetParam().text;
    // With exceptions off, a refused text comes back as a discarded value instead of a throw.
    json theirs = json::parse(text, nullptr, false);
    json ours;
    auto fault = readStrictJson(text, ours, 256);
    if (theirs.is_discarded()) {
        ASSERT_TRUE(fault) << "took " << ours.dump();
        EXPECT_THAT(fault->reason, HasSubstr("bad JSON"));
    } else {
        ASSERT_FALSE(fault) << fault->reason;
        EXPECT_EQ(shape(ours), shape(theirs));
    }
}

// Rows written as raw strings hand their backslashes to the reader; the others hold the bytes
// themselves. PastSixtyFourBits starts one past 18446744073709551615, the largest 64-bit unsigned
// value, and ends one below the lowest signed one, where integers become doubles.
const Text kTexts[] = {
    {"Scene", R"({"nodes": [{"name": "A", "position": [1, -2.5, 3e2], "active": false, "tag": null}]})"},
    {"Empties", R"( { "a" : { } , "b" : [ ] , "c" : "" } )"},
    {"Whitespace", "\t\r\n [1,\n2]\r\n"},
    {"Scalars", "[true, false, null, 0, -0, 0.0, -0.0, 1E3, 1e-3, 2.5E+2]"},
    {"Unsigned64", "[18446744073709551615, 9223372036854775807, 9223372036854775808]"},
    {"Signed64", "[-9223372036854775808, -1]"},
    {"PastSixtyFourBits", "[18446744073709551616, -9223372036854775809]"},
    {"Tiny", "[1e-400, 4.9e-324, -1e-320]"},
    {"Escapes", R"(["a\"b\\c\/d\be\ff\ng\rh\ti", "\u0041\u00e9\u20AC\uD83D\uDE00", "\u0000"])"},
    {"Utf8", "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF\"]"},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"a\": 1}"},
    {"TopLevelScalar", "42"},
    {"TopLevelString", "\"x\""},
    // Refused by both.
    {"Empty", ""},
    {"OnlySpace", "   "},
    {"TrailingText", "{} x"},
    {"TwoDocuments", "{} {}"},
    {"TrailingComma", "[1, 2,]"},
    {"TrailingCommaInObject", R"({"a": 1,})"},
    {"MissingColon", R"({"a" 1})"},
    {"KeyNotString", "{1: 2}"},
    {"SingleQuotes", "['a']"},
    {"Comment", "[1] // no"},
    {"LeadingZero", "[01]"},
    {"LeadingPlus", "[+1]"},
    {"BareMinus", "[-]"},
    {"PointWithoutDigits", "[1.]"},
    {"PointFirst", "[.5]"},
    {"ExponentWithoutDigits", "[1e]"},
    {"Infinity", "[Infinity]"},
    {"NaN", "[NaN]"},
    {"HexNumber", "[0x10]"},
    {"TruncatedWord", "[tru]"},
    {"WordCase", "[True]"},
    {"Unclosed", R"({"a": [1, 2)"},
    {"UnclosedString", R"(["abc)"},
    {"ControlInString", "[\"a\tb\"]"},
    {"NewlineInString", "[\"a\nb\"]"},
    {"NulInString", std::string("[\"a\0b\"]", 7)},
    {"UnknownEscape", R"(["\x41"])"},
    {"ShortUnicodeEscape", R"(["\u41"])"},
    {"BadHexInEscape", R"(["\u00G1"])"},
    {"LoneHighSurrogate", R"(["\uD83D"])"},
    {"HighSurrogateThenLetter", R"(["\uD83Dx"])"},
    {"HighSurrogateThenHigh", R"(["\uD83D\uD83D"])"},
    {"LoneLowSurrogate", R"(["\uDE00"])"},
    {"Utf8Overlong", "[\"\xC0\xAF\"]"},
    {"Utf8OverlongThree", "[\"\xE0\x80\xAF\"]"},
    {"Utf8Surrogate", "[\"\xED\xA0\x80\"]"},
    {"Utf8PastTheLast", "[\"\xF4\x90\x80\x80\"]"},
    {"Utf8LoneContinuation", "[\"\x80\"]"},
    {"Utf8Truncated", "[\"\xE2\x82\"]"},
    {"Utf8BadContinuation", "[\"\xE2\x28\xA1\"]"},
    {"Utf8Lead0xFF", "[\"\xFF\"]"},
    {"BrokenByteOrderMark", "\xEF\xBB{}"},
    {"Utf8OutsideString", "[\xC3\xA9]"},
    {"NulOutsideString", std::string("[1,\0 2]", 7)},
};

// gtest takes only letters, digits and underscores in a parameter name and refuses duplicates,
// which bounds what a row may be called.
INSTANTIATE_TEST_SUITE_P(Texts, SameAsTheLibrary, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrictJson, RefusesWhatTheLibraryWouldQuietlyTake) {
    struct Case {
        std::string text;
        // The key the fault must carry; empty where the fault belongs to no single key.
        const char* key;
        const char* reason;
    };
    for (const Case& c : {
             Case{R"({"a": 1, "b": 2, "a": 3})", "a", "key given twice in one object"},
             Case{R"([{"x": {"k": 1, "k": 1}}])", "k", "key given twice"},
             Case{"[1e400]", "", "too large for a double"},
             // The library stops reading at a NUL byte and ignores what follows.
             Case{std::string("{}\0{\"a\": 1}", 11), "", "text after the end of the document"},
             Case{"[-1.8e308]", "", "too large for a double"},
             Case{std::string(257, '[') + std::string(257, ']'), "", "values nest deeper than 256 levels"},
         }) {
        json out;
        auto fault = readStrictJson(c.text, out, 256);
        // Cuts the 514 brackets of the nesting case down to a readable message.
        ASSERT_TRUE(fault) << c.text.substr(0, 40);
        EXPECT_EQ(fault->key, c.key);
        EXPECT_THAT(fault->reason, HasSubstr(c.reason));
    }
    // The deepest nesting allowed is read, and the reason for a syntax fault says where it is.
    json out;
    EXPECT_FALSE(readStrictJson(std::string(256, '[') + std::string(256, ']'), out, 256));
    auto fault = readStrictJson("{\n  \"a\": [1,\n    2,,]}", out, 256);
    ASSERT_TRUE(fault);
    EXPECT_THAT(fault->reason, HasSubstr("line 3, column 7"));
}

}  // namespace
}  // namespace bw::test
