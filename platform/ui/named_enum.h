#pragma once
// Scene files name enum values by string ("MiddleCenter", "Horizontal"); these
// helpers read such a field and say which names are valid when it is wrong.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace bw::detail {

/// One spelling of an enum value in scene files.
template <class E>
struct EnumName {
    std::string_view name;  ///< the exact name in scene files
    E value;                ///< the value it stands for
};

/// Reads `j` as one of the names in `table` into `v`; false with the valid names in `error`.
template <class E, size_t N>
bool loadNamedEnum(E& v, const nlohmann::json& j, const EnumName<E> (&table)[N], std::string& error) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        for (const EnumName<E>& e : table)
            if (e.name == s) {
                v = e.value;
                return true;
            }
    }
    error = "expected one of";
    for (size_t i = 0; i < N; ++i)
        error += std::string(i ? ", " : " ") + "\"" + std::string(table[i].name) + "\"";
    error += ", got " + j.dump();
    return false;
}

/// The scene-file name of `v` in `table` ("" if it has none).
template <class E, size_t N>
std::string_view enumName(E v, const EnumName<E> (&table)[N]) {
    for (const EnumName<E>& e : table)
        if (e.value == v) return e.name;
    return {};
}

}  // namespace bw::detail
