// The third stage of opening a file: nodes made of the descriptions.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

namespace bw {

using nlohmann::json;

namespace {

// Raises a counter for the life of a scope, so that every return from make(), the early failures
// included, lowers it again.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

// One build of a file's nodes: makes the nodes and components, then fills the
// fields once every node of the file exists, so references may point forward.
struct SceneLoader::Build final : FieldResolver {
    SceneLoader& loader;
    std::string file;
    // Not owners: the nodes belong to the `out` of buildTree or buildTemplate. A root is added
    // once its whole subtree is made, and paths are resolved from fill(), when the list is
    // complete.
    std::vector<Node*> roots;
    bool templateScope = false;  // paths are relative to roots[0]
    struct Pending {
        Component* comp;  // its node's path names it in an error
        const FieldOf<Component>* field;
        // Points into the parsed JSON, which must therefore stay alive and unchanged until fill()
        // has run.
        const json* value;
    };
    // Loaded in the order queued, so of two values for the same field of a component the later one
    // is loaded last.
    std::vector<Pending> pending;
    std::vector<Component*> counted;  // made or set here, with lists of a minimum count
    // Set wherever make() or queueSets() fails; buildTree and buildTemplate return it when make()
    // gives null.
    std::optional<LoadError> nested;

    Build(SceneLoader& l, std::string f) : loader(l), file(std::move(f)) {}

    // In a scene the first part of the path names a root: for A/B/C all roots called A are
    // collected and B/C is followed below them. In a template the path starts below the single
    // root, so an empty path is the root itself.
    Node* resolveNode(std::string_view path, std::string& error) override {
        std::vector<Node*> at;
        std::string_view rest = path;
        if (templateScope) {
            if (!roots.empty()) at.push_back(roots[0]);
        } else {
            size_t slash = rest.find('/');
            for (Node* r : roots)
                if (r->name() == rest.substr(0, slash)) at.push_back(r);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        return follow(std::move(at), rest, path, error);
    }

    // Every node the path can name is followed, so a name shared by siblings
    // is told apart from a missing one.
    static Node* follow(std::vector<Node*> at, std::string_view rest, std::string_view path,
                        std::string& error) {
        // Goes down one level per part and keeps all matches. With two siblings called Arm of
        // which one has a Hand, Arm/Hand finds one node, as the other branch drops out, while Arm
        // alone is ambiguous.
        while (!rest.empty() && !at.empty()) {
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            std::vector<Node*> next;
            for (Node* n : at)
                for (const auto& c : n->children())
                    if (c->name() == part) next.push_back(c.get());
            at = std::move(next);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        if (at.size() == 1) return at[0];
        if (at.empty())
            error = "no node at path '" + std::string(path) + "'";
        else
            error = "path '" + std::string(path) + "' is ambiguous: " + std::to_string(at.size()) +
                    " nodes match it (sibling nodes share a name)";
        return nullptr;
    }

    // The fields a copy sets wait with this file's own, so their references
    // are paths in this file and they land after the template's values.
    bool queueSets(const NodeDesc& d, Node& copy, const PathLink& at) {
        for (const NodeDesc::FieldSet& s : d.sets) {
            std::string why;
            // The path is relative to the copy, and an empty one means the copy's root.
            Node* target = follow({&copy}, s.node, s.node, why);
            if (!target) {
                nested = loadError(file, at.str(), "set", "in the copy of '" + d.templateName + "': " + why);
                return false;
            }
            Component* comp = nullptr;
            int count = 0;
            for (const auto& c : target->components())
                if (&c->type() == s.type && count++ == 0) comp = c.get();
            if (count != 1) {
                nested = loadError(file, at.str(), "set",
                                   "node '" + s.node + "' of the copy of '" + d.templateName + "' " +
                                       (count == 0 ? "has no " + s.type->name + " component"
                                                   : "has " + std::to_string(count) + " " + s.type->name +
                                                         " components, so which one is meant is unclear"));
                return false;
            }
            for (const auto& [field, value] : s.fields) pending.push_back({comp, field, value});
            // The template's own build has already checked its lists; this has them checked again
            // after the values set here have landed.
            if (!s.type->counted.empty()) counted.push_back(comp);
        }
        return true;
    }
    TemplateRef resolveTemplate(std::string_view name, std::string& error) override {
        std::optional<LoadError> e;
        TemplateRef t = loader.findTemplate(name, &e);
        if (!t) error = e ? e->message() : "unknown template '" + std::string(name) + "'";
        return t;
    }
    std::shared_ptr<void> resolveAsset(std::type_index type, std::string_view name,
                                       std::string& error) override {
        auto a = loader.context_.assets().find(type, name);
        if (!a) error = "no asset named '" + std::string(name) + "' of the field's type";
        return a;
    }

    // Makes a node with its subtree, or returns null with the reason in `nested`. Values of this
    // file are queued here, not loaded; a template copy arrives already filled by its own build.
    // On failure the unfinished subtree is freed with its unique_ptr.
    std::unique_ptr<Node> make(const NodeDesc& d, const PathLink* parent) {
        const PathLink here{parent, d.name};
        // Each file bounds its own nesting; this bounds the tree that templates
        // inside templates add up to.
        DepthGuard guard(loader.buildDepth_);
        // The count lives in the loader, so nested template builds add to the same total. A node
        // that copies a template counts once here and again for the template's root: copying a
        // template of 3 plain nodes adds 4. The depth counter is shared in the same way.
        if (++loader.nodesBuilt_ > kMaxSceneNodes) {
            nested = loadError(file, here.str(), d.templateName.empty() ? "" : "template",
                               "more than " + std::to_string(kMaxSceneNodes) + " nodes, templates included");
            return nullptr;
        }
        if (loader.buildDepth_ > kMaxNodeDepth) {
            nested = loadError(
                file, here.str(), d.templateName.empty() ? "children" : "template",
                "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels, templates included");
            return nullptr;
        }
        std::unique_ptr<Node> n;
        if (!d.templateName.empty()) {
            std::optional<LoadError> e;
            TemplateRef t = loader.findTemplate(d.templateName, &e);
            if (!t) {
                nested =
                    e ? *e
                      : loadError(file, here.str(), "template", "unknown template '" + d.templateName + "'");
                return nullptr;
            }
            // Runs a separate Build, so references inside the template resolve within this copy,
            // and its values are loaded before those this file sets on it.
            if (auto be = loader.buildTemplate(*t, n)) {
                nested = be;
                return nullptr;
            }
            n->setName(d.name);
            // "Untagged" and layer 0 leave the template's own tag and layer standing, so a copy
            // cannot be set back to them from here. The active flag and the transform below are
            // replaced in either case.
            if (d.tag != "Untagged") n->setTag(d.tag);
            if (d.layer != 0) n->setLayer(d.layer);
            if (!queueSets(d, *n, here)) return nullptr;
        } else {
            n = loader.context_.world().createDetached(d.name);
            n->setTag(d.tag);
            n->setLayer(d.layer);
        }
        n->setActive(d.active);
        n->setLocalPosition(d.position);
        n->setLocalRotation(d.rotation);
        n->setLocalScale(d.scale);
        for (const auto& cd : d.components) {
            Component& c = n->addComponent(*cd.type);
            for (const auto& [field, value] : cd.fields) pending.push_back({&c, field, value});
            if (!cd.type->counted.empty()) counted.push_back(&c);
        }
        for (const auto& cd : d.children) {
            // A child is complete before it is attached. For a template copy, these children are
            // attached to the copy's root in addition to what the template made.
            std::unique_ptr<Node> ch = make(cd, &here);
            if (!ch) return nullptr;
            loader.context_.world().attach(std::move(ch), n.get());
        }
        return n;
    }

    // Must run after all roots are made and listed, or a path to a later node would not be found.
    // Stops at the first value that fails to load.
    std::optional<LoadError> fill() {
        for (const Pending& p : pending) {
            std::string e;
            if (!p.field->load(*p.comp, *p.value, *this, e))
                return loadError(file, p.comp->node().path(), p.comp->type().name + "." + p.field->name, e);
        }
        // Checked on what the component holds once every value has landed, so a
        // list the file leaves out counts as well as one it cuts short.
        for (const Component* c : counted)
            for (size_t i : c->type().counted) {
                // `counted` holds indices into the type's fields, not the fields themselves.
                const FieldOf<Component>& f = c->type().fields[i];
                const size_t set = f.entriesSet(*c);
                if (set < f.minCount)
                    return loadError(file, c->node().path(), c->type().name + "." + f.name,
                                     "needs at least " + std::to_string(f.minCount) +
                                         " entries, each set; has " + std::to_string(set));
            }
        return std::nullopt;
    }
};

// Nodes are handed over as each root is finished, so on an error `out` may already hold some of
// them, with their queued fields not all loaded.
std::optional<LoadError> SceneLoader::buildTree(const std::string& file, const std::vector<NodeDesc>& descs,
                                                std::vector<std::unique_ptr<Node>>& out) {
    Build b(*this, file);
    for (const NodeDesc& d : descs) {
        std::unique_ptr<Node> n = b.make(d, nullptr);
        if (!n) return b.nested;
        // The raw pointer is taken before ownership moves to `out`; moving the unique_ptr does not
        // move the node.
        b.roots.push_back(n.get());
        out.push_back(std::move(n));
    }
    return b.fill();
}

// When make() fails `out` is null; when fill() fails it holds the built tree, and the returned
// error tells the caller not to use it as finished.
std::optional<LoadError> SceneLoader::buildTemplate(const Template& t, std::unique_ptr<Node>& out) {
    Build b(*this, t.file);
    b.templateScope = true;
    out = b.make(t.root, nullptr);
    if (!out) return b.nested;
    b.roots.push_back(out.get());
    return b.fill();
}

}  // namespace bw
