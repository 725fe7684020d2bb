// The place around the track, one per environment theme: props on the water
// and on small islets beside the track, and clouds above it. Every prop is a
// copy of a small template (a few draws of shared meshes in the theme's two
// materials), so a place costs a line per prop in the level file.
#include <fmt/format.h>

#include <array>

#include "levels/game_assets.h"
#include "tools/level_builder/geometry.h"
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"

namespace bw::levelgen {

namespace {

// Describes the scenery of each theme in two halves that meet only through template names.
// placeTemplates turns the table of places into reusable node trees, one for each kind of prop a
// theme uses, plus one cloud shared by the themes. places then builds a subtree per theme that
// refers to those trees by name and gives each copy a position worked out from the track's bounds.
// Both halves read the same table and the same naming function, so a change to either has to reach
// the templates and the levels together.
enum class Prop { Tree, Pine, Rock, Buoy, Flag, Coral };

struct Place {
    const char* name;
    std::array<Prop, 2> props;  // alternating along the track
    std::array<double, 4> sky;
};

// In theme order (levels/game_assets.cpp): meadow, sand, snow, dusk, moss, coral.
const Place kPlaces[assets::kThemeCount] = {
    {"meadow", {Prop::Tree, Prop::Tree}, {0.4, 0.68, 0.95, 1}},
    {"sand", {Prop::Rock, Prop::Buoy}, {0.55, 0.78, 0.95, 1}},
    {"snow", {Prop::Pine, Prop::Rock}, {0.62, 0.72, 0.85, 1}},
    {"dusk", {Prop::Flag, Prop::Buoy}, {0.55, 0.4, 0.65, 1}},
    {"moss", {Prop::Pine, Prop::Rock}, {0.45, 0.6, 0.62, 1}},
    {"coral", {Prop::Coral, Prop::Buoy}, {0.3, 0.7, 0.8, 1}},
};

const char* propName(Prop p) {
    switch (p) {
        case Prop::Tree:
            return "tree";
        case Prop::Pine:
            return "pine";
        case Prop::Rock:
            return "rock";
        case Prop::Buoy:
            return "buoy";
        case Prop::Flag:
            return "flag";
        case Prop::Coral:
            return "coral";
    }
    // Reached only by a value without a case. Give a new kind its own case, since two kinds with
    // one name would also share a template name.
    return "rock";
}

// The theme is part of the name because the same kind wears different materials in each theme: a
// buoy in theme 1 is "prop_buoy_1".
std::string templateName(Prop p, int theme) {
    return fmt::format("prop_{}_{}", propName(p), theme);
}

std::string mat(int theme, char which) {
    return fmt::format("prop_{}_{}", theme, which);
}

NodeOut part(const char* name, const char* mesh, const std::string& material, V3 at, V3 size) {
    Json look = meshRenderer(mesh, material);
    look["castShadows"] = false;
    return NodeOut(name).at(at).scaled(size).with(look);
}

// Props that stand on land get an islet under them, in the platforms'
// ground material so the theme's texture reaches them too.
NodeOut islet() {
    Json look = meshRenderer(assets::kIslandMesh, assets::kGroundMaterial);
    look["castShadows"] = false;
    return NodeOut("Islet").at({0, -0.6, 0}).scaled({2.6, 1.2, 2.6}).with(look);
}

// Part positions are relative to the root, which has no position of its own here; places sets it
// for each copy.
NodeOut propTemplate(Prop p, int t) {
    NodeOut n("Prop");
    const std::string a = mat(t, 'a'), b = mat(t, 'b');
    switch (p) {
        case Prop::Tree:
            n.child(islet());
            n.child(part("Trunk", assets::kCylinderMesh, b, {0, 0.9, 0}, {0.45, 1.8, 0.45}));
            n.child(part("Crown", assets::kBallMesh, a, {0, 2.6, 0}, {2.4, 2.2, 2.4}));
            break;
        case Prop::Pine:
            n.child(islet());
            n.child(part("Trunk", assets::kCylinderMesh, b, {0, 0.5, 0}, {0.4, 1, 0.4}));
            n.child(part("Crown", assets::kConeMesh, a, {0, 0.8, 0}, {2.2, 3.6, 2.2}));
            break;
        case Prop::Rock:
            n.child(part("Rock", assets::kBallMesh, a, {0, 0.2, 0}, {3.2, 2.2, 2.6}));
            break;
        case Prop::Buoy:
            n.child(part("Float", assets::kCylinderMesh, b, {0, 0.5, 0}, {1.2, 1.4, 1.2}));
            n.child(part("Top", assets::kConeMesh, a, {0, 1.2, 0}, {0.9, 1.1, 0.9}));
            break;
        case Prop::Flag:
            n.child(islet());
            n.child(part("Pole", assets::kCylinderMesh, b, {0, 2, 0}, {0.15, 4, 0.15}));
            // On a unit cube this spans x from 0.05 to 1.55, so the cloth starts inside the pole
            // instead of floating beside it.
            n.child(part("Cloth", assets::kCubeMesh, a, {0.8, 3.4, 0}, {1.5, 0.9, 0.06}));
            break;
        case Prop::Coral:
            n.child(part("Branch", assets::kConeMesh, a, {0, -0.2, 0}, {1.6, 2.6, 1.6}));
            n.child(part("Side", assets::kConeMesh, b, {0.8, -0.2, 0.3}, {0.9, 1.6, 0.9}));
            break;
    }
    return n;
}

NodeOut cloudTemplate() {
    NodeOut n("Cloud");
    // The puffs sit at x = -2.6, 0 and 2.6, the middle one larger and raised by 0.6.
    for (int i = 0; i < 3; ++i) {
        Json look = meshRenderer(assets::kBallMesh, assets::kCloudMaterial);
        look["castShadows"] = false;
        n.child(NodeOut(fmt::format("Puff_{}", i + 1))
                    .at({(i - 1) * 2.6, i == 1 ? 0.6 : 0, 0})
                    .scaled({i == 1 ? 5 : 3.6, i == 1 ? 2.6 : 2, 3})
                    .with(look));
    }
    return n;
}

}  // namespace

std::vector<std::pair<std::string, Json>> placeTemplates() {
    std::vector<std::pair<std::string, Json>> out;
    // A theme that lists one kind twice, as meadow does, still gets a single template. The kinds
    // are written out below, so a new one must be added there or places would copy a name that has
    // no template.
    for (int t = 0; t < assets::kThemeCount; ++t)
        for (Prop p : {Prop::Tree, Prop::Pine, Prop::Rock, Prop::Buoy, Prop::Flag, Prop::Coral})
            if (kPlaces[t].props[0] == p || kPlaces[t].props[1] == p)
                out.emplace_back(templateName(p, t),
                                 Json{{"nodes", Json::array({propTemplate(p, t).toJson()})}});
    out.emplace_back("cloud", Json{{"nodes", Json::array({cloudTemplate().toJson()})}});
    return out;
}

NodeOut places(const Layout& l) {
    NodeOut n("Places");
    Json c = component("ThemePlace");
    Json skies = Json::array();
    // Pushed in table order, so a sky's index equals the number in Place_0, Place_1 and so on.
    for (const Place& p : kPlaces) skies.push_back(colour(p.sky[0], p.sky[1], p.sky[2], p.sky[3]));
    c["skies"] = skies;
    c["sky"] = "Player/CameraRig/Camera";
    n.with(c);
    for (int t = 0; t < assets::kThemeCount; ++t) {
        NodeOut place(fmt::format("Place_{}", t));
        NodeOut props("Props");
        NodeOut clouds("Clouds");
        // The seed depends only on the theme and the number of spawners, so rebuilding an
        // unchanged level gives the same scenery. The unsigned product may wrap, which is harmless
        // for a seed.
        FixedSequence next(2654435761u * uint32_t(t + 1) + uint32_t(l.spawners.size()));
        // Along both sides of the track, a few units out over the water,
        // where the race camera sees them pass.
        int k = 0;
        // The step is drawn after each prop: a draw of 0.5 moves z on by 12.
        for (double z = -6; z < l.endZ + 30; z += 9 + 6 * next(), ++k) {
            const double side = k % 2 == 0 ? -1 : 1;
            const double edge = side < 0 ? l.minX : l.maxX;
            // The side's sign pushes outward from either edge: with minX at -4 and a draw of 0.5,
            // x is -15.5.
            const double x = edge + side * (7 + 9 * next());
            // Halving k first gives both sides the same kind before it changes: k = 0 and 1 take
            // the first, 2 and 3 the second. Plain k % 2 would tie each kind to one side.
            const Prop p = kPlaces[t].props[size_t((k / 2) % 2)];
            // The lower height is for the kinds propTemplate builds without an islet; keep the two
            // in step.
            const double y =
                p == Prop::Buoy || p == Prop::Rock || p == Prop::Coral ? kWaterY + 0.2 : kWaterY + 0.6;
            props.copy(templateName(p, t), fmt::format("P{}", k + 1), {mm(x), mm(y), mm(z)});
        }
        // One cloud falls in each seventh of the length, if draws stay between 0 and 1: with endZ
        // at 80 the slots are 20 long. The draws continue the props' sequence, so changing the
        // loop above moves the clouds too.
        for (int i = 0; i < 7; ++i) {
            const double z = (l.endZ + 60) * (i + next()) / 7 - 10;
            const double x = (l.minX + l.maxX) / 2 + (next() - 0.5) * 70;
            clouds.copy("cloud", fmt::format("C{}", i + 1), {mm(x), mm(14 + 10 * next()), mm(z)});
        }
        place.child(props).child(clouds);
        n.child(place);
    }
    return n;
}

}  // namespace bw::levelgen
