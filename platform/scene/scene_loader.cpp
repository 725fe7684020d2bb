#include "platform/scene/scene_loader.h"

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/scene/node_parsing.h"
#include "platform/scene/scene_reading.h"

namespace bw {

using nlohmann::json;

std::string LoadError::message() const {
    std::string m = file;
    if (!node.empty()) m += ": node '" + node + "'";
    if (!field.empty()) m += ", field '" + field + "'";
    return m + ": " + reason;
}

SceneLoader::SceneLoader(Context& context, std::filesystem::path assetDir)
    : context_(context), assetDir_(std::move(assetDir)) {}
SceneLoader::~SceneLoader() = default;

std::optional<LoadError> SceneLoader::parseFile(const std::filesystem::path& file, std::vector<NodeDesc>& out,
                                                std::shared_ptr<const json>& document) {
    auto doc = std::make_shared<json>();
    if (auto e = readJson(file, *doc)) return e;
    document = doc;
    return parseNodes(file.string(), *doc, context_.types(), out);
}

std::optional<LoadError> SceneLoader::openFile(const std::filesystem::path& file, int index) {
    // The new scene's components wake in this engine, whichever engine ran last on the thread.
    ContextScope scope(context_);
    std::vector<NodeDesc> descs;
    std::shared_ptr<const json> document;
    std::vector<std::unique_ptr<Node>> roots;
    try {
        if (auto e = parseFile(file, descs, document)) return e;
        nodesBuilt_ = 0;
        if (auto e = buildTree(file.string(), descs, roots)) return e;
    } catch (const json::exception& x) {
        // Every reader checks a value's kind before taking it; this only keeps
        // a slip in one of them from ending the game.
        return loadError(file.string(), "", "", std::string("unreadable value: ") + x.what());
    }
    World& w = context_.world();
    w.clearScene();
    active_ = index;
    std::vector<Node*> kept;
    for (size_t i = 0; i < roots.size(); ++i)
        if (descs[i].keep) kept.push_back(roots[i].get());
    w.attachAll(std::move(roots));
    for (Node* n : kept) w.keepAcrossLoads(*n);
    return std::nullopt;
}

}  // namespace bw
