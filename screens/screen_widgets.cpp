#include "screens/screen_widgets.h"

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace bw {

void PanelSwitch::describe(TypeBuilder<PanelSwitch>& b) {
    b.name("PanelSwitch")
        .field("panel", &PanelSwitch::panel)
        .operation("Show", &PanelSwitch::Show)
        .operation("Hide", &PanelSwitch::Hide);
}

void PanelSwitch::Show() {
    if (panel) panel->setActive(true);
}

void PanelSwitch::Hide() {
    if (panel) panel->setActive(false);
}

void PressFeedback::describe(TypeBuilder<PressFeedback>& b) {
    b.name("PressFeedback");
}

void PressFeedback::start() {
    image_ = Ref<Image>(node().getComponent<Image>());
}

void PressFeedback::update() {
    Input& in = engine().input();
    // Pressed means the finger is down and the press would reach this very
    // button (not one drawn over it, nor a panel blocking it).
    bool on = false;
    if (in.held())
        if (Button* b = buttonAt(world(), in.position())) on = &b->node() == &node();
    show(on);
}

void PressFeedback::onDisable() {
    show(false);
}

void PressFeedback::show(bool on) {
    if (on == pressed_) return;
    pressed_ = on;
    if (!image_) return;
    const float k = on ? kPressedShade : 1.f / kPressedShade;
    image_->color = Color(Vec3(image_->color) * k, image_->color.a);
}

}  // namespace bw
