#pragma once
// Scene files are read by people in reviews and diffs: a value that fits on
// one line stays on one line, anything longer opens one member per line.
#include <nlohmann/json.hpp>
#include <string>

namespace bw::levelgen {

/// `value` as text: objects and arrays that fit in `width` columns (with
/// their indent) are written inline, longer ones one member per line with
/// two more spaces of indent. Ends with a newline. Deterministic: the same
/// value always gives the same bytes.
std::string formatJson(const nlohmann::ordered_json& value, int width = 110);

/// `v` rounded to millimetres, so generated coordinates print without float noise.
double mm(double v);

}  // namespace bw::levelgen
