#include "platform/scene/scene_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/scene/json_reader.h"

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

namespace {

struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

LoadError err(const std::string& file, const std::string& node, const std::string& field,
              std::string reason) {
    return {file, node, field, std::move(reason)};
}

// The path of a node being read or made, as links up to its ancestors: it is
// spelled out only for an error, so reading or making a node costs no string.
struct PathLink {
    const PathLink* up;
    const std::string& name;
    std::string str() const { return up ? up->str() + "/" + name : name; }
};

std::string str(const PathLink* at) {
    return at ? at->str() : std::string();
}

// Scene files are tens of kilobytes; anything far larger is not a scene file
// and would only exhaust memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t(16) << 20;
// Deeper JSON than this is no scene file either; the bound also keeps every
// recursive walk over a document short.
constexpr int kMaxJsonDepth = 256;

std::optional<LoadError> readText(const std::filesystem::path& path, std::string& text) {
    const std::string file = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return err(file, "", "", "cannot open the file");
    // A directory has no size to read and a FIFO blocks the loop until someone writes to it.
    if (!std::filesystem::is_regular_file(status))
        return err(file, "", "", "cannot open: not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return err(file, "", "", "cannot open the file");
    if (size > kMaxFileBytes)
        return err(
            file, "", "",
            "file of " + std::to_string(size) + " bytes is larger than the 16 MiB a scene file may be");
    std::ifstream in(path, std::ios::binary);
    if (!in) return err(file, "", "", "cannot open the file");
    text.assign(size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));  // the file may have shrunk since its size was taken
    return std::nullopt;
}

std::optional<LoadError> parseText(const std::string& file, const std::string& text, json& out) {
    if (auto fault = readStrictJson(text, out, kMaxJsonDepth))
        return err(file, "", fault->key, fault->reason);
    return std::nullopt;
}

std::optional<LoadError> readJson(const std::filesystem::path& path, json& out) {
    std::string text;
    if (auto e = readText(path, text)) return e;
    return parseText(path.string(), text, out);
}

// Every engine of a process (each playtest run, each test) reads the same
// template files, and the biggest, the levels' screens, is most of a level's
// text. So a template's parsed document is kept by file with the bytes it
// came from and serves every loader while the file still holds exactly those
// bytes; a file rewritten since (tools, the fuzzer) is parsed again.
class TemplateDocuments {
public:
    std::optional<LoadError> read(const std::filesystem::path& path, std::shared_ptr<const json>& out) {
        std::string text;
        if (auto e = readText(path, text)) return e;
        const std::string file = path.string();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = kept_.find(file);
            if (it != kept_.end() && it->second.text == text) {
                out = it->second.document;
                return std::nullopt;
            }
        }
        auto doc = std::make_shared<json>();
        if (auto e = parseText(file, text, *doc)) return e;
        std::lock_guard<std::mutex> lock(mutex_);
        // Tests make template folders by the hundred; none needs its files kept for long.
        if (kept_.size() >= kMaxKept) kept_.clear();
        kept_[file] = Kept{std::move(text), doc};
        out = std::move(doc);
        return std::nullopt;
    }

private:
    static constexpr size_t kMaxKept = 64;
    struct Kept {
        std::string text;
        std::shared_ptr<const json> document;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Kept> kept_;
};

TemplateDocuments& templateDocuments() {
    static TemplateDocuments documents;
    return documents;
}

// Template and scene names are plain file names inside their folder.
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Reads N numbers, each within ±limit; the reason goes to `why`.
template <int N>
bool floats(const json& j, float* out, float limit, std::string& why) {
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return false;
        const double x = j[i].get<double>();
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
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned() ? j.get<uint64_t>() >= 32 : (j.get<int64_t>() < 0 || j.get<int64_t>() >= 32))
        return false;
    out = int(j.get<int64_t>());
    return true;
}

// Positions beyond this lose the precision physics needs; scales beyond it make
// shapes no level could be played on.
constexpr float kMaxPosition = 1e5f;
constexpr float kMaxScale = 1e4f;
constexpr float kMaxAngle = 1e6f;

// A component object: its "type" and its fields, every one known to the type
// (an entry of "set" also names its node).
std::optional<LoadError> parseComponent(const json& c, const std::string& file, const PathLink& at,
                                        const TypeRegistry& types, const TypeInfo*& type,
                                        NodeDesc::Fields& fields, bool namesNode) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return err(file, at.str(), "type", "a component needs a \"type\" name");
    const std::string& typeName = c["type"].get_ref<const std::string&>();
    type = types.find(typeName);
    if (!type) return err(file, at.str(), "type", "unknown component type '" + typeName + "'");
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type" || (namesNode && it.key() == "node")) continue;
        const FieldOf<Component>* f = type->field(it.key());
        if (!f) return err(file, at.str(), typeName + "." + it.key(), "unknown field of " + typeName);
        fields.emplace_back(f, &it.value());
    }
    return std::nullopt;
}

// Many copies of one template that differ only in name and position (a
// level's brick spawners), written compactly as children after `children`:
// {"template": NAME, "at": [[CHILD_NAME, x, y, z], …]}.
std::optional<LoadError> parseCopies(const json& c, const std::string& file, const PathLink& parent,
                                     NodeDesc& d, int depth) {
    if (depth > kMaxNodeDepth)
        return err(file, parent.str(), "copies",
                   "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
    const char* shape = "expected {\"template\": NAME, \"at\": [[CHILD_NAME, x, y, z], …]}";
    if (!c.is_object() || c.size() != 2 || !c.contains("template") || !c.contains("at"))
        return err(file, parent.str(), "copies", shape);
    const json& t = c["template"];
    const json& at = c["at"];
    if (!t.is_string() || t.get_ref<const std::string&>().empty() || !at.is_array())
        return err(file, parent.str(), "copies", shape);
    d.children.reserve(d.children.size() + at.size());
    for (const json& e : at) {
        if (!e.is_array() || e.size() != 4 || !e[0].is_string() || e[0].get_ref<const std::string&>().empty())
            return err(file, parent.str(), "copies", "each copy is [CHILD_NAME, x, y, z]");
        NodeDesc copy;
        copy.name = e[0].get<std::string>();
        copy.templateName = t.get<std::string>();
        const PathLink here{&parent, copy.name};
        float p[3];
        for (int i = 0; i < 3; ++i) {
            const json& x = e[size_t(i) + 1];
            if (!x.is_number()) return err(file, here.str(), "copies", "a position is three numbers");
            const double v = x.get<double>();
            if (!(std::abs(v) <= double(kMaxPosition)))
                return err(file, here.str(), "copies",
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
    if (depth > kMaxNodeDepth)
        return err(file, str(parent), "children",
                   "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
    if (!j.is_object()) return err(file, str(parent), "", "a node must be a JSON object");
    const auto nameAt = j.find("name");
    const auto templateAt = j.find("template");
    if (nameAt != j.end() && !nameAt->is_string()) return err(file, str(parent), "name", "expected a string");
    if (templateAt != j.end() && !templateAt->is_string())
        return err(file, str(parent), "template", "expected a template name");
    if (templateAt != j.end()) d.templateName = templateAt->get<std::string>();
    d.name = nameAt != j.end() ? nameAt->get<std::string>() : d.templateName;
    if (d.name.empty()) return err(file, str(parent), "name", "a node needs a name");
    const PathLink here{parent, d.name};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "name" || k == "template" || k == "components" || k == "children" || k == "set" ||
            k == "copies")
            continue;
        bool ok = true;
        std::string why;
        if (k == "tag") {
            ok = v.is_string() && (d.tag = v.get<std::string>(), true);
        } else if (k == "layer") {
            ok = layerIndex(v, d.layer);
            if (!ok && v.is_number_integer()) why = "layer " + v.dump() + " is not in 0 … 31";
        } else if (k == "active") {
            ok = v.is_boolean() && (d.active = v.get<bool>(), true);
        } else if (k == "keep") {
            ok = v.is_boolean() && (d.keep = v.get<bool>(), true);
        } else if (k == "position") {
            ok = floats<3>(v, &d.position.x, kMaxPosition, why);
        } else if (k == "scale") {
            ok = floats<3>(v, &d.scale.x, kMaxScale, why);
        } else if (k == "rotation") {
            Vec3 e{};
            ok = floats<3>(v, &e.x, kMaxAngle, why);
            d.rotation = eulerDegrees(e);
        } else {
            return err(file, here.str(), k, "unknown node key");
        }
        if (!ok)
            return err(file, here.str(), k,
                       why.empty() ? std::string("wrong value type (") + v.type_name() + ")" : why);
    }
    if (j.contains("components")) {
        const json& cs = j["components"];
        if (!cs.is_array()) return err(file, here.str(), "components", "expected an array");
        for (const json& c : cs) {
            NodeDesc::ComponentDesc cd;
            if (auto e = parseComponent(c, file, here, types, cd.type, cd.fields, false)) return e;
            d.components.push_back(std::move(cd));
        }
    }
    if (j.contains("set")) {
        // Only a copy has components it did not list itself to set fields on.
        if (d.templateName.empty())
            return err(file, here.str(), "set",
                       "only a template copy sets fields on its template's components");
        const json& ss = j["set"];
        if (!ss.is_array()) return err(file, here.str(), "set", "expected an array");
        for (const json& s : ss) {
            if (!s.is_object() || !s.contains("node") || !s["node"].is_string())
                return err(file, here.str(), "set",
                           "each entry names a \"node\" of the copy (\"\" its root)");
            NodeDesc::FieldSet fs;
            fs.node = s["node"].get<std::string>();
            if (auto e = parseComponent(s, file, here, types, fs.type, fs.fields, true)) return e;
            if (fs.fields.empty())
                return err(file, here.str(), "set", "an entry for '" + fs.node + "' sets no field");
            d.sets.push_back(std::move(fs));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) return err(file, here.str(), "children", "expected an array");
        d.children.reserve(ch.size());
        for (const json& c : ch) {
            NodeDesc cd;
            if (auto e = parseNode(c, file, &here, types, cd, depth + 1)) return e;
            d.children.push_back(std::move(cd));
        }
    }
    if (j.contains("copies"))
        if (auto e = parseCopies(j["copies"], file, here, d, depth + 1)) return e;
    return std::nullopt;
}

}  // namespace

// One build of a file's nodes: makes the nodes and components, then fills the
// fields once every node of the file exists, so references may point forward.
struct SceneLoader::Build final : FieldResolver {
    SceneLoader& loader;
    std::string file;
    std::vector<Node*> roots;
    bool templateScope = false;  // paths are relative to roots[0]
    struct Pending {
        Component* comp;  // its node's path names it in an error
        const FieldOf<Component>* field;
        const json* value;
    };
    std::vector<Pending> pending;
    std::optional<LoadError> nested;

    Build(SceneLoader& l, std::string f) : loader(l), file(std::move(f)) {}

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
            Node* target = follow({&copy}, s.node, s.node, why);
            if (!target) {
                nested = err(file, at.str(), "set", "in the copy of '" + d.templateName + "': " + why);
                return false;
            }
            Component* comp = nullptr;
            int count = 0;
            for (const auto& c : target->components())
                if (&c->type() == s.type && count++ == 0) comp = c.get();
            if (count != 1) {
                nested = err(file, at.str(), "set",
                             "node '" + s.node + "' of the copy of '" + d.templateName + "' " +
                                 (count == 0 ? "has no " + s.type->name + " component"
                                             : "has " + std::to_string(count) + " " + s.type->name +
                                                   " components, so which one is meant is unclear"));
                return false;
            }
            for (const auto& [field, value] : s.fields) pending.push_back({comp, field, value});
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

    std::unique_ptr<Node> make(const NodeDesc& d, const PathLink* parent) {
        const PathLink here{parent, d.name};
        // Each file bounds its own nesting; this bounds the tree that templates
        // inside templates add up to.
        DepthGuard guard(loader.buildDepth_);
        if (++loader.nodesBuilt_ > kMaxSceneNodes) {
            nested = err(file, here.str(), d.templateName.empty() ? "" : "template",
                         "more than " + std::to_string(kMaxSceneNodes) + " nodes, templates included");
            return nullptr;
        }
        if (loader.buildDepth_ > kMaxNodeDepth) {
            nested = err(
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
                    e ? *e : err(file, here.str(), "template", "unknown template '" + d.templateName + "'");
                return nullptr;
            }
            if (auto be = loader.buildTemplate(*t, n)) {
                nested = be;
                return nullptr;
            }
            n->setName(d.name);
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
        }
        for (const auto& cd : d.children) {
            std::unique_ptr<Node> ch = make(cd, &here);
            if (!ch) return nullptr;
            loader.context_.world().attach(std::move(ch), n.get());
        }
        return n;
    }

    std::optional<LoadError> fill() {
        for (const Pending& p : pending) {
            std::string e;
            if (!p.field->load(*p.comp, *p.value, *this, e))
                return err(file, p.comp->node().path(), p.comp->type().name + "." + p.field->name, e);
        }
        return std::nullopt;
    }
};

std::optional<LoadError> SceneLoader::parseFile(const std::filesystem::path& file, std::vector<NodeDesc>& out,
                                                std::shared_ptr<const json>& document) {
    auto doc = std::make_shared<json>();
    if (auto e = readJson(file, *doc)) return e;
    document = doc;
    return parseNodes(file.string(), *doc, out);
}

std::optional<LoadError> SceneLoader::parseNodes(const std::string& f, const json& j,
                                                 std::vector<NodeDesc>& out) {
    if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array())
        return err(f, "", "nodes", "a scene file is an object with a \"nodes\" array");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "nodes") return err(f, "", it.key(), "unknown top-level key");
    out.reserve(j["nodes"].size());
    for (const json& n : j["nodes"]) {
        NodeDesc d;
        if (auto e = parseNode(n, f, nullptr, context_.types(), d, 1)) return e;
        out.push_back(std::move(d));
    }
    return std::nullopt;
}

std::optional<LoadError> SceneLoader::buildTree(const std::string& file, const std::vector<NodeDesc>& descs,
                                                std::vector<std::unique_ptr<Node>>& out) {
    Build b(*this, file);
    for (const NodeDesc& d : descs) {
        std::unique_ptr<Node> n = b.make(d, nullptr);
        if (!n) return b.nested;
        b.roots.push_back(n.get());
        out.push_back(std::move(n));
    }
    return b.fill();
}

std::optional<LoadError> SceneLoader::buildTemplate(const Template& t, std::unique_ptr<Node>& out) {
    Build b(*this, t.file);
    b.templateScope = true;
    out = b.make(t.root, nullptr);
    if (!out) return b.nested;
    b.roots.push_back(out.get());
    return b.fill();
}

TemplateRef SceneLoader::findTemplate(std::string_view name, std::optional<LoadError>* error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    auto fail = [&](LoadError e) -> TemplateRef {
        if (error) *error = std::move(e);
        return nullptr;
    };
    if (!plainName(name))
        return fail(err((assetDir_ / "templates").string(), "", "template",
                        "'" + std::string(name) + "' is not a template name"));
    auto path = assetDir_ / "templates" / (std::string(name) + ".json");
    // A template still being checked that asks for itself again, by containing
    // or naming itself through any chain of others, would never finish.
    auto open = std::find(loading_.begin(), loading_.end(), name);
    if (open != loading_.end()) {
        std::string chain;
        for (auto c = open; c != loading_.end(); ++c) chain += *c + " → ";
        return fail(
            err(path.string(), "", "template",
                "template '" + std::string(name) + "' includes itself: " + chain + std::string(name)));
    }
    if (loading_.size() >= size_t(kMaxTemplateChain))
        return fail(
            err(path.string(), "", "template",
                "templates include one another more than " + std::to_string(kMaxTemplateChain) + " deep"));
    loading_.emplace_back(name);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};
    std::vector<NodeDesc> descs;
    auto t = std::make_shared<Template>();
    std::optional<LoadError> e = templateDocuments().read(path, t->document);
    if (!e) e = parseNodes(path.string(), *t->document, descs);
    if (!e && descs.size() != 1)
        e = err(path.string(), "", "nodes", "a template holds exactly one root node");
    if (!e) {
        t->name = std::string(name);
        t->file = path.string();
        t->root = std::move(descs[0]);
        // Build once so every field and reference is checked before first use.
        if (buildDepth_ == 0) nodesBuilt_ = 0;
        std::unique_ptr<Node> trial;
        e = buildTemplate(*t, trial);
    }
    if (e) {
        if (error) *error = e;
        return nullptr;
    }
    templates_.emplace(std::string(name), t);
    return t;
}

Node& SceneLoader::instantiate(const Template& tmpl, Vec3 position, Quat rotation, Node* parent) {
    std::unique_ptr<Node> root;
    nodesBuilt_ = 0;
    auto e = buildTemplate(tmpl, root);
    BW_ASSERT(!e, "a checked template failed to build");
    if (parent) {
        Mat4 inv = glm::inverse(parent->worldMatrix());
        root->setLocalPosition(Vec3(inv * glm::vec4(position, 1.f)));
        root->setLocalRotation(glm::normalize(glm::inverse(parent->worldRotation()) * rotation));
    } else {
        root->setLocalPosition(position);
        root->setLocalRotation(rotation);
    }
    return context_.world().attach(std::move(root), parent);
}

std::filesystem::path SceneLoader::scenePath(const std::string& name) const {
    return assetDir_ / "scenes" / (name + ".json");
}

std::optional<LoadError> SceneLoader::loadBuildList() {
    auto path = assetDir_ / "build.json";
    json j;
    if (auto e = readJson(path, j)) return e;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        return err(path.string(), "", "scenes", "expected an object with a \"scenes\" array of names");
    build_.clear();
    for (const json& s : j["scenes"]) {
        if (!s.is_string()) return err(path.string(), "", "scenes", "scene names are strings");
        if (!plainName(s.get<std::string>()))
            return err(path.string(), "", "scenes",
                       "'" + s.get<std::string>() + "' is not a scene file name");
        build_.push_back(s.get<std::string>());
    }
    return std::nullopt;
}

std::optional<LoadError> SceneLoader::openNow(int index) {
    if (index < 0 || index >= sceneCount())
        return err("build.json", "", "scenes", "no scene at build index " + std::to_string(index));
    return openFile(scenePath(build_[size_t(index)]), index);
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
        return err(file.string(), "", "", std::string("unreadable value: ") + x.what());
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

void SceneLoader::applyPending() {
    if (pending_ < 0) return;
    const int index = std::exchange(pending_, -1);
    const int from = std::exchange(pendingFallback_, -1);
    auto e = openNow(index);
    if (!e) return;
    std::string line = "scene " + std::to_string(index) + " not opened: " + e->message();
    if (from < 0 || from >= sceneCount()) {
        context_.log().warn(line);
        return;
    }
    // After the requested scene first, so a damaged level is skipped rather than
    // replaced by an earlier one the player has already played.
    const int span = sceneCount() - from;
    const int start = index >= from && index < sceneCount() ? index - from + 1 : 0;
    for (int k = 0; k < span; ++k) {
        const int candidate = from + (start + k) % span;
        if (candidate == index) continue;
        if (!openNow(candidate)) {
            context_.log().warn(line + "; opened scene " + std::to_string(candidate) + " instead");
            return;
        }
    }
    context_.log().warn(line + "; no other scene from " + std::to_string(from) + " on opens either");
}

}  // namespace bw
