#include "screens/screen_widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "levels/game_manager.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "runners/player_script.h"
#include "screens/canvas_manager.h"

namespace bw {

void PanelSwitch::describe(TypeBuilder<PanelSwitch>& b) {
    b.name("PanelSwitch")
        .field("panel", &PanelSwitch::panel)
        .operation("Show", &PanelSwitch::Show)
        .operation("Hide", &PanelSwitch::Hide);
}

namespace {

std::string panelScreen(const Node& panel) {
    std::string name = panel.name();
    constexpr std::string_view kSuffix = "Panel";
    if (name.size() > kSuffix.size() &&
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        name.resize(name.size() - kSuffix.size());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

}  // namespace

void PanelSwitch::Show() {
    if (!panel) return;
    const bool opens = !panel->activeSelf();
    panel->setActive(true);
    if (opens && canvasManager::Instance) canvasManager::Instance->openPanel(panelScreen(*panel));
}

void PanelSwitch::Hide() {
    if (!panel) return;
    const bool closes = panel->activeSelf();
    panel->setActive(false);
    if (closes && canvasManager::Instance) canvasManager::Instance->closePanel(panelScreen(*panel));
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

void PlayerMarker::describe(TypeBuilder<PlayerMarker>& b) {
    b.name("PlayerMarker")
        .field("Player", &PlayerMarker::Player)
        .field("stack", &PlayerMarker::stack)
        .field("tag", &PlayerMarker::tag)
        .field("lift", &PlayerMarker::lift)
        .range(0, 100);
}

// The runner's head stands this high above its feet.
constexpr float kHeadHeight = 2.2f;

Vec3 PlayerMarker::anchorPoint() const {
    Vec3 p = Player ? Player->worldPosition() : Vec3(0.f);
    float top = p.y + kHeadHeight;
    // The tag rides on the stack as it is drawn: its upper bricks are drawn
    // lower than the rules keep them.
    if (!stack) return {p.x, top + lift, p.z};
    auto drawnTop = [&](const Node& brick) {
        const Node* look = brick.findChild("Look");
        top = std::max(top, (look ? look : &brick)->worldPosition().y + 0.2f);
    };
    // The bricks drawn at rest stand one on another, so the highest of them
    // is the last; only it, the bricks above it and those still flying in
    // can be the top. A tall stack is not walked brick by brick each frame.
    const int n = stack->childCount();
    int from = 0;
    if (const auto* runner = Player ? Player->getComponent<PlayerScript>() : nullptr) {
        from = std::max(0, std::min(runner->stack.look.settled, n) - 1);
        for (const bricks::BrickFlight& f : runner->stack.look.flights)
            if (const Node* look = f.look.get();
                look && look->parent() && look->parent()->parent() == stack.get())
                drawnTop(*look->parent());
    }
    for (int i = from; i < n; ++i) drawnTop(*stack->child(i));
    return {p.x, top + lift, p.z};
}

void PlayerMarker::update() {
    if (!tag) return;
    bool show = false;
    // The scene's camera, found once: a search of the whole tree every frame
    // would cost a level full of bricks more than the tag is worth.
    if (!camera_ || !camera_->node().activeInHierarchy())
        camera_ = Ref<Camera>(world().findObjectOfType<Camera>());
    const Camera* camera = camera_.get();
    const Canvas* canvas = node().getComponentInParent<Canvas>();
    const bool racing = GameManager::Instance && GameManager::Instance->startGame;
    if (racing && Player && Player->activeInHierarchy() && camera && canvas && canvas->scaleFactor() > 0) {
        CameraView view;
        view.world = camera->node().worldMatrix();
        view.fieldOfView = camera->fieldOfView;
        view.nearClip = camera->nearClipPlane;
        view.farClip = camera->farClipPlane;
        const Device& device = engine().device();
        const float w = float(device.screenWidth()), h = float(device.screenHeight());
        const glm::vec4 clip = view.projection(w / h) * view.view() * glm::vec4(anchorPoint(), 1.f);
        if (clip.w > 0.f && w > 0.f && h > 0.f) {
            const Vec2 ndc = Vec2(clip) / clip.w;
            const Vec2 pixels((ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h);
            tag->anchoredPosition = pixels / canvas->scaleFactor();
            show = std::abs(ndc.x) < 1.1f && std::abs(ndc.y) < 1.1f;
        }
    }
    if (tag->node().activeSelf() != show) tag->node().setActive(show);
}

}  // namespace bw
