// The two launch scenes on the same 1080 × 1920 reference canvas as the
// levels. Both show one picture: sky and sea, two islands and between them an
// arch of bricks in the runners' colours, the game's name above it. The splash
// lays its white fade over the picture; the loader, which shows while the
// level opens, adds the row of bricks that fills as the start-up goes on. With
// the same picture in both, the change from one to the other is only the cue
// appearing.
//
// Everything is flat rectangles the renderer already draws (small ones with
// rounded corners), so the first frame costs no texture work.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"
#include "tools/level_builder/ui_rects.h"

namespace bw::levelgen {

namespace {

// The runners' colours (their stacks): blue, red, green, yellow.
const double kBrickColours[4][3] = {{0.2, 0.55, 1.0}, {1.0, 0.35, 0.3}, {0.3, 0.85, 0.35}, {1.0, 0.8, 0.2}};

Json brickColour(int i, double a = 1) {
    const double* c = kBrickColours[((i % 4) + 4) % 4];
    return colour(c[0], c[1], c[2], a);
}

Json flat(Json tint) {
    Json i = component("Image");
    i["color"] = std::move(tint);
    i["raycastTarget"] = false;
    return i;
}

NodeOut block(const std::string& name, const Box& b, Json tint) {
    return NodeOut(name).with(rect(b)).with(flat(std::move(tint)));
}

// The picture's fixed points, reference pixels from the canvas centre.
constexpr double kSeaTop = -330;    // the horizon, below the middle
constexpr double kArchBase = -300;  // where the arch's feet stand
constexpr double kBrickW = 120, kBrickH = 54, kJoint = 10;

NodeOut sky() {
    NodeOut n("Sky");
    n.with(stretch()).with(flat(colour(0.36, 0.72, 0.96)));
    // Lighter towards the horizon: shorter and paler strips over one another.
    const double shades[3][3] = {{0.45, 0.78, 0.97}, {0.55, 0.83, 0.98}, {0.66, 0.88, 0.99}};
    for (int i = 0; i < 3; ++i)
        n.child(NodeOut("Haze" + std::to_string(i))
                    .with(band(960 + kSeaTop, 330 - 100 * i))
                    .with(flat(colour(shades[i][0], shades[i][1], shades[i][2]))));
    return n;
}

NodeOut cloud(const std::string& name, double x, double y, double w) {
    NodeOut n(name);
    n.with(rect({0.5, 0.5, x, y, w, w * 0.3}));
    n.with(flat(colour(1, 1, 1, 0.9)));
    n.child(block("Puff", {0.35, 1, 0, w * 0.14, w * 0.4, w * 0.3}, colour(1, 1, 1, 0.9)));
    n.child(block("Puff_1", {0.62, 1, 0, w * 0.1, w * 0.3, w * 0.24}, colour(1, 1, 1, 0.9)));
    return n;
}

NodeOut sea() {
    NodeOut n("Sea");
    n.with(band(0, 960 + kSeaTop)).with(flat(colour(0.13, 0.47, 0.8)));
    // Wave lines, fewer and fainter towards the horizon.
    const double ys[4] = {575, 490, 200, 60};
    const double ws[4] = {220, 300, 380, 460};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            const double x = (k == 0 ? -1 : 1) * (180 + 140 * i) + (i % 2 == 0 ? 60 : -60);
            n.child(block("Wave" + std::to_string(i * 2 + k), {0.5, 0, x, ys[i], ws[i], 14.0 + 2 * i},
                          colour(0.55, 0.8, 0.98, 0.35 + 0.12 * i)));
        }
    }
    return n;
}

// An island: grass over earth, its top at the arch's base.
NodeOut island(const std::string& name, double x) {
    NodeOut n(name);
    n.with(rect({0.5, 0.5, x, kArchBase - 70, 300, 140})).with(flat(colour(0.45, 0.33, 0.24)));
    n.child(block("Grass", {0.5, 1, 0, 0, 300, 48}, colour(0.42, 0.72, 0.35)));
    return n;
}

// One path of bricks laid over the gap from island to island, as a runner
// lays a bridge: along a half ellipse, each brick the next one that no longer
// touches the last (side by side on the crown, one above the other on the
// flanks), in the four runners' colours in turn from each foot. The left half
// is found and mirrored, so the arch stands even.
NodeOut arch() {
    constexpr double kHalfWidth = 360, kHeight = 620, kPi = 3.14159265358979;
    constexpr double kStepX = kBrickW + kJoint, kStepY = kBrickH + kJoint;
    std::vector<std::array<double, 2>> left = {{-kHalfWidth, kBrickH / 2}};
    for (int k = 1; k <= 1000; ++k) {
        const double a = kPi * (1.0 - 0.5 * double(k) / 1000);
        const double x = kHalfWidth * std::cos(a), y = kBrickH / 2 + (kHeight - kBrickH) * std::sin(a);
        if (x > -kStepX / 2) break;
        const auto& last = left.back();
        if (std::abs(x - last[0]) >= kStepX || std::abs(y - last[1]) >= kStepY) left.push_back({x, y});
    }
    std::vector<std::array<double, 2>> path = left;
    if (left.back()[0] <= -kStepX) path.push_back({0, kHeight - kBrickH / 2});
    for (auto it = left.rbegin(); it != left.rend(); ++it) path.push_back({-(*it)[0], (*it)[1]});
    NodeOut n("Arch");
    n.with(rect({0.5, 0.5, 0, kArchBase, 0, 0}));
    for (size_t i = 0; i < path.size(); ++i)
        n.child(block("Brick" + std::to_string(i), {0.5, 0.5, path[i][0], path[i][1], kBrickW, kBrickH},
                      brickColour(int(std::min(i, path.size() - 1 - i)))));
    return n;
}

NodeOut title() {
    Json name = component("Text");
    name["text"] = "Brickway";
    name["fontSize"] = 170;
    name["alignment"] = "MiddleCenter";
    name["color"] = colour(1, 1, 1);
    Json line = component("Text");
    line["text"] = "stack, bridge, win";
    line["fontSize"] = 62;
    line["alignment"] = "MiddleCenter";
    line["color"] = colour(1, 0.9, 0.45);
    NodeOut n("Titles");
    n.with(rect({0.5, 0.5, 0, 0, 0, 0}));
    n.child(NodeOut("Title").with(rect({0.5, 0.5, 0, 560, 960, 230})).with(name));
    n.child(NodeOut("Tagline").with(rect({0.5, 0.5, 0, 420, 960, 110})).with(line));
    return n;
}

// The shared picture, drawn in child order (back to front).
void picture(NodeOut& canvas) {
    canvas.child(sky());
    canvas.child(cloud("Cloud", 290, 800, 300));
    canvas.child(cloud("Cloud_1", -360, 250, 220));
    canvas.child(sea());
    canvas.child(island("IslandLeft", -360));
    canvas.child(island("IslandRight", 360));
    canvas.child(arch());
    canvas.child(title());
}

Json sceneOf(const std::vector<NodeOut>& roots) {
    Json nodes = Json::array();
    for (const NodeOut& r : roots) nodes.push_back(r.toJson());
    return Json{{"nodes", nodes}};
}

}  // namespace

Json buildSplashScene() {
    NodeOut splash("Splash");
    Json s = component("SplashScreen");
    s["imageFade"] = "Canvas/Fade";
    splash.with(s);
    NodeOut canvas = canvasRoot();
    picture(canvas);
    canvas.child(NodeOut("Fade").with(stretch()).with(flat(colour(1, 1, 1))));
    return sceneOf({splash, canvas});
}

Json buildLoaderScene() {
    NodeOut loader("Loader");
    loader.with(component("levelloader"));
    Json cue = component("LoadingBricks");
    cue["bricks"] = "Canvas/Progress/Bricks";
    cue["label"] = "Canvas/Progress/Label";
    loader.with(cue);
    NodeOut canvas = canvasRoot();
    picture(canvas);
    // Under the arch, over the sea: a dark tray with a slot for each brick.
    constexpr int kSlots = 8;
    constexpr double kW = 84, kH = 40, kGap = 12;
    constexpr double kTrayW = kSlots * kW + (kSlots + 1) * kGap;
    NodeOut progress("Progress");
    progress.with(rect({0.5, 0.5, 0, -620, kTrayW, kH + 2 * kGap})).with(flat(colour(0.06, 0.2, 0.4, 0.55)));
    NodeOut slots("Slots");
    NodeOut bricks("Bricks");
    slots.with(stretch());
    bricks.with(stretch());
    for (int i = 0; i < kSlots; ++i) {
        const double x = kGap + i * (kW + kGap);
        slots.child(block("Slot" + std::to_string(i), {0, 0.5, x, 0, kW, kH}, colour(0.02, 0.1, 0.22, 0.6)));
        bricks.child(NodeOut("Brick" + std::to_string(i))
                         .with(rect({0, 0.5, x, 0, kW, kH}))
                         .with(flat(brickColour(i))));
    }
    progress.child(slots);
    progress.child(bricks);
    Json label = component("Text");
    label["text"] = "Loading";
    label["fontSize"] = 54;
    label["alignment"] = "MiddleCenter";
    label["color"] = colour(1, 1, 1);
    progress.child(NodeOut("Label").with(rect({0.5, 1, 0, 90, kTrayW, 80})).with(label));
    canvas.child(progress);
    return sceneOf({loader, canvas});
}

}  // namespace bw::levelgen
