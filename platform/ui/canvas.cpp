#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

void Canvas::onEnable() {
    world().tracked(typeid(Canvas)).push_back(this);
}

void Canvas::onDisable() {
    auto& list = world().tracked(typeid(Canvas));
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::describe(TypeBuilder<Canvas>& b) {
    b.name("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .range(1, 1e5)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .range(0, 1)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFor(int screenW, int screenH) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenW <= 0 || screenH <= 0) return 1.f;
    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending the logarithms keeps the blend symmetric: a screen twice as wide
    // and half as tall as the reference scales by 1 at match 0.5.
    const float logW = std::log2(float(screenW) / referenceResolution.x);
    const float logH = std::log2(float(screenH) / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * match);
}

// The layout pass is the one writer of the rectangles it caches.
struct detail::UiLayout {
    static void placeNode(Node& node, Vec2 point);
    static void layoutChildren(Node& node, const Rect& parent, float scale);
    static void layoutCanvas(Canvas& canvas, int screenW, int screenH);
};

void detail::UiLayout::placeNode(Node& node, Vec2 point) {
    const Vec3 want(point.x, point.y, 0.f);
    const Vec3 have = node.worldPosition();
    // Writing only on a change keeps the transform version (and anything that
    // watches it) still while the layout is still.
    if (std::abs(want.x - have.x) > 1e-3f || std::abs(want.y - have.y) > 1e-3f || std::abs(have.z) > 1e-3f)
        node.setWorldPosition(want);
}

void detail::UiLayout::layoutChildren(Node& node, const Rect& parent, float scale) {
    for (const auto& child : node.children()) {
        Rect r = parent;
        if (RectTransform* rt = child->getComponent<RectTransform>()) {
            r = rt->place(parent, scale);
            rt->rect_ = r;
            placeNode(*child, rt->pivotPoint());
        }
        // A node without a RectTransform is a plain group: its children are
        // laid out in its parent's rectangle and it stays where code put it.
        layoutChildren(*child, r, scale);
    }
}

void detail::UiLayout::layoutCanvas(Canvas& canvas, int screenW, int screenH) {
    const Rect screen{Vec2(0.f), Vec2(float(screenW), float(screenH))};
    canvas.scale_ = canvas.scaleFor(screenW, screenH);
    canvas.rect_ = screen;
    Node& node = canvas.node();
    if (RectTransform* rt = node.getComponent<RectTransform>()) rt->rect_ = screen;
    placeNode(node, screen.center());
    layoutChildren(node, screen, canvas.scale_);
}

namespace {

template <class F>
void visitOutermostCanvases(const World& world, F&& f) {
    // Canvases list themselves while enabled; one inside another is laid out
    // by its outer canvas's pass.
    for (Component* c : const_cast<World&>(world).tracked(typeid(Canvas))) {
        auto& canvas = static_cast<Canvas&>(*c);
        Node* parent = canvas.node().parent();
        if (parent && parent->getComponentInParent<Canvas>()) continue;
        f(canvas);
    }
}

}  // namespace

void layoutCanvases(World& world, int screenW, int screenH) {
    visitOutermostCanvases(world, [&](Canvas& c) { detail::UiLayout::layoutCanvas(c, screenW, screenH); });
}

std::vector<Canvas*> canvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    visitOutermostCanvases(world, [&](Canvas& c) {
        if (!c.isRemoved()) out.push_back(&c);
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace bw
