// The level's world: managers, platforms and their brick fields, the fall-out
// zone, the finish line and steps, the computer runners' paths, the runners
// and the screens. Root order is file order, which is also wake order.
#include <fmt/format.h>

#include "levels/game_assets.h"
#include "tools/level_builder/geometry.h"
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"

namespace bw::levelgen {

namespace {

// The collision matrix: runners stand on platforms and bricks, their trigger
// volumes meet only triggers, bricks meet solids and runners, and triggers
// meet only runners' volumes. Everything else is left out of the broadphase.
NodeOut physics() {
    const int pairs[][2] = {{kLayerDefault, kLayerTrigger},        {kLayerBrick, kLayerTrigger},
                            {kLayerTrigger, kLayerTrigger},        {kLayerTrigger, kLayerRunner},
                            {kLayerDefault, kLayerRunnerSense},    {kLayerBrick, kLayerRunnerSense},
                            {kLayerRunner, kLayerRunner},          {kLayerRunner, kLayerRunnerSense},
                            {kLayerRunnerSense, kLayerRunnerSense}};
    Json ignore = Json::array();
    for (const auto& p : pairs) ignore.push_back(Json{{"a", p[0]}, {"b", p[1]}});
    // A carried brick rides on its runner's back and meets nothing, so the
    // physics keeps it out of the world until it is laid or thrown.
    for (int layer = 0; layer < 32; ++layer) ignore.push_back(Json{{"a", int(kLayerCarried)}, {"b", layer}});
    Json settings = component("PhysicsSettings");
    settings["ignore"] = ignore;
    return NodeOut("Physics").with(settings);
}

NodeOut gameManager() {
    Json gm = component("GameManager");
    gm["_PlatFormSpawn"] = "field_brick";
    gm["cameraAnim"] = "Player/CameraRig/Camera";
    gm["finalParent"] = "FinishSteps";
    Json chars = Json::array();
    for (int i = 0; i < assets::kCharacterCount; ++i) chars.push_back(assets::numbered("char", i));
    gm["ai_characters"] = chars;
    gm["groundMat"] = assets::kGroundMaterial;
    gm["downMat"] = assets::kDownMaterial;
    gm["water"] = assets::kWaterMaterial;
    for (const char* family : {"ground", "down", "water"}) {
        Json list = Json::array();
        for (int i = 0; i < assets::kThemeCount; ++i) list.push_back(assets::numbered(family, i));
        gm[std::string(family) + "Textures"] = list;
    }
    return NodeOut("GameManager").with(gm);
}

NodeOut audioManager() {
    Json am = component("AudioManager");
    am["mixerGroup"] = "Master";
    Json sounds = Json::array();
    for (const char* name : {"bg", "collect", "brick", "jump", "dead", "final"}) {
        Json s;
        s["name"] = name;
        s["clip"] = name;
        if (std::string(name) == "bg") {
            s["volume"] = 0.5;
            s["volumeVariance"] = 0;
            s["pitchVariance"] = 0;
            s["loop"] = true;
        }
        sounds.push_back(s);
    }
    am["sounds"] = sounds;
    return NodeOut("AudioManager").with(am);
}

NodeOut ads() {
    Json im = component("Implementation");
    im["useBanner"] = true;
    im["topBanner"] = false;
    return NodeOut("Ads").with(im);
}

NodeOut platform(int i, const PlatformBox& p, double thickness) {
    NodeOut n(fmt::format("Platform_{}", i + 1));
    n.at({p.x, p.y - thickness / 2, (p.z0 + p.z1) / 2}).scaled({p.width, thickness, p.z1 - p.z0});
    n.with(boxCollider({1, 1, 1})).with(meshRenderer(assets::kCubeMesh, assets::kGroundMaterial));
    if (p.moves != 0) {
        // A moving platform is a kinematic body that its mover drives.
        Json body = component("Rigidbody");
        body["isKinematic"] = true;
        body["useGravity"] = false;
        Json mover = component("PlatformMover");
        mover["travel"] = Json::array({p.moves, 0, 0});
        mover["period"] = p.period;
        n.with(body).with(mover);
    }
    // A runner that falls short of a platform and meets its side would be
    // pushed out of the slab step after step while it runs on into it, and
    // could hang there: a "dead" skin around the sides, from 0.3 below the
    // walking surface down, takes it as fallen. A runner on a bridge or on
    // the platform stands above the skin's top.
    const double t = thickness, w = p.width, len = p.z1 - p.z0;
    NodeOut skin("Skin");
    skin.tag = "dead";
    skin.layer = kLayerTrigger;
    skin.at({0, -0.4 / t, 0}).scaled({(w + 0.6) / w, (t + 0.2) / t, (len + 0.6) / len});
    n.child(skin.with(boxCollider({1, 1, 1}, {0, 0, 0}, true)));
    // A narrower underside hangs below, so the platform reads as a floating slab.
    n.child(NodeOut("Under")
                .at({0, -0.75, 0})
                .scaled({0.92, 0.5, 0.92})
                .with(meshRenderer(assets::kCubeMesh, assets::kDownMaterial)));
    return n;
}

NodeOut field(int platform, const Layout& l) {
    NodeOut n(fmt::format("Field_{}", platform + 1));
    for (const SpawnerSpot& s : l.spawners) {
        if (s.platform != platform) continue;
        n.copy(kSpawnerTemplate, fmt::format("S{}_{}_{}", s.field + 1, s.row + 1, s.column + 1),
               {s.at.x, s.at.y, s.at.z});
    }
    return n;
}

// A speed pad: a flat strip on the ground whose trigger gives the boost.
NodeOut pads(const Layout& l) {
    NodeOut n("Pads");
    for (size_t k = 0; k < l.pads.size(); ++k) {
        const Spot& s = l.pads[k].at;
        NodeOut pad(fmt::format("Pad_{}", k + 1));
        pad.tag = "pad";
        pad.layer = kLayerTrigger;
        pad.at({s.x, s.y, s.z}).with(boxCollider({2, 1, 1.6}, {0, 0.5, 0}, true)).with(component("SpeedPad"));
        pad.child(NodeOut("Look")
                      .at({0, 0.02, 0})
                      .scaled({2, 0.04, 1.6})
                      .with(meshRenderer(assets::kCubeMesh, assets::kPadMaterial)));
        n.child(pad);
    }
    return n;
}

// A bonus brick: a kinematic body that hears its child's trigger, and the
// child, a big gold brick on the ground that it hides once taken.
NodeOut bonusBricks(const Layout& l) {
    NodeOut n("Bonus");
    for (size_t k = 0; k < l.bonus.size(); ++k) {
        const Spot& s = l.bonus[k].at;
        Json body = component("Rigidbody");
        body["isKinematic"] = true;
        body["useGravity"] = false;
        NodeOut bonus(fmt::format("Bonus_{}", k + 1));
        bonus.at({s.x, s.y, s.z}).with(body).with(component("BonusBrick"));
        NodeOut brick("Brick");
        brick.tag = "bonus";
        brick.layer = kLayerTrigger;
        brick.at({0, 0.3, 0}).with(boxCollider({1.6, 1.2, 1.6}, {0, 0.3, 0}, true));
        brick.child(NodeOut("Look")
                        .scaled({1.4, 0.6, 1.4})
                        .with(meshRenderer(assets::kCubeMesh, assets::kBonusMaterial)));
        n.child(bonus.child(brick));
    }
    return n;
}

// A side pusher: a gust strip across the middle of a platform, with a low
// block on the side it blows from.
NodeOut pushers(const Layout& l) {
    NodeOut n("Pushers");
    for (size_t k = 0; k < l.pushers.size(); ++k) {
        const Spot& s = l.pushers[k].at;
        const double push = l.pushers[k].value;
        Json c = component("SidePush");
        c["push"] = push;
        NodeOut zone(fmt::format("Push_{}", k + 1));
        zone.tag = "push";
        zone.layer = kLayerTrigger;
        zone.at({s.x, s.y, s.z}).with(boxCollider({3, 1, 1.5}, {0, 0.5, 0}, true)).with(c);
        zone.child(NodeOut("Look")
                       .at({0, 0.02, 0})
                       .scaled({3, 0.04, 1.5})
                       .with(meshRenderer(assets::kCubeMesh, assets::kPushMaterial)));
        zone.child(NodeOut("Fan")
                       .at({push > 0 ? -1.8 : 1.8, 0.3, 0})
                       .scaled({0.5, 0.6, 1.5})
                       .with(meshRenderer(assets::kCubeMesh, assets::kPushMaterial)));
        n.child(zone);
    }
    return n;
}

NodeOut finishLine(const Layout& l) {
    const PlatformBox& last = l.platforms.back();
    NodeOut n("FinishLine");
    n.tag = "Finish";
    n.layer = kLayerTrigger;
    n.at({last.x, 0, l.finishZ});
    n.with(boxCollider({last.width, 3, 1}, {0, 1.5, 0}, true));
    Json fe = component("finalEnd");
    fe["finalcircle"] = "FinishLine/Circle";
    n.with(fe);
    NodeOut circle("Circle");
    circle.active = false;
    n.child(circle.at({0, 0.03, 0}).with(meshRenderer(assets::kRingMesh, assets::kMarkerMaterial)));
    n.child(NodeOut("Stripe")
                .at({0, 0.01, 0})
                .scaled({last.width, 0.02, 0.8})
                .with(meshRenderer(assets::kCubeMesh, assets::kFinishMaterial)));
    return n;
}

NodeOut finishSteps(const Layout& l, const LevelDesc& d) {
    NodeOut n("FinishSteps");
    n.at({l.stepsX, 0, 0});
    const std::string copyOf = finishStepName(d.finish);
    for (size_t k = 0; k < l.stepCentres.size(); ++k) {
        // Named in build order; the level manager renames them "1", "2", … at start.
        n.child(NodeOut(fmt::format("Step_{}", k + 1)).at({0, 0, l.stepCentres[k]}).copyOf(copyOf));
    }
    return n;
}

// Past the top step, one step gap on, a wide block to stand on: a runner with
// bricks to spare bridges onto it and, as the block's top is a "dead" trigger,
// the touch ends its race there with the move back onto the last step it
// touched. No runner walks on it or stands stuck at its edge.
NodeOut landing(const Layout& l, const LevelDesc& d) {
    const FinishDesc& f = d.finish;
    const double width = f.stepWidth + 2, depth = 5;
    NodeOut n("Landing");
    n.tag = "dead";
    n.layer = kLayerTrigger;
    n.at({l.stepsX, 0, l.endZ + f.stepGap + depth / 2});
    n.with(boxCollider({width, 3, depth}, {0, 1.5, 0}, true));
    NodeOut block("Block");
    block.at({0, -0.4, 0}).scaled({width, 0.8, depth});
    n.child(
        block.with(meshRenderer(assets::kCubeMesh, assets::kGroundMaterial)).with(boxCollider({1, 1, 1})));
    n.child(NodeOut("Ring").at({0, 0.03, 0}).with(meshRenderer(assets::kRingMesh, assets::kMarkerMaterial)));
    return n;
}

}  // namespace

std::string finishStepName(const FinishDesc& f) {
    return fmt::format("finish_step_{:g}x{:g}", mm(f.stepWidth), mm(f.stepDepth));
}

Json finishStepTemplate(const FinishDesc& f) {
    NodeOut step("Step");
    step.tag = "final";
    step.layer = kLayerTrigger;
    step.with(boxCollider({f.stepWidth, 0.4, f.stepDepth}, {0, 0.2, 0}, true));
    NodeOut block("Block");
    block.at({0, -0.4, 0}).scaled({f.stepWidth, 0.8, f.stepDepth});
    block.with(meshRenderer(assets::kCubeMesh, assets::kStepMaterial)).with(boxCollider({1, 1, 1}));
    step.child(block);
    Json t = component("Text");
    t["text"] = "";
    t["fontSize"] = 96;
    step.child(NodeOut("Label").at({0, 0.05, 0}).turned({90, 0, 0}).child(NodeOut("Text").with(t)));
    return Json{{"nodes", Json::array({step.toJson()})}};
}

namespace {

NodeOut deadZone(const Layout& l) {
    NodeOut n("Dead");
    n.tag = "dead";
    n.layer = kLayerTrigger;
    // A runner that climbs the last step with bricks to spare bridges on over
    // nothing, a unit a brick, and then falls slowly (the player's damping):
    // the zone reaches far enough past the steps for the tallest stack.
    // A runner that bridges off a high platform's side at full speed is
    // still moving sideways when it comes down: the zone reaches far out.
    const double cx = (l.minX + l.maxX) / 2, w = l.maxX - l.minX + 240;
    const double from = -50, to = l.endZ + 400;
    n.at({cx, kDeadTop - 2, (from + to) / 2});
    const double len = to - from;
    return n.with(boxCollider({w, 4, len}, {0, 0, 0}, true));
}

NodeOut water(const Layout& l) {
    const double cx = (l.minX + l.maxX) / 2;
    NodeOut n("Water");
    n.at({cx, kWaterY, l.endZ / 2}).scaled({l.maxX - l.minX + 200, 1, l.endZ + 200});
    return n.with(meshRenderer(assets::kWaterMesh, assets::kWaterMaterial));
}

// Distant islands along both sides of the track, out on the water: a few
// draws that give the sea a far shore. They wear the platforms' materials,
// so the level manager's theme reaches them too. Placed by a fixed sequence,
// so a level always looks the same.
NodeOut scenery(const Layout& l) {
    NodeOut n("Scenery");
    FixedSequence next(2463534242u + uint32_t(l.spawners.size()));
    const double cx = (l.minX + l.maxX) / 2;
    const int count = 10;
    for (int i = 0; i < count; ++i) {
        const double side = i % 2 == 0 ? -1 : 1;
        const double z = (l.endZ + 80) * (double(i) + next()) / count - 20;
        const double x = cx + side * (45 + 50 * next());
        const double r = 8 + 14 * next(), h = 3 + 6 * next();
        NodeOut island(fmt::format("Island_{}", i + 1));
        Json look =
            meshRenderer(assets::kIslandMesh, i % 3 == 0 ? assets::kDownMaterial : assets::kGroundMaterial);
        look["castShadows"] = false;
        island.at({mm(x), kWaterY, mm(z)}).scaled({mm(r), mm(h), mm(r * (0.7 + 0.6 * next()))}).with(look);
        n.child(island);
    }
    return n;
}

NodeOut aiPath(int which, const Layout& l) {
    NodeOut n(kPathNames[which]);
    const std::vector<Spot>& pts = l.ai[size_t(which)].waypoints;
    for (size_t i = 0; i < pts.size(); ++i)
        n.child(NodeOut(fmt::format("P{}", i)).at({pts[i].x, pts[i].y, pts[i].z}));
    return n;
}

}  // namespace

Json buildScene(const LevelDesc& d, const Layout& l) {
    std::vector<NodeOut> roots;
    roots.push_back(physics());  // first, so the matrix holds before any collider joins
    roots.push_back(gameManager());
    roots.push_back(audioManager());
    roots.push_back(ads());
    roots.push_back(water(l));
    roots.push_back(scenery(l));
    roots.push_back(places(l));
    roots.push_back(deadZone(l));
    for (size_t i = 0; i < l.platforms.size(); ++i)
        roots.push_back(platform(int(i), l.platforms[i], d.thickness));
    // Islands are numbered on after the chain: the computer runners' paths
    // and the bot see them as platforms like any other.
    for (size_t i = 0; i < l.islands.size(); ++i)
        roots.push_back(platform(int(l.platforms.size() + i), l.islands[i], d.thickness));
    for (size_t i = 0; i < l.platforms.size(); ++i) roots.push_back(field(int(i), l));
    if (!l.pads.empty()) roots.push_back(pads(l));
    if (!l.bonus.empty()) roots.push_back(bonusBricks(l));
    if (!l.pushers.empty()) roots.push_back(pushers(l));
    roots.push_back(NodeOut("Start").at({l.playerStart.x, l.playerStart.y, l.playerStart.z}));
    roots.push_back(NodeOut("End").at({l.stepsX, 0, l.finishZ}));
    roots.push_back(finishLine(l));
    roots.push_back(finishSteps(l, d));
    roots.push_back(landing(l, d));
    for (int i = 0; i < 3; ++i) roots.push_back(aiPath(i, l));
    roots.push_back(runnerNode(0, l.playerStart, d));
    for (int i = 0; i < 3; ++i) roots.push_back(runnerNode(i + 1, l.ai[size_t(i)].start, d));
    roots.push_back(NodeOut("DeadFx").with(burstEffect(30, colour(0.9, 0.9, 1, 0.9), 4, 0.3, 0.8)));
    roots.push_back(canvasNode(d));
    Json nodes = Json::array();
    for (const NodeOut& r : roots) nodes.push_back(r.toJson());
    return Json{{"nodes", nodes}};
}

}  // namespace bw::levelgen
