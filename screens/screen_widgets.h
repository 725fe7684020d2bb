#pragma once
// Small helpers of the screens: a button that opens or closes a panel, and
// the press feedback every button of the screens gives.
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;

/// Shows or hides `panel`; bound to buttons by scene data ("Show", "Hide").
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
