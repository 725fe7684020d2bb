#include "platform/ui/rect_transform.h"

namespace bw {

void RectTransform::describe(TypeBuilder<RectTransform>& b) {
    b.name("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::place(const Rect& parent, float scale) const {
    const Vec2 lo = parent.min + anchorMin * parent.size;
    const Vec2 hi = parent.min + anchorMax * parent.size;
    Rect r;
    r.size = (hi - lo) + sizeDelta * scale;
    // The anchors' reference point is the spot of the anchor box that matches
    // the pivot; with both anchors together it is simply the anchor point.
    const Vec2 reference = lo + (hi - lo) * pivot;
    const Vec2 pivotAt = reference + anchoredPosition * scale;
    r.min = pivotAt - pivot * r.size;
    return r;
}

}  // namespace bw
