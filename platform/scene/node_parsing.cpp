/*
 * parseNodes checks the top level and hands each root to parseNode, which fills one NodeDesc,
 * calls itself for children, and uses parseComponent for components and "set" entries and
 * parseCopies for the compact form. The first error stops the walk and is passed up as it is; an
 * empty optional means success. Each level of the recursion keeps a PathLink on its stack that
 * points to its parent's, so an error can spell the whole node path. Templates are only named at
 * this stage, neither looked up nor expanded.
 */
#include "platform/scene/node_parsing.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace bw {

using nlohmann::json;

namespace {

// Reads N numbers, each within ±limit; the reason goes to `why`.
template <int N>
bool floats(const json& j, float* out, float limit, std::string& why) {
    // False with `why` still empty means a wrong kind or count, for which the caller words its own
    // message; only a range failure fills `why`. `out` may be partly written by then.
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return false;
        const double x = j[i].get<double>();
        // Written as a negated <= so that a NaN, for which every comparison is false, is refused
        // too. The test is made on the double: 1e300 is caught here, before narrowing to float.
        if (!(std::abs(x) <= double(limit))) {
            why = j[i].dump() + " is out of range [" + fmt::format("{}, {}", -limit, limit) + "]";
            return false;
        }
        out[i] = float(x);
    }
    return true;
}

// A layer index 0…31; unsigned and 64-bit values are never cut down to fit.
bool layerIndex(const json& j, int& out) {
    // A number held as floating point is refused even when whole, so 3.0 is no layer.
    if (!j.is_number_integer()) return false;
    // Each value is compared in the type it is stored in. Cast to int first, 4294967299 would
    // typically turn into 3 and pass as a valid layer.
    if (j.is_number_unsigned() ? j.get<uint64_t>() >= 32 : (j.get<int64_t>() < 0 || j.get<int64_t>() >= 32))
        return false;
    out = int(j.get<int64_t>());
    return true;
}

// Positions beyond this lose the precision physics needs; scales beyond it make
// shapes no level could be played on.
constexpr float kMaxPosition = 1e5f;
// Bounds the magnitude only: zero and negative scales pass.
constexpr float kMaxScale = 1e4f;
// In degrees for each axis, about 2777 full turns either way.
constexpr float kMaxAngle = 1e6f;

// A component object: its "type" and its fields, every one known to the type
// (an entry of "set" also names its node).
std::optional<LoadError> parseComponent(const json& c, const std::string& file, const PathLink& at,
                                        const TypeRegistry& types, const TypeInfo*& type,
                                        NodeDesc::Fields& fields, bool namesNode) {
    // The order matters: operator[] on a const json must not be asked for a key that is absent, so
    // contains() comes first.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return loadError(file, at.str(), "type", "a component needs a \"type\" name");
    const std::string& typeName = c["type"].get_ref<const std::string&>();
    type = types.find(typeName);
    if (!type) return loadError(file, at.str(), "type", "unknown component type '" + typeName + "'");
    // nlohmann::json keeps object keys sorted, so `fields` comes out in key order, not in the
    // order written in the file. Under "components" a key "node" is looked up like any other
    // field; only a "set" entry skips it, as its path.
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type" || (namesNode && it.key() == "node")) continue;
        const FieldOf<Component>* f = type->field(it.key());
        if (!f) return loadError(file, at.str(), typeName + "." + it.key(), "unknown field of " + typeName);
        fields.emplace_back(f, &it.value());
    }
    return std::nullopt;
}

// Many copies of one template that differ only in name and position (a
// level's brick spawners), written compactly as children after `children`:
// {"template": NAME, "at": [[CHILD_NAME, x, y, z], …]}.
std::optional<LoadError> parseCopies(const json& c, const std::string& file, const PathLink& parent,
                                     NodeDesc& d, int depth) {
    // `depth` is that of the copies themselves, one below the node holding them, so a node at
    // level 64 may not have "copies" even with an empty list.
    if (depth > kMaxNodeDepth)
        return loadError(file, parent.str(), "copies",
                         "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
    const char* shape = "expected {\"template\": NAME, \"at\": [[CHILD_NAME, x, y, z], …]}";
    // Exactly two keys, with both names present, leaves no room for an unknown key, so no loop
    // over the keys is needed.
    if (!c.is_object() || c.size() != 2 || !c.contains("template") || !c.contains("at"))
        return loadError(file, parent.str(), "copies", shape);
    const json& t = c["template"];
    const json& at = c["at"];
    if (!t.is_string() || t.get_ref<const std::string&>().empty() || !at.is_array())
        return loadError(file, parent.str(), "copies", shape);
    // The node's listed children are already in the vector, hence the sum.
    d.children.reserve(d.children.size() + at.size());
    for (const json& e : at) {
        if (!e.is_array() || e.size() != 4 || !e[0].is_string() || e[0].get_ref<const std::string&>().empty())
            return loadError(file, parent.str(), "copies", "each copy is [CHILD_NAME, x, y, z]");
        NodeDesc copy;
        copy.name = e[0].get<std::string>();
        copy.templateName = t.get<std::string>();
        const PathLink here{&parent, copy.name};
        float p[3];
        for (int i = 0; i < 3; ++i) {
            // Element 0 is the name, so coordinate i sits at i + 1: ["A", 1, 2, 3] gives child A
            // at (1, 2, 3).
            const json& x = e[size_t(i) + 1];
            if (!x.is_number()) return loadError(file, here.str(), "copies", "a position is three numbers");
            const double v = x.get<double>();
            if (!(std::abs(v) <= double(kMaxPosition)))
                return loadError(file, here.str(), "copies",
                                 x.dump() + " is out of range [" +
                                     fmt::format("{}, {}", -kMaxPosition, kMaxPosition) + "]");
            p[i] = float(v);
        }
        copy.position = Vec3(p[0], p[1], p[2]);
        d.children.push_back(std::move(copy));
    }
    return std::nullopt;
}

// Checks one node object and its subtree into `d`. `parent` names the parent
// for errors (null at the roots); `depth` counts from 1 at the file's roots.
std::optional<LoadError> parseNode(const json& j, const std::string& file, const PathLink* parent,
                                   const TypeRegistry& types, NodeDesc& d, int depth) {
    // Checked before anything else is read, which also bounds the recursion: level 64 is accepted,
    // level 65 refused. Only nesting written in this file counts here.
    if (depth > kMaxNodeDepth)
        return loadError(file, pathOf(parent), "children",
                         "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
    // The node has no name yet, so errors up to the name check give the parent's path.
    if (!j.is_object()) return loadError(file, pathOf(parent), "", "a node must be a JSON object");
    const auto nameAt = j.find("name");
    const auto templateAt = j.find("template");
    if (nameAt != j.end() && !nameAt->is_string())
        return loadError(file, pathOf(parent), "name", "expected a string");
    if (templateAt != j.end() && !templateAt->is_string())
        return loadError(file, pathOf(parent), "template", "expected a template name");
    if (templateAt != j.end()) d.templateName = templateAt->get<std::string>();
    // {"template": "Brick"} alone makes a node called Brick. A "name" given as "" is not replaced
    // by the template's name but refused below.
    d.name = nameAt != j.end() ? nameAt->get<std::string>() : d.templateName;
    if (d.name.empty()) return loadError(file, pathOf(parent), "name", "a node needs a name");
    const PathLink here{parent, d.name};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        // These keys are handled above or after the loop, in a fixed order. Any other key must
        // match a branch below, so a misspelt one is an error and not silently ignored.
        if (k == "name" || k == "template" || k == "components" || k == "children" || k == "set" ||
            k == "copies")
            continue;
        bool ok = true;
        std::string why;
        if (k == "tag") {
            // The comma expression assigns only when the kind is right and then yields true
            // whatever the value; without it "active": false would count as a failure.
            ok = v.is_string() && (d.tag = v.get<std::string>(), true);
        } else if (k == "layer") {
            ok = layerIndex(v, d.layer);
            if (!ok && v.is_number_integer()) why = "layer " + v.dump() + " is not in 0 … 31";
        } else if (k == "active") {
            ok = v.is_boolean() && (d.active = v.get<bool>(), true);
        } else if (k == "keep") {
            ok = v.is_boolean() && (d.keep = v.get<bool>(), true);
        } else if (k == "position") {
            // Writes three floats starting at x, which relies on x, y and z lying next to each
            // other in Vec3.
            ok = floats<3>(v, &d.position.x, kMaxPosition, why);
        } else if (k == "scale") {
            ok = floats<3>(v, &d.scale.x, kMaxScale, why);
        } else if (k == "rotation") {
            Vec3 e{};
            ok = floats<3>(v, &e.x, kMaxAngle, why);
            // Also runs after a failed read; the error return below then makes the caller drop
            // `d`.
            d.rotation = eulerDegrees(e);
        } else {
            return loadError(file, here.str(), k, "unknown node key");
        }
        if (!ok)
            return loadError(file, here.str(), k,
                             why.empty() ? std::string("wrong value type (") + v.type_name() + ")" : why);
    }
    if (j.contains("components")) {
        const json& cs = j["components"];
        if (!cs.is_array()) return loadError(file, here.str(), "components", "expected an array");
        for (const json& c : cs) {
            NodeDesc::ComponentDesc cd;
            if (auto e = parseComponent(c, file, here, types, cd.type, cd.fields, false)) return e;
            d.components.push_back(std::move(cd));
        }
    }
    // Field names are checked against the named type only. Whether the copy has such a node or
    // component is not checked here.
    if (j.contains("set")) {
        // Only a copy has components it did not list itself to set fields on.
        if (d.templateName.empty())
            return loadError(file, here.str(), "set",
                             "only a template copy sets fields on its template's components");
        const json& ss = j["set"];
        if (!ss.is_array()) return loadError(file, here.str(), "set", "expected an array");
        for (const json& s : ss) {
            if (!s.is_object() || !s.contains("node") || !s["node"].is_string())
                return loadError(file, here.str(), "set",
                                 "each entry names a \"node\" of the copy (\"\" its root)");
            NodeDesc::FieldSet fs;
            fs.node = s["node"].get<std::string>();
            if (auto e = parseComponent(s, file, here, types, fs.type, fs.fields, true)) return e;
            if (fs.fields.empty())
                return loadError(file, here.str(), "set", "an entry for '" + fs.node + "' sets no field");
            d.sets.push_back(std::move(fs));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) return loadError(file, here.str(), "children", "expected an array");
        d.children.reserve(ch.size());
        for (const json& c : ch) {
            NodeDesc cd;
            // `here` lives in this call's frame and outlasts the child's, so the child may link to
            // it. The child joins `d` only once its whole subtree has passed.
            if (auto e = parseNode(c, file, &here, types, cd, depth + 1)) return e;
            d.children.push_back(std::move(cd));
        }
    }
    if (j.contains("copies"))
        if (auto e = parseCopies(j["copies"], file, here, d, depth + 1)) return e;
    return std::nullopt;
}

}  // namespace

// Roots are appended to `out` one by one, so after an error it may hold those that passed before
// it; use it only on success.
std::optional<LoadError> parseNodes(const std::string& f, const json& j, const TypeRegistry& types,
                                    std::vector<NodeDesc>& out) {
    if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array())
        return loadError(f, "", "nodes", "a scene file is an object with a \"nodes\" array");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "nodes") return loadError(f, "", it.key(), "unknown top-level key");
    out.reserve(j["nodes"].size());
    for (const json& n : j["nodes"]) {
        NodeDesc d;
        // Level 1 with no parent, the base that the depth limit counts from.
        if (auto e = parseNode(n, f, nullptr, types, d, 1)) return e;
        out.push_back(std::move(d));
    }
    return std::nullopt;
}

}  // namespace bw
