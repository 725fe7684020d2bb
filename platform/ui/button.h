#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"

namespace bw {

class Node;
class World;

/// A pressable element bound in scene data to a parameterless operation:
/// pressing it calls `operation` on the first component of `target` whose
/// registered type has an operation of that name (the registry's names, e.g.
/// "NextLevel"). Its area is its node's RectTransform.
class Button final : public Component {
public:
    Ref<Node> target;          ///< node carrying the component to call; checked at each press
    std::string operation;     ///< registered operation name, matched exactly
    bool interactable = true;  ///< a button that is not interactable still catches presses but does nothing
    /// The button's node goes inactive once a press has run its operation: a
    /// start button has done its job, and what it shows (a hint) goes with it.
    bool hideOnClick = false;

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<Button>& b);

    /// Presses the button. Runs the bound operation and returns true when the
    /// button is active and interactable and the binding resolves; a binding
    /// that resolves to nothing (dead target, unknown operation) writes a
    /// warning naming both and returns false.
    bool click();
};

/// The button that a press at `screenPoint` (pixels, origin bottom-left)
/// reaches, as of the last layout pass: the topmost active element under the
/// point that catches presses (a Button, an Image, or a Text with
/// `raycastTarget`) decides, and the press goes to the nearest Button on it or
/// its ancestors. Nullptr when nothing is there or the topmost element belongs
/// to no button (it blocks the press). Canvases are searched in draw order.
/// The pointer is valid until the frame's removals.
Button* buttonAt(World& world, Vec2 screenPoint);

}  // namespace bw
