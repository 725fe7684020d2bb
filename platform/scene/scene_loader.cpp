#include "platform/scene/scene_loader.h"

#include <fstream>

#include "platform/core/context.h"
#include "platform/core/world.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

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

LoadError err(const std::string& file, const std::string& node, const std::string& field, std::string reason) {
    return {file, node, field, std::move(reason)};
}

std::optional<LoadError> readJson(const std::filesystem::path& path, json& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return err(path.string(), "", "", "cannot open the file");
    std::string text(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    try {
        out = json::parse(text.data(), text.data() + text.size());
    } catch (const json::parse_error& e) {
        return err(path.string(), "", "", std::string("bad JSON: ") + e.what());
    }
    return std::nullopt;
}

template <int N>
bool floats(const json& j, float* out) {
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Checks one node object and its subtree into `d`. `path` names the node for errors.
std::optional<LoadError> parseNode(const json& j, const std::string& file, const std::string& parentPath,
                                   const TypeRegistry& types, NodeDesc& d) {
    if (!j.is_object()) return err(file, parentPath, "", "a node must be a JSON object");
    if (j.contains("name") && !j["name"].is_string()) return err(file, parentPath, "name", "expected a string");
    if (j.contains("template") && !j["template"].is_string())
        return err(file, parentPath, "template", "expected a template name");
    d.templateName = j.value("template", "");
    d.name = j.value("name", d.templateName);
    if (d.name.empty()) return err(file, parentPath, "name", "a node needs a name");
    std::string path = parentPath.empty() ? d.name : parentPath + "/" + d.name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "name" || k == "template" || k == "components" || k == "children") continue;
        bool ok = true;
        if (k == "tag") ok = v.is_string() && (d.tag = v.get<std::string>(), true);
        else if (k == "layer") ok = v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32 && (d.layer = v.get<int>(), true);
        else if (k == "active") ok = v.is_boolean() && (d.active = v.get<bool>(), true);
        else if (k == "keep") ok = v.is_boolean() && (d.keep = v.get<bool>(), true);
        else if (k == "position") ok = floats<3>(v, &d.position.x);
        else if (k == "scale") ok = floats<3>(v, &d.scale.x);
        else if (k == "rotation") {
            Vec3 e{};
            ok = floats<3>(v, &e.x);
            d.rotation = eulerDegrees(e);
        } else {
            return err(file, path, k, "unknown node key");
        }
        if (!ok) return err(file, path, k, std::string("wrong value type (") + v.type_name() + ")");
    }
    if (j.contains("components")) {
        const json& cs = j["components"];
        if (!cs.is_array()) return err(file, path, "components", "expected an array");
        for (const json& c : cs) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return err(file, path, "type", "a component needs a \"type\" name");
            std::string typeName = c["type"].get<std::string>();
            const TypeInfo* t = types.find(typeName);
            if (!t) return err(file, path, "type", "unknown component type '" + typeName + "'");
            NodeDesc::ComponentDesc cd{t, {}};
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                const FieldOf<Component>* f = t->field(it.key());
                if (!f) return err(file, path, typeName + "." + it.key(), "unknown field of " + typeName);
                cd.fields.emplace_back(f, &it.value());
            }
            d.components.push_back(std::move(cd));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) return err(file, path, "children", "expected an array");
        for (const json& c : ch) {
            NodeDesc cd;
            if (auto e = parseNode(c, file, path, types, cd)) return e;
            d.children.push_back(std::move(cd));
        }
    }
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
        Component* comp;
        const FieldOf<Component>* field;
        const json* value;
        size_t path;  // index into `paths`
    };
    std::vector<Pending> pending;
    std::vector<std::string> paths;  // node paths, for errors only
    std::optional<LoadError> nested;

    Build(SceneLoader& l, std::string f) : loader(l), file(std::move(f)) {}

    Node* resolveNode(std::string_view path, std::string& error) override {
        Node* n = nullptr;
        if (templateScope) {
            n = roots.empty() ? nullptr : roots[0]->findPath(path);
        } else {
            size_t slash = path.find('/');
            std::string_view head = path.substr(0, slash);
            for (Node* r : roots)
                if (r->name() == head) {
                    n = slash == std::string_view::npos ? r : r->findPath(path.substr(slash + 1));
                    break;
                }
        }
        if (!n) error = "no node at path '" + std::string(path) + "'";
        return n;
    }
    TemplateRef resolveTemplate(std::string_view name, std::string& error) override {
        std::optional<LoadError> e;
        TemplateRef t = loader.findTemplate(name, &e);
        if (!t) error = e ? e->message() : "unknown template '" + std::string(name) + "'";
        return t;
    }
    std::shared_ptr<void> resolveAsset(std::type_index type, std::string_view name, std::string& error) override {
        auto a = loader.context_.assets().find(type, name);
        if (!a) error = "no asset named '" + std::string(name) + "' of the field's type";
        return a;
    }

    std::unique_ptr<Node> make(const NodeDesc& d, const std::string& parentPath) {
        std::string path = parentPath.empty() ? d.name : parentPath + "/" + d.name;
        std::unique_ptr<Node> n;
        if (!d.templateName.empty()) {
            std::optional<LoadError> e;
            TemplateRef t = loader.findTemplate(d.templateName, &e);
            if (!t) {
                nested = e ? *e : err(file, path, "template", "unknown template '" + d.templateName + "'");
                return nullptr;
            }
            if (auto be = loader.buildTemplate(*t, n)) {
                nested = be;
                return nullptr;
            }
            n->setName(d.name);
            if (d.tag != "Untagged") n->setTag(d.tag);
            if (d.layer != 0) n->setLayer(d.layer);
        } else {
            n = loader.context_.world().createDetached(d.name);
            n->setTag(d.tag);
            n->setLayer(d.layer);
        }
        n->setActive(d.active);
        n->setLocalPosition(d.position);
        n->setLocalRotation(d.rotation);
        n->setLocalScale(d.scale);
        if (!d.components.empty()) paths.push_back(path);
        for (const auto& cd : d.components) {
            Component& c = n->addComponent(*cd.type);
            for (const auto& [field, value] : cd.fields) pending.push_back({&c, field, value, paths.size() - 1});
        }
        for (const auto& cd : d.children) {
            std::unique_ptr<Node> ch = make(cd, path);
            if (!ch) return nullptr;
            loader.context_.world().attach(std::move(ch), n.get());
        }
        return n;
    }

    std::optional<LoadError> fill() {
        for (const Pending& p : pending) {
            std::string e;
            if (!p.field->load(*p.comp, *p.value, *this, e))
                return err(file, paths[p.path], p.comp->type().name + "." + p.field->name, e);
        }
        return std::nullopt;
    }
};

std::optional<LoadError> SceneLoader::parseFile(const std::filesystem::path& file, std::vector<NodeDesc>& out,
                                                std::shared_ptr<const json>& document) {
    auto doc = std::make_shared<json>();
    if (auto e = readJson(file, *doc)) return e;
    document = doc;
    const json& j = *doc;
    std::string f = file.string();
    if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array())
        return err(f, "", "nodes", "a scene file is an object with a \"nodes\" array");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "nodes") return err(f, "", it.key(), "unknown top-level key");
    for (const json& n : j["nodes"]) {
        NodeDesc d;
        if (auto e = parseNode(n, f, "", context_.types(), d)) return e;
        out.push_back(std::move(d));
    }
    return std::nullopt;
}

std::optional<LoadError> SceneLoader::buildTree(const std::string& file, const std::vector<NodeDesc>& descs,
                                                std::vector<std::unique_ptr<Node>>& out) {
    Build b(*this, file);
    for (const NodeDesc& d : descs) {
        std::unique_ptr<Node> n = b.make(d, "");
        if (!n) return b.nested;
        b.roots.push_back(n.get());
        out.push_back(std::move(n));
    }
    return b.fill();
}

std::optional<LoadError> SceneLoader::buildTemplate(const Template& t, std::unique_ptr<Node>& out) {
    Build b(*this, t.file);
    b.templateScope = true;
    out = b.make(t.root, "");
    if (!out) return b.nested;
    b.roots.push_back(out.get());
    return b.fill();
}

TemplateRef SceneLoader::findTemplate(std::string_view name, std::optional<LoadError>* error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    auto path = assetDir_ / "templates" / (std::string(name) + ".json");
    std::vector<NodeDesc> descs;
    auto t = std::make_shared<Template>();
    std::optional<LoadError> e = parseFile(path, descs, t->document);
    if (!e && descs.size() != 1) e = err(path.string(), "", "nodes", "a template holds exactly one root node");
    if (!e) {
        t->name = std::string(name);
        t->file = path.string();
        t->root = std::move(descs[0]);
        // Build once so every field and reference is checked before first use.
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
    std::vector<NodeDesc> descs;
    std::shared_ptr<const json> document;
    if (auto e = parseFile(file, descs, document)) return e;
    std::vector<std::unique_ptr<Node>> roots;
    if (auto e = buildTree(file.string(), descs, roots)) return e;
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
    int index = std::exchange(pending_, -1);
    if (auto e = openNow(index)) context_.log().warn("scene not opened: " + e->message());
}

}  // namespace bw
