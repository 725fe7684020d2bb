#pragma once
#include "platform/core/ref.h"

namespace bw {

class Node;
class World;

/// The screen over a game halted because the phone is held sideways: a dim
/// cover over the frozen game, a phone drawn upright and a line asking to
/// turn it. Its nodes are made on first need and kept across scene loads, on
/// a canvas above the game's and below an ad's.
class TurnOverlay {
public:
    /// Shows the screen when `turned`, hides it otherwise (in the tick, before the layout pass).
    void sync(World& world, bool turned);
    /// The overlay's root node, or null before it was first needed (tests).
    Node* root() const { return root_.get(); }

private:
    void build(World& world);
    Ref<Node> root_;
};

}  // namespace bw
