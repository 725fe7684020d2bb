#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace bw {

class World;

/// The part of `r` that `insets` leave uncovered.
Rect uncovered(const Rect& r, const ScreenInsets& insets);

/// What covers the screen, for the canvases that keep clear of it: the
/// device's own cut-outs and bars, and what ads put on top of the game.
struct ScreenCover {
    ScreenInsets device;  ///< notch, rounded corners, status and navigation bars
    ScreenInsets ads;     ///< the banner at its edge
};

/// The root of a screen-space user interface. It covers the whole screen and
/// scales its elements from a reference resolution, so a layout made for
/// 1080 × 1920 keeps its proportions on any screen. Elements are the nodes
/// below it with a RectTransform. A Canvas below another Canvas is an ordinary
/// element of the outer one.
class Canvas final : public Component {
public:
    Vec2 referenceResolution{1080.f, 1920.f};  ///< the resolution the layout was made for, pixels
    /// 0 scales by the width ratio, 1 by the height ratio; between, a blend
    /// of the two in log space (so 0.5 of ×2 and ×0.5 gives ×1).
    float matchWidthOrHeight = 0.f;
    /// Canvases with a higher order draw above (and take presses before) lower
    /// ones; equal orders go by tree order, later on top.
    int32_t sortingOrder = 0;
    /// Lays the children out in the part of the screen that nothing covers
    /// (the device's cut-outs and the ad banner) instead of the whole screen,
    /// and gives each active `ReservedSpace` child its strip of it alone.
    bool safeArea = false;

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<Canvas>& b);
    void onEnable() override;
    void onDisable() override;

    /// Screen pixels per reference pixel on a screen of `screenW` × `screenH` pixels.
    float scaleFor(int screenW, int screenH) const;
    /// The scale of the last layout pass (1 before the first).
    float scaleFactor() const { return scale_; }
    /// The screen rectangle of the last layout pass, pixels.
    const Rect& rect() const { return rect_; }
    /// Where the last pass laid the children out: the screen, or for a
    /// `safeArea` canvas what is left of it once covers and reserved strips are taken.
    const Rect& contentRect() const { return content_; }

private:
    friend struct detail::UiLayout;
    float scale_ = 1.f;
    Rect rect_;
    Rect content_;
};

/// Marks a direct child of a `safeArea` canvas as a strip of the screen of
/// its own while it is active (a notice across the top): it is laid out
/// first, and the canvas's other children get only the part of the safe area
/// beyond it, so nothing else is ever drawn under it. A strip in the upper
/// half of the safe area takes from its lower edge up, one in the lower half
/// from its upper edge down. Inactive, it takes nothing.
class ReservedSpace final : public Component {
public:
    /// Registry entry: the type name.
    static void describe(TypeBuilder<ReservedSpace>& b);
};

/// The layout pass: for every canvas, computes each element's screen rectangle
/// in pixels (origin bottom-left, y up) on a `screenW` × `screenH` screen and
/// sets the element node's world position to its pivot point (x, y, 0); the
/// canvas node itself goes to the screen's centre. Inactive elements are laid
/// out too, so an element shown later is in place at once. `cover` is what
/// `safeArea` canvases keep clear of. The engine calls it once per frame,
/// after the updates.
void layoutCanvases(World& world, int screenW, int screenH, const ScreenCover& cover = {});

/// The outermost canvases of `world` in draw order: by `sortingOrder`, then
/// tree order (later on top). Pointers are valid until the frame's removals.
std::vector<Canvas*> canvasesInDrawOrder(const World& world);

}  // namespace bw
