#pragma once
// Small helpers of the screens: a button that opens or closes a panel, and
// the press feedback every button of the screens gives.
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;

/// Shows or hides `panel`; bound to buttons by scene data ("Show", "Hide").
/// The panel is a screen of its own for the game's events, named after its
/// node without "Panel" ("ShopPanel" is "shop").
class PanelSwitch final : public Component {
public:
    Ref<Node> panel;  ///< the panel to open or close

    static void describe(TypeBuilder<PanelSwitch>& b);
    /// Opens the panel.
    void Show();
    /// Closes the panel.
    void Hide();
};

/// While a finger is down on its button, the button's image darkens, so a
/// press is seen before the lift that runs it.
class PressFeedback final : public Component {
public:
    static void describe(TypeBuilder<PressFeedback>& b);
    void start() override;
    void update() override;
    void onDisable() override;

    /// Whether the button shows as pressed now.
    bool pressed() const { return pressed_; }

    /// How much of its colour a pressed button keeps.
    static constexpr float kPressedShade = 0.72f;

private:
    void show(bool on);
    Ref<Image> image_;
    bool pressed_ = false;
};

}  // namespace bw

namespace bw {

class Camera;
class RectTransform;

/// A tag over the player's runner during the race, so the player finds their
/// own runner at a glance even when its stack hides it from the camera. It
/// follows the runner's head or, higher, the top of its stack, in screen
/// space; it shows only while the race runs and the runner is in view.
class PlayerMarker final : public Component {
public:
    Ref<Node> Player;        ///< the player's runner
    Ref<Node> stack;         ///< its stack base: the stacked bricks are its children
    Ref<RectTransform> tag;  ///< what is shown, anchored at the canvas's bottom-left
    float lift = 0.2f;       ///< world units above the head or the stack's top

    static void describe(TypeBuilder<PlayerMarker>& b);
    void update() override;

    /// The world point the tag stands on: over the head, or over the
    /// stack's top when that is higher.
    Vec3 anchorPoint() const;

private:
    Ref<Camera> camera_;
};

}  // namespace bw
