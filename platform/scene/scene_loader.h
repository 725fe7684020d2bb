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
#include "platform/scene/load_error.h"
#include "platform/scene/node_desc.h"
#include "platform/scene/templates.h"

namespace bw {

class Context;
class Node;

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
    /// Forgets every loaded template, so the next use reads and checks its file
    /// again (tools and the fuzzer rewrite template files); a file that still
    /// holds the bytes last read is not parsed again. Nodes made from them keep theirs.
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
    std::optional<LoadError> buildTree(const std::string& file, const std::vector<NodeDesc>& descs,
                                       std::vector<std::unique_ptr<Node>>& out);
    std::optional<LoadError> buildTemplate(const Template& t, std::unique_ptr<Node>& out);
    std::filesystem::path scenePath(const std::string& name) const;

    Context& context_;
    std::filesystem::path assetDir_;
    std::vector<std::string> build_;
    std::map<std::string, TemplateRef, std::less<>> templates_;
    TemplateDocuments documents_;
    std::vector<std::string> loading_;  // templates being checked, outermost first
    int buildDepth_ = 0;                // nodes being made, templates included
    int nodesBuilt_ = 0;                // by the open, template check or copy under way
    int active_ = -1;
    int pending_ = -1;
    int pendingFallback_ = -1;
};

}  // namespace bw
