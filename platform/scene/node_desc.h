#pragma once
// The seam of opening a file: reading and checking make node descriptions
// (node_parsing.h), building makes nodes of them (SceneLoader::Build).
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

/// Deepest node tree a scene or template file may build, the nodes of the
/// templates it contains included (shipped levels use fewer than ten).
inline constexpr int kMaxNodeDepth = 64;
/// Longest chain of templates that contain or name one another while loading.
inline constexpr int kMaxTemplateChain = 32;
/// Most nodes one open (or one template) may build, its templates' nodes
/// included: templates that each hold several copies of the next would
/// otherwise multiply without bound (shipped levels build about 600).
inline constexpr int kMaxSceneNodes = 100000;

/// The parsed, checked form of one node of a scene or template file.
struct NodeDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool keep = false;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
    std::string templateName;  ///< non-empty: this node is an instance of that template
    /// Each field given, with its value inside the file's document (kept alive by its owner).
    using Fields = std::vector<std::pair<const FieldOf<Component>*, const nlohmann::json*>>;
    struct ComponentDesc {
        const TypeInfo* type = nullptr;
        Fields fields;
    };
    std::vector<ComponentDesc> components;
    /// Fields a template copy sets on one of its template's components (`"set"`).
    struct FieldSet {
        std::string node;  ///< path within the copy, "" its root
        const TypeInfo* type = nullptr;
        Fields fields;
    };
    std::vector<FieldSet> sets;
    std::vector<NodeDesc> children;
};

}  // namespace bw
