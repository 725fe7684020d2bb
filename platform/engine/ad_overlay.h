#pragma once
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class AdMediation;
class Image;
class Node;
class RectTransform;
class Text;
class World;

/// The height of a banner on a `screenW` × `screenH` screen, pixels: what a
/// phone's banner takes of the screen, scaled as the game's canvases are.
float bannerPixels(int screenW, int screenH);

/// The root of an overlay the engine draws over the game: a node `name`
/// kept across scene loads, with a canvas of `order` on the game's reference
/// screen (matched half to the width, half to the height).
Node& overlayRoot(World& world, const char* name, int32_t order);

/// A node `name` made in `world` under `parent` (an overlay's part); owned by the world, it lives
/// as long as its parent.
Node& overlayNode(World& world, Node& parent, const char* name);

/// Gives `n` a rect transform placed as given (anchors and pivot as fractions of the parent,
/// position and size in the canvas's reference pixels) and returns it; `n` owns it.
RectTransform& overlayRect(Node& n, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size);

/// Draws what a stand-in ad package shows (`AdMediation::view`) as a canvas
/// above every other: the banner bar at its edge, and a full-screen ad with
/// its title, countdown or video progress and, once it may be closed, a close
/// button. Its nodes are made on first need and kept across scene loads. The
/// window turns it on; headless engines have none and pay nothing for it.
class AdOverlay {
public:
    /// Brings the overlay's nodes in line with `ads` (in the tick, before the
    /// layout pass); the banner and the close button keep inside `device`'s
    /// insets, where the phone's own bars and notch are.
    void sync(World& world, const AdMediation& ads, const ScreenInsets& device = {},
              Vec2 screen = {1080, 1920});
    /// A press at `screenPoint` (pixels, origin bottom-left) while a full-screen
    /// ad shows: true when it hit the close button and the ad took it.
    bool press(AdMediation& ads, Vec2 screenPoint);
    /// The overlay's root node, or null before it was first needed (tests).
    Node* root() const { return root_.get(); }

private:
    void build(World& world);
    Ref<Node> root_;
    Ref<Node> banner_, full_, close_;
    Ref<Text> title_, countdown_, bannerText_;
    Ref<Image> progress_;
};

}  // namespace bw
