#pragma once
// The RectTransforms the screens' builders place nodes with.
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"

namespace bw::levelgen {

/// A node's place in its parent on the 1080 × 1920 reference canvas.
struct Box {
    double anchorX, anchorY;  ///< anchor and pivot, fractions of the parent
    double x, y;              ///< offset from the anchor, reference pixels
    double w, h;              ///< size, reference pixels
};

/// The shorter side of every button, reference pixels: 44 screen points, the
/// least a fingertip hits surely, on the smallest phone (360 × 640, where the
/// canvas is drawn at a third of its size).
constexpr double kLeastTap = 134;

/// A RectTransform at `b`: anchored and pivoted at one point of the parent.
inline Json rect(const Box& b) {
    Json r = component("RectTransform");
    r["anchorMin"] = vec2(b.anchorX, b.anchorY);
    r["anchorMax"] = vec2(b.anchorX, b.anchorY);
    r["pivot"] = vec2(b.anchorX, b.anchorY);
    r["anchoredPosition"] = vec2(b.x, b.y);
    r["sizeDelta"] = vec2(b.w, b.h);
    return r;
}

/// Slot `i` (0 to 3, left to right) of the start screen's row of buttons,
/// low in the play area; the shop takes the last.
Box startRowSlot(int i);

/// A RectTransform that fills its parent.
inline Json stretch() {
    Json r = component("RectTransform");
    r["anchorMin"] = vec2(0, 0);
    r["anchorMax"] = vec2(1, 1);
    r["sizeDelta"] = vec2(0, 0);
    return r;
}

/// A RectTransform that spans its parent's width at a fixed height `h`, `y`
/// up from its bottom edge.
inline Json band(double y, double h) {
    Json r = component("RectTransform");
    r["anchorMin"] = vec2(0, 0);
    r["anchorMax"] = vec2(1, 0);
    r["pivot"] = vec2(0.5, 0);
    r["anchoredPosition"] = vec2(0, y);
    r["sizeDelta"] = vec2(0, h);
    return r;
}

}  // namespace bw::levelgen
