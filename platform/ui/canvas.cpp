#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("safeArea", &Canvas::safeArea);
}

void ReservedSpace::describe(TypeBuilder<ReservedSpace>& b) {
    b.name("ReservedSpace");
}

Rect uncovered(const Rect& r, const ScreenInsets& in) {
    const float w = std::max(0.f, r.size.x - in.left - in.right);
    const float h = std::max(0.f, r.size.y - in.top - in.bottom);
    return {r.min + Vec2(in.left, in.bottom), Vec2(w, h)};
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
    /// Each pass finds the RectTransforms by their registry entry: a pointer
    /// comparison per component where a dynamic_cast cost most of the walk.
    const TypeInfo* rectType;
    static void placeNode(Node& node, Vec2 point);
    static bool unchanged(const RectTransform& rt, const Node& node, const Rect& parent, float scale);
    static void remember(RectTransform& rt, const Node& node, const Rect& parent, float scale);
    RectTransform* rectOf(const Node& node) const;
    void layoutChild(Node& child, const Rect& parent, float scale) const;
    void layoutChildren(Node& node, const Rect& parent, float scale) const;
    void layoutCanvas(Canvas& canvas, int screenW, int screenH, const ScreenCover& cover) const;
};

void detail::UiLayout::placeNode(Node& node, Vec2 point) {
    const Vec3 want(point.x, point.y, 0.f);
    const Vec3 have = node.worldPosition();
    // Writing only on a change keeps the transform version (and anything that
    // watches it) still while the layout is still.
    if (std::abs(want.x - have.x) > 1e-3f || std::abs(want.y - have.y) > 1e-3f || std::abs(have.z) > 1e-3f)
        node.setWorldPosition(want);
}

namespace {

// Bitwise sameness: a value that does not compare equal to itself (NaN)
// still counts as unchanged, as it lays out the same. memcpy, not
// std::bit_cast: the web build's standard library has none.
uint32_t bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
bool same(float a, float b) {
    return bits(a) == bits(b);
}
bool same(const Vec2& a, const Vec2& b) {
    return same(a.x, b.x) && same(a.y, b.y);
}

}  // namespace

bool detail::UiLayout::unchanged(const RectTransform& rt, const Node& node, const Rect& parent, float scale) {
    const RectTransform::Placed& p = rt.placed_;
    // The node's version moves when code moves it or anything above it (a
    // plain group, a re-parenting), which the fields alone would not show.
    return p.valid && p.nodeVersion == node.transformVersion() && same(p.scale, scale) &&
           same(p.parent.min, parent.min) && same(p.parent.size, parent.size) &&
           same(p.anchoredPosition, rt.anchoredPosition) && same(p.sizeDelta, rt.sizeDelta) &&
           same(p.anchorMin, rt.anchorMin) && same(p.anchorMax, rt.anchorMax) && same(p.pivot, rt.pivot);
}

void detail::UiLayout::remember(RectTransform& rt, const Node& node, const Rect& parent, float scale) {
    RectTransform::Placed& p = rt.placed_;
    p.anchorMin = rt.anchorMin;
    p.anchorMax = rt.anchorMax;
    p.pivot = rt.pivot;
    p.anchoredPosition = rt.anchoredPosition;
    p.sizeDelta = rt.sizeDelta;
    p.parent = parent;
    p.scale = scale;
    p.nodeVersion = node.transformVersion();
    p.valid = true;
}

RectTransform* detail::UiLayout::rectOf(const Node& node) const {
    for (const auto& c : node.components())
        if (&c->type() == rectType) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

void detail::UiLayout::layoutChild(Node& child, const Rect& parent, float scale) const {
    Rect r = parent;
    if (RectTransform* rt = rectOf(child)) {
        if (unchanged(*rt, child, parent, scale)) {
            r = rt->rect_;
        } else {
            r = rt->place(parent, scale);
            rt->rect_ = r;
            placeNode(child, rt->pivotPoint());
            remember(*rt, child, parent, scale);
        }
    }
    // A node without a RectTransform is a plain group: its children are
    // laid out in its parent's rectangle and it stays where code put it.
    if (!child.children().empty()) layoutChildren(child, r, scale);
}

void detail::UiLayout::layoutChildren(Node& node, const Rect& parent, float scale) const {
    for (const auto& child : node.children()) layoutChild(*child, parent, scale);
}

void detail::UiLayout::layoutCanvas(Canvas& canvas, int screenW, int screenH,
                                    const ScreenCover& cover) const {
    const Rect screen{Vec2(0.f), Vec2(float(screenW), float(screenH))};
    canvas.scale_ = canvas.scaleFor(screenW, screenH);
    canvas.rect_ = screen;
    Node& node = canvas.node();
    if (RectTransform* rt = rectOf(node)) rt->rect_ = screen;
    placeNode(node, screen.center());
    if (!canvas.safeArea) {
        canvas.content_ = screen;
        layoutChildren(node, screen, canvas.scale_);
        return;
    }
    const Rect safe = uncovered(screen, cover.device.max(cover.ads));
    // The reserved strips first, in the whole safe area; what they take while
    // shown is then no one else's.
    float bottom = safe.min.y, top = safe.max().y;
    for (const auto& child : node.children()) {
        if (!child->getComponent<ReservedSpace>()) continue;
        layoutChild(*child, safe, canvas.scale_);
        const RectTransform* rt = rectOf(*child);
        if (!rt || !child->activeSelf()) continue;
        const Rect& r = rt->rect_;
        if (r.center().y >= safe.center().y)
            top = std::min(top, r.min.y);
        else
            bottom = std::max(bottom, r.max().y);
    }
    const Rect content{Vec2(safe.min.x, bottom), Vec2(safe.size.x, std::max(0.f, top - bottom))};
    canvas.content_ = content;
    for (const auto& child : node.children())
        if (!child->getComponent<ReservedSpace>()) layoutChild(*child, content, canvas.scale_);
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

void layoutCanvases(World& world, int screenW, int screenH, const ScreenCover& cover) {
    if (world.tracked(typeid(Canvas)).empty()) return;
    const detail::UiLayout pass{&registryOf(world).add<RectTransform>()};
    visitOutermostCanvases(world, [&](Canvas& c) { pass.layoutCanvas(c, screenW, screenH, cover); });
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
