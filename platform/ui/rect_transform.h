#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

namespace detail {
/// The layout pass's access to the rectangles it caches.
struct UiLayout;
}  // namespace detail

/// An axis-aligned screen rectangle in pixels, origin bottom-left, y up.
struct Rect {
    Vec2 min{0.f};   ///< bottom-left corner, pixels
    Vec2 size{0.f};  ///< width and height, pixels
    /// Top-right corner, pixels.
    Vec2 max() const { return min + size; }
    /// The middle of the rectangle, pixels.
    Vec2 center() const { return min + size * 0.5f; }
    /// True if `p` lies inside or on the border.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

/// Where a UI element sits relative to its parent's rectangle. Anchors and
/// pivot are fractions of the parent (0..1); `anchoredPosition` and
/// `sizeDelta` are in reference pixels, scaled by the canvas. The layout pass
/// (`layoutCanvases`) turns this into a screen rectangle each frame and owns the
/// node's world position: it is the rectangle's pivot point (x, y, 0) in screen
/// pixels. Move UI elements through these fields, not through the node.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f};        ///< lower-left anchor, fraction of the parent rectangle
    Vec2 anchorMax{0.5f};        ///< upper-right anchor, fraction of the parent rectangle
    Vec2 pivot{0.5f};            ///< the point of this rectangle that is placed, fraction of its size
    Vec2 anchoredPosition{0.f};  ///< pivot offset from the anchors' reference point, reference pixels
    Vec2 sizeDelta{100.f};       ///< size beyond the anchors' span, reference pixels

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<RectTransform>& b);

    /// The rectangle this element gets inside `parent` (screen pixels) with
    /// `scale` screen pixels per reference pixel.
    Rect place(const Rect& parent, float scale) const;
    /// The screen rectangle as of the last layout pass (empty before the first).
    const Rect& rect() const { return rect_; }
    /// The pivot point of `rect()`, screen pixels.
    Vec2 pivotPoint() const { return rect_.min + pivot * rect_.size; }

private:
    friend struct detail::UiLayout;
    /// What the last placement was made from. Game code writes the public
    /// fields directly, so the layout compares them with this instead of
    /// relying on setters; equal inputs and an unmoved node skip the work.
    struct Placed {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect parent;
        float scale = 0.f;
        uint32_t nodeVersion = 0;  ///< the node's transform version right after it was placed
        bool valid = false;
    };
    Rect rect_;
    Placed placed_;
};

}  // namespace bw
