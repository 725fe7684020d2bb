/*
 * Writes a NodeOut tree as the ordered JSON of scene and template files, and builds the component
 * objects that are hung on such nodes. The builders return plain JSON, so callers can add fields
 * before attaching it with NodeOut::with.
 */
#include "tools/level_builder/scene_nodes.h"

#include "levels/game_assets.h"
#include "tools/level_builder/json_format.h"

namespace bw::levelgen {

Json vec(V3 v) {
    return Json::array({mm(v[0]), mm(v[1]), mm(v[2])});
}
Json vec2(double a, double b) {
    return Json::array({mm(a), mm(b)});
}
Json colour(double r, double g, double b, double a) {
    return Json::array({mm(r), mm(g), mm(b), mm(a)});
}

// Keys appear in the order they are assigned, so moving a line here changes every written file.
// Fields at their default are left out, and children are written recursively.
Json NodeOut::toJson() const {
    Json j;
    j["name"] = name;
    if (!tag.empty()) j["tag"] = tag;
    if (layer != 0) j["layer"] = layer;
    if (!active) j["active"] = false;
    if (position) j["position"] = vec(*position);
    if (rotation) j["rotation"] = vec(*rotation);
    if (scale) j["scale"] = vec(*scale);
    if (!templateName.empty()) j["template"] = templateName;
    if (!sets.empty()) j["set"] = sets;
    if (!components.empty()) j["components"] = components;
    if (!children.empty()) {
        Json list = Json::array();
        for (const NodeOut& c : children) list.push_back(c.toJson());
        j["children"] = std::move(list);
    }
    if (copies) {
        Json at = Json::array();
        // Each copy becomes one flat array, such as ["Step_1", 0, 0, 12.5], instead of a whole
        // node object.
        for (const auto& [n, p] : copies->at) at.push_back(Json::array({n, mm(p[0]), mm(p[1]), mm(p[2])}));
        j["copies"] = Json{{"template", copies->templateName}, {"at", std::move(at)}};
    }
    return j;
}

Json component(const char* type) {
    Json c;
    c["type"] = type;
    return c;
}

NodeOut canvasRoot() {
    NodeOut c("Canvas");
    Json canvas = component("Canvas");
    canvas["referenceResolution"] = vec2(1080, 1920);
    canvas["matchWidthOrHeight"] = 0.5;
    c.with(canvas);
    return c;
}

Json boxCollider(V3 size, V3 center, bool trigger) {
    Json c = component("BoxCollider");
    if (trigger) c["isTrigger"] = true;
    // A centre at the origin is left out to keep the files short.
    if (center != V3{0, 0, 0}) c["center"] = vec(center);
    c["size"] = vec(size);
    return c;
}

Json meshRenderer(const std::string& mesh, const std::string& material) {
    Json c = component("MeshRenderer");
    c["mesh"] = mesh;
    c["material"] = material;
    return c;
}

// With a rate of 0, all particles come from the single burst at time 0. As playOnAwake is false,
// something must start the effect. The cap is four bursts' worth: a count of 20 allows 80
// particles.
Json burstEffect(int count, Json tint, double speed, double size, double lifetime) {
    Json c = component("ParticleSystem");
    c["duration"] = 1;
    c["looping"] = false;
    c["playOnAwake"] = false;
    c["startLifetime"] = mm(lifetime);
    c["startSpeed"] = mm(speed);
    c["startSize"] = mm(size);
    c["startColor"] = std::move(tint);
    c["gravityModifier"] = 0.5;
    c["maxParticles"] = count * 4;
    c["rateOverTime"] = 0;
    c["shapeRadius"] = 0.3;
    c["simulationSpace"] = "world";
    c["bursts"] = Json::array({Json{{"time", 0}, {"count", count}}});
    c["material"] = assets::kEffectMaterial;
    return c;
}

}  // namespace bw::levelgen
