#pragma once
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class AdMediation;
class Image;
class Node;
class Text;
class World;

/// Draws what a stand-in ad package shows (`AdMediation::view`) as a canvas
/// above every other: the banner bar at its edge, and a full-screen ad with
/// its title, countdown or video progress and, once it may be closed, a close
/// button. Its nodes are made on first need and kept across scene loads. The
/// window turns it on; headless engines have none and pay nothing for it.
class AdOverlay {
public:
    /// Brings the overlay's nodes in line with `ads` (in the tick, before the layout pass).
    void sync(World& world, const AdMediation& ads);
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
