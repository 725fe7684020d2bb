#include "tools/level_builder/json_format.h"

#include <cmath>

namespace bw::levelgen {

using nlohmann::ordered_json;

double mm(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0" in the files
}

namespace {

void write(const ordered_json& v, int indent, int width, std::string& out) {
    std::string flat = v.dump();
    bool container = v.is_object() || v.is_array();
    if (!container || v.empty() || int(flat.size()) + indent <= width) {
        out += flat;
        return;
    }
    const std::string pad(size_t(indent + 2), ' ');
    out += v.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        int used = indent + 2;
        if (v.is_object()) {
            std::string key = ordered_json(it.key()).dump() + ": ";
            out += key;
            used += int(key.size());
        }
        // Members continue at the current column; nested breaks indent from the member's line.
        std::string member;
        write(it.value(), indent + 2, width - (used - indent - 2), member);
        out += member;
    }
    out += "\n" + std::string(size_t(indent), ' ') + (v.is_object() ? "}" : "]");
}

}  // namespace

std::string formatJson(const ordered_json& value, int width) {
    std::string out;
    write(value, 0, width, out);
    out += "\n";
    return out;
}

}  // namespace bw::levelgen
