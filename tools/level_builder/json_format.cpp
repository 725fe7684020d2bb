/*
 * Turns a JSON value into indented text whose line breaks depend on how much fits in a given
 * width. formatJson starts write at column 0, and write recurses: for each value it takes the
 * one-line form from flat, then either appends it or opens the container and descends into its
 * members. Separately, mm rounds a number to three decimals.
 */
#include "tools/level_builder/json_format.h"

#include <cmath>

namespace bw::levelgen {

using nlohmann::ordered_json;

double mm(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0" in the files
}

namespace {

// Whole numbers print without a fraction ("2", not "2.0"): the files are
// read by people, and the loader reads both alike.
std::string scalar(const ordered_json& v) {
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The bound keeps the cast well inside int64_t, since converting a double out of range is
        // undefined. Fractions, non-finite values and anything from 1e15 up go to dump().
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(int64_t(d));
    }
    return v.dump();
}

std::string flat(const ordered_json& v) {
    if (v.is_object()) {
        std::string s = "{";
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it != v.begin()) s += ", ";
            s += ordered_json(it.key()).dump() + ": " + flat(it.value());
        }
        return s + "}";
    }
    if (v.is_array()) {
        std::string s = "[";
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it != v.begin()) s += ", ";
            s += flat(*it);
        }
        return s + "]";
    }
    return scalar(v);
}

// `column` is where the value starts on its line; `indent` the line's indent.
void write(const ordered_json& v, int indent, int column, int width, std::string& out) {
    std::string one = flat(v);
    bool container = v.is_object() || v.is_array();
    // Scalars and empty containers have nothing to break, so they go out even when too wide. With
    // width 110, a container starting at column 10 stays inline up to 100 characters.
    if (!container || v.empty() || column + int(one.size()) <= width) {
        out += one;
        return;
    }
    const std::string pad(size_t(indent + 2), ' ');
    out += v.is_object() ? "{\n" : "[\n";
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it != v.begin()) out += ",\n";
        out += pad;
        int col = indent + 2;
        if (v.is_object()) {
            std::string key = ordered_json(it.key()).dump() + ": ";
            out += key;
            col += int(key.size());
        }
        write(it.value(), indent + 2, col, width, out);
    }
    out += "\n" + std::string(size_t(indent), ' ') + (v.is_object() ? "}" : "]");
}

}  // namespace

std::string formatJson(const ordered_json& value, int width) {
    std::string out;
    write(value, 0, 0, width, out);
    out += "\n";
    return out;
}

}  // namespace bw::levelgen
