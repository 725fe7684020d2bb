#pragma once
// A small model of a scene-file node, written out in the order the scene
// format documents (name, tag, layer, active, transform, components, children).
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bw::levelgen {

using Json = nlohmann::ordered_json;
using V3 = std::array<double, 3>;

/// Physics layers of the level scenes.
enum Layer : int {
    kLayerDefault = 0,      ///< platforms, step blocks
    kLayerBrick = 1,        ///< stacked and laid bricks
    kLayerTrigger = 2,      ///< field bricks, fall-out zone, finish steps, finish line
    kLayerRunner = 8,       ///< runner capsules
    kLayerRunnerSense = 9,  ///< each runner's trigger volume
    kLayerCarried = 10      ///< bricks on a runner's back: they meet nothing until laid or thrown
};

/// `[x, y, z]` rounded to millimetres.
Json vec(V3 v);
/// `[a, b]` rounded to millimetres.
Json vec2(double a, double b);
/// `[r, g, b, a]`.
Json colour(double r, double g, double b, double a = 1);

/// One node of a scene or template file.
struct NodeOut {
    std::string name;
    std::string tag;  ///< empty: untagged
    int layer = 0;
    bool active = true;
    std::optional<V3> position, rotation, scale;
    std::vector<Json> components;
    std::vector<NodeOut> children;
    std::string templateName;  ///< empty: a node of its own; else a copy of this template
    /// Fields set on the template's components, each `{"node": PATH, "type": TYPE, field: value, …}`.
    std::vector<Json> sets;
    /// Children that are copies of one template and differ only in name and
    /// position, written compactly after `children`.
    struct Copies {
        std::string templateName;
        std::vector<std::pair<std::string, V3>> at;
    };
    std::optional<Copies> copies;

    explicit NodeOut(std::string n) : name(std::move(n)) {}
    NodeOut& at(V3 p) {
        position = p;
        return *this;
    }
    NodeOut& turned(V3 degrees) {
        rotation = degrees;
        return *this;
    }
    NodeOut& scaled(V3 s) {
        scale = s;
        return *this;
    }
    NodeOut& with(Json component) {
        components.push_back(std::move(component));
        return *this;
    }
    /// Makes the node a copy of template `name` at its own transform.
    NodeOut& copyOf(std::string name) {
        templateName = std::move(name);
        return *this;
    }
    /// Sets fields of the template's component `component` (its "type" names
    /// it) on the copy's node at `path` ("" the copy itself).
    NodeOut& set(const std::string& path, Json component) {
        Json entry{{"node", path}};
        for (auto it = component.begin(); it != component.end(); ++it) entry[it.key()] = it.value();
        sets.push_back(std::move(entry));
        return *this;
    }
    /// Adds a child copy of template `tmpl` named `name` at `position`.
    NodeOut& copy(const std::string& tmpl, std::string name, V3 position) {
        if (!copies) copies = Copies{tmpl, {}};
        copies->at.emplace_back(std::move(name), position);
        return *this;
    }
    NodeOut& child(NodeOut n) {
        children.push_back(std::move(n));
        return *this;
    }
    Json toJson() const;
};

/// A component object `{"type": type}` to add fields to.
Json component(const char* type);
/// A node "Canvas" with the screens' canvas on the 1080 x 1920 reference
/// resolution every scene's UI is laid out on.
NodeOut canvasRoot();
/// A solid or trigger box collider.
Json boxCollider(V3 size, V3 center = {0, 0, 0}, bool trigger = false);
/// A mesh renderer of asset `mesh` with material `material`.
Json meshRenderer(const std::string& mesh, const std::string& material);
/// A one-shot particle burst of `count` particles.
Json burstEffect(int count, Json colour, double speed, double size, double lifetime);

}  // namespace bw::levelgen
