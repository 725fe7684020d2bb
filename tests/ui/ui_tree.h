#pragma once
// Builds small UI trees in code for the UI tests.
#include <string>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace bw::test {

/// Placement of one element, reference pixels.
struct Place {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f};
};

/// A root node carrying a Canvas of the default reference resolution.
inline Canvas& makeCanvas(World& world, const std::string& name = "Canvas", int sortingOrder = 0) {
    Node& n = world.createNode(name);
    Canvas& c = n.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
}

/// A child of `parent` with a RectTransform placed by `p`.
inline Node& makeElement(Node& parent, const std::string& name, const Place& p) {
    Node& n = parent.world().attach(parent.world().createDetached(name), &parent);
    RectTransform& rt = n.addComponent<RectTransform>();
    rt.anchorMin = p.anchorMin;
    rt.anchorMax = p.anchorMax;
    rt.pivot = p.pivot;
    rt.anchoredPosition = p.anchoredPosition;
    rt.sizeDelta = p.sizeDelta;
    return n;
}

}  // namespace bw::test
