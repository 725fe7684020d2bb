// Templates: each file read and checked on its first use and kept by the
// loader; copies of them made at run time.
#include "platform/scene/templates.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/scene/node_parsing.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_reading.h"

namespace bw {

using nlohmann::json;

// The file's bytes are read on every call, and only the parsing is saved when they equal the kept
// text. A changed file replaces the entry, while templates made from the old document keep it
// alive through their shared_ptr.
std::optional<LoadError> TemplateDocuments::read(const std::filesystem::path& path,
                                                 std::shared_ptr<const json>& out) {
    std::string text;
    if (auto e = readText(path, text)) return e;
    const std::string file = path.string();
    auto it = kept_.find(file);
    if (it != kept_.end() && it->second.text == text) {
        out = it->second.document;
        return std::nullopt;
    }
    auto doc = std::make_shared<json>();
    if (auto e = parseText(file, text, *doc)) return e;
    // Stored only after a successful parse, so a broken file leaves the earlier entry in place.
    // `text` is moved only now because parseText needed it.
    kept_[file] = Kept{std::move(text), doc};
    out = std::move(doc);
    return std::nullopt;
}

TemplateRef SceneLoader::findTemplate(std::string_view name, std::optional<LoadError>* error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    auto fail = [&](LoadError e) -> TemplateRef {
        if (error) *error = std::move(e);
        return nullptr;
    };
    if (!plainName(name))
        return fail(loadError((assetDir_ / "templates").string(), "", "template",
                              "'" + std::string(name) + "' is not a template name"));
    auto path = assetDir_ / "templates" / (std::string(name) + ".json");
    // A template still being checked that asks for itself again, by containing
    // or naming itself through any chain of others, would never finish.
    auto open = std::find(loading_.begin(), loading_.end(), name);
    // With A, B and C being checked and B asked for again, the chain reads "B → C → B"; A is left
    // out as it is not part of the loop.
    if (open != loading_.end()) {
        std::string chain;
        for (auto c = open; c != loading_.end(); ++c) chain += *c + " → ";
        return fail(
            loadError(path.string(), "", "template",
                      "template '" + std::string(name) + "' includes itself: " + chain + std::string(name)));
    }
    if (loading_.size() >= size_t(kMaxTemplateChain))
        return fail(loadError(
            path.string(), "", "template",
            "templates include one another more than " + std::to_string(kMaxTemplateChain) + " deep"));
    loading_.emplace_back(name);
    // Takes the name off on every way out, exceptions included. Nested calls finish first, so the
    // last entry is this call's own.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};
    std::vector<NodeDesc> descs;
    auto t = std::make_shared<Template>();
    std::optional<LoadError> e = documents_.read(path, t->document);
    if (!e) e = parseNodes(path.string(), *t->document, context_.types(), descs);
    if (!e && descs.size() != 1)
        e = loadError(path.string(), "", "nodes", "a template holds exactly one root node");
    if (!e) {
        t->name = std::string(name);
        t->file = path.string();
        t->root = std::move(descs[0]);
        // Build once so every field and reference is checked before first use.
        if (buildDepth_ == 0) nodesBuilt_ = 0;
        // Never attached to the world; the trial tree is destroyed at the end of this block.
        std::unique_ptr<Node> trial;
        e = buildTemplate(*t, trial);
    }
    // A failure is not remembered, so the next request reads and checks the file again.
    if (e) {
        if (error) *error = e;
        return nullptr;
    }
    templates_.emplace(std::string(name), t);
    return t;
}

// The given position and rotation replace those of the template's root, whose scale stays.
Node& SceneLoader::instantiate(const Template& tmpl, Vec3 position, Quat rotation, Node* parent) {
    std::unique_ptr<Node> root;
    nodesBuilt_ = 0;
    auto e = buildTemplate(tmpl, root);
    BW_ASSERT(!e, "a checked template failed to build");
    if (parent) {
        // Turns the world pose into one local to the parent: under an unrotated, unscaled parent
        // at (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0). The w of 1 makes the parent's
        // translation count, and normalizing removes rounding drift from the quaternion.
        Mat4 inv = glm::inverse(parent->worldMatrix());
        root->setLocalPosition(Vec3(inv * glm::vec4(position, 1.f)));
        root->setLocalRotation(glm::normalize(glm::inverse(parent->worldRotation()) * rotation));
    } else {
        root->setLocalPosition(position);
        root->setLocalRotation(rotation);
    }
    return context_.world().attach(std::move(root), parent);
}

}  // namespace bw
