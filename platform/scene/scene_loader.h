#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

class Context;
class Node;

/// Deepest node tree a scene or template file may build, the nodes of the
/// templates it contains included (shipped levels use fewer than ten).
inline constexpr int kMaxNodeDepth = 64;
/// Longest chain of templates that contain or name one another while loading.
inline constexpr int kMaxTemplateChain = 32;
/// Most nodes one open (or one template) may build, its templates' nodes
/// included: templates that each hold several copies of the next would
/// otherwise multiply without bound (shipped levels build about 600).
inline constexpr int kMaxSceneNodes = 100000;

/// Why a scene or template file could not be opened: the file, the node path
/// within it, the field (or "type" / a node key) and the reason.
struct LoadError {
    std::string file;
    std::string node;
    std::string field;
    std::string reason;
    /// One line naming all four, for the log.
    std::string message() const;
};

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

/// A node template from assets/templates/NAME.json: one root node, checked
/// when first loaded and shared afterwards.
class Template {
public:
    std::string name;
    std::string file;
    std::shared_ptr<const nlohmann::json> document;  ///< what `root`'s field values point into
    NodeDesc root;
};

/// Scene and template files and the build list. Opening a scene is
/// single-mode: the new file is built and checked completely before the open
/// scene is replaced, so a malformed file leaves the open scene untouched.
/// Requests by build index are deferred to the start of the next frame.
/// Owned by the Engine.
class SceneLoader {
public:
    SceneLoader(Context& context, std::filesystem::path assetDir);
    ~SceneLoader();

    /// Reads assets/build.json (the build list: index → scene file name).
    std::optional<LoadError> loadBuildList();
    /// Replaces the build list (tests).
    void setBuildList(std::vector<std::string> sceneFiles) { build_ = std::move(sceneFiles); }
    /// Number of scenes in the build list.
    int sceneCount() const { return int(build_.size()); }
    /// Build index of the open scene (−1 before the first).
    int activeIndex() const { return active_; }

    /// Asks for scene `index` to replace the open one at the start of the next
    /// frame. If it cannot be opened the open scene stays and a warning says why,
    /// unless `fallbackFrom` ≥ 0: then the next scene that does open takes its
    /// place, searched in build order after `index` and round again from
    /// `fallbackFrom` (the first level), and one warning names both. So a damaged
    /// level is skipped and never strands the player or loops.
    void requestLoad(int index, int fallbackFrom = -1) {
        pending_ = index;
        pendingFallback_ = fallbackFrom;
    }
    /// Whether a load was asked for and waits for the next frame.
    bool hasPending() const { return pending_ >= 0; }
    /// Frame phase 1: performs a requested load; an error is logged.
    void applyPending();
    /// Opens scene `index` now (start-up and tests); on error the open scene stays.
    std::optional<LoadError> openNow(int index);
    /// Opens a scene file given by path now (tests, tools).
    std::optional<LoadError> openFile(const std::filesystem::path& file, int index = -1);

    /// The template NAME, loaded and checked on first use; nullptr and `error`
    /// if it fails (a template that includes itself reports the chain).
    TemplateRef findTemplate(std::string_view name, std::optional<LoadError>* error = nullptr);
    /// Forgets every loaded template, so the next use reads its file again
    /// (tools and the fuzzer rewrite template files). Nodes made from them keep theirs.
    void forgetTemplates() { templates_.clear(); }
    /// A new copy of `tmpl` as a root (or under `parent`) at world `position`
    /// and `rotation`; its components wake at once.
    Node& instantiate(const Template& tmpl, Vec3 position, Quat rotation, Node* parent = nullptr);

    /// Parses and checks a whole file into descriptions (no nodes made); the
    /// descriptions point into `document`, which must outlive them.
    std::optional<LoadError> parseFile(const std::filesystem::path& file, std::vector<NodeDesc>& out,
                                       std::shared_ptr<const nlohmann::json>& document);

private:
    struct Build;
    std::optional<LoadError> parseNodes(const std::string& file, const nlohmann::json& document,
                                        std::vector<NodeDesc>& out);
    std::optional<LoadError> buildTree(const std::string& file, const std::vector<NodeDesc>& descs,
                                       std::vector<std::unique_ptr<Node>>& out);
    std::optional<LoadError> buildTemplate(const Template& t, std::unique_ptr<Node>& out);
    std::filesystem::path scenePath(const std::string& name) const;

    Context& context_;
    std::filesystem::path assetDir_;
    std::vector<std::string> build_;
    std::map<std::string, TemplateRef, std::less<>> templates_;
    std::vector<std::string> loading_;  // templates being checked, outermost first
    int buildDepth_ = 0;                // nodes being made, templates included
    int nodesBuilt_ = 0;                // by the open, template check or copy under way
    int active_ = -1;
    int pending_ = -1;
    int pendingFallback_ = -1;
};

}  // namespace bw
