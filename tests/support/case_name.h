#pragma once
// Names for the cases of a parameterised test, so the runner, ctest and a
// failure list them by what they are rather than by index or as bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace bw::test {

/// `text` as a test name: letters and digits kept, each run of anything else
/// one '_' ("target removed" → "target_removed").
inline std::string caseIdentifier(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

/// Names each case by its `name` field, or else by its `what`:
/// `INSTANTIATE_TEST_SUITE_P(Cases, Suite, ValuesIn(kCases), CaseName())`.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.name; }) {
            return caseIdentifier(info.param.name);
        } else {
            return caseIdentifier(info.param.what);
        }
    }
};

}  // namespace bw::test
