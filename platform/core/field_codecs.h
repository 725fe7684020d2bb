/*
 * Converts JSON values into typed fields, with the codec picked at compile time from the field's
 * C++ type. Each load() returns true once the value is stored, or false with the reason in the
 * error string. Vectors, arrays and described structs call the codecs of their elements and put
 * the index or key in front of an inner error, so the final message reads as a path to the bad
 * value. Nodes, components, templates and assets are named by strings, which the FieldResolver
 * passed down through the calls turns into objects.
 */
#pragma once
// How each kind of scene-data field is read from JSON. Included by
// type_registry.h; add a specialisation here to support a new field type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/node.h"

namespace bw {

namespace detail {
// nlohmann uses the one name "number" for integers and fractions alike, so 1.5 in an integer field
// reports "expected an integer, got number".
inline const char* jsonKind(const nlohmann::json& j) {
    return j.type_name();
}
/// A JSON number as a float, refusing one a float cannot hold (it would become ±inf).
inline bool toFloat(const nlohmann::json& j, float& out, std::string& error) {
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, which fails every comparison, is refused too. 1e39 is
    // refused because the largest float is about 3.4e38.
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max()))) {
        error = "number " + j.dump() + " does not fit in a float";
        return false;
    }
    out = float(d);
    return true;
}
// Always returns false, so a codec can set the message and fail in one return statement.
inline bool expected(std::string& error, const char* what, const nlohmann::json& j) {
    error = std::string("expected ") + what + ", got " + jsonKind(j);
    return false;
}
// Satisfied when T::describe accepts a StructBuilder<T>; this is what selects the JSON-object
// codec at the end of the file.
template <class T>
concept Describable = requires(StructBuilder<T>& b) {
    T::describe(b);
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool load(bool& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        if (!j.is_boolean()) return detail::expected(e, "a boolean", j);
        v = j.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<int32_t> {
    static bool load(int32_t& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        // The test looks at how the number is stored, not its value: 3.0 parses as floating point
        // and is refused.
        if (!j.is_number_integer()) return detail::expected(e, "an integer", j);
        // An unsigned value past INT64_MAX would read as a negative signed one.
        const bool huge =
            j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max());
        // The 0 is only a filler that avoids the conversion; `huge` alone makes the next test
        // fail, so it never reaches v. A value such as 3000000000 fits in int64_t and is caught by
        // the 32-bit limits instead.
        int64_t x = huge ? 0 : j.get<int64_t>();
        if (huge || x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
            e = "integer out of 32-bit range";
            return false;
        }
        v = int32_t(x);
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static bool load(float& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        // Integers count as numbers here, so both 2 and 2.5 load.
        if (!j.is_number()) return detail::expected(e, "a number", j);
        return detail::toFloat(j, v, e);
    }
};

template <>
struct FieldCodec<std::string> {
    static bool load(std::string& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        if (!j.is_string()) return detail::expected(e, "a string", j);
        v = j.get<std::string>();
        return true;
    }
};

namespace detail {
// Fills N consecutive floats from `out`, so callers pass the address of the first component of a
// vector whose components lie next to each other. The length must match exactly. Elements are
// written as they are read: [1, 2, "a"] fails with the first two already stored.
template <int N>
inline bool loadFloats(float* out, const nlohmann::json& j, std::string& e) {
    if (!j.is_array() || j.size() != N) {
        e = "expected an array of " + std::to_string(N) + " numbers, got " + std::string(j.type_name());
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return expected(e, "numbers in the array", j[i]);
        if (!toFloat(j[i], out[i], e)) return false;
    }
    return true;
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static bool load(Vec2& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        return detail::loadFloats<2>(&v.x, j, e);
    }
};
template <>
struct FieldCodec<Vec3> {
    static bool load(Vec3& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        return detail::loadFloats<3>(&v.x, j, e);
    }
};
/// Colours are [r, g, b, a] with channels 0..1.
template <>
struct FieldCodec<Color> {
    static bool load(Color& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        // The range is checked on the stored floats, so a refused colour has already overwritten
        // v. The message quotes the JSON value, not the rounded float.
        if (!detail::loadFloats<4>(&v.x, j, e)) return false;
        for (int i = 0; i < 4; ++i)
            if (!(v[i] >= 0.f && v[i] <= 1.f)) {
                e = "colour channels lie in [0, 1], got " + j[i].dump();
                return false;
            }
        return true;
    }
};

/// A node reference is the node's path within the file ("A/B/C"); null is empty.
template <>
struct FieldCodec<Ref<Node>> {
    static bool load(Ref<Node>& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::expected(e, "a node path", j);
        // The resolver gets the error string as well, so it can say why a path did not resolve.
        Node* n = r.resolveNode(j.get<std::string>(), e);
        if (!n) return false;
        v = n;
        return true;
    }
};

/// A component reference is the path of the node that carries it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    // Fails in two distinct ways: the path finds no node, or the node lacks a T. The is_base_of
    // test in the specialisation needs T to be a complete type wherever such a field is loaded.
    static bool load(Ref<T>& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::expected(e, "a node path", j);
        Node* n = r.resolveNode(j.get<std::string>(), e);
        if (!n) return false;
        T* c = n->getComponent<T>();
        if (!c) {
            e = "node '" + j.get<std::string>() + "' has no component of the field's type";
            return false;
        }
        v = c;
        return true;
    }
};

/// A template is named by its file name in assets/templates/ (without .json).
template <>
struct FieldCodec<TemplateRef> {
    static bool load(TemplateRef& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::expected(e, "a template name", j);
        v = r.resolveTemplate(j.get<std::string>(), e);
        // Only an explicit JSON null may leave the reference empty; a name that resolves to null
        // is an error.
        return v != nullptr;
    }
};

/// Any other shared pointer is an asset (mesh, material, texture, clip) by name.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<!std::is_same_v<std::shared_ptr<T>, TemplateRef>>> {
    static bool load(std::shared_ptr<T>& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::expected(e, "an asset name", j);
        // The cast is unchecked: it relies on resolveAsset returning an object that really is of
        // the type named by typeid(T).
        v = std::static_pointer_cast<T>(r.resolveAsset(typeid(T), j.get<std::string>(), e));
        return v != nullptr;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool load(std::vector<T>& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (!j.is_array()) return detail::expected(e, "an array", j);
        // Elements load into a separate vector, so a failure leaves v untouched and success
        // replaces its old contents; an empty array clears it. A vector<bool> would not compile,
        // because its elements cannot bind to bool&.
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::load(out[i], j[i], r, e)) {
                // Nested errors build up from the inside out, for example "points: [2]: expected a
                // number, got string" for a bad element in a struct's field.
                e = "[" + std::to_string(i) + "]: " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    // Loads in place and accepts fewer than N elements: [7, 8] into an array of four sets the
    // first two and leaves the others as they were. A failure part way keeps the elements already
    // loaded.
    static bool load(std::array<T, N>& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (!j.is_array() || j.size() > N)
            return detail::expected(e, ("an array of at most " + std::to_string(N)).c_str(), j);
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::load(v[i], j[i], r, e)) {
                e = "[" + std::to_string(i) + "]: " + e;
                return false;
            }
        }
        return true;
    }
};

/// Plain structs with `static void describe(StructBuilder<S>&)` are JSON objects.
template <class S>
struct FieldCodec<S, std::enable_if_t<detail::Describable<S>>> {
    // Walks the keys present in the JSON, not the described fields, so a field left out keeps the
    // value v already had. A misspelt key is an error instead of being silently ignored.
    static bool load(S& v, const nlohmann::json& j, FieldResolver& r, std::string& e) {
        if (!j.is_object()) return detail::expected(e, "an object", j);
        // Built once for each S, on its first load, and then shared by later loads, so describe()
        // must not depend on state that changes.
        static const std::vector<FieldOf<S>> fields = [] {
            StructBuilder<S> b;
            S::describe(b);
            return std::move(b.fields);
        }();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldOf<S>* f = nullptr;
            // The search does not stop at a match, so if two fields share a name the one described
            // last is used.
            for (const auto& cand : fields)
                if (cand.name == it.key()) f = &cand;
            if (!f) {
                e = "unknown field '" + it.key() + "'";
                return false;
            }
            if (!f->load(v, it.value(), r, e)) {
                e = it.key() + ": " + e;
                return false;
            }
        }
        return true;
    }
};

}  // namespace bw
