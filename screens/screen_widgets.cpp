#include "screens/screen_widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "levels/game_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/node.h"
#include "platform/core/parse.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/services/device.h"
#include "platform/services/haptics.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "runners/player_script.h"
#include "screens/canvas_manager.h"
#include "screens/shop_script.h"
#include "services/audio_manager.h"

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

void RewardOffer::describe(TypeBuilder<RewardOffer>& b) {
    b.name("RewardOffer").field("offer", &RewardOffer::offer).field("everyLevels", &RewardOffer::everyLevels);
}

void RewardOffer::onEnable() {
    if (!offer) return;
    const canvasManager* screens = canvasManager::Instance.get();
    bool lockedLeft = false;
    if (screens && screens->shopParent)
        for (int i = 0; i < screens->shopParent->childCount(); ++i)
            if (auto* s = screens->shopParent->child(i)->getComponent<shopScript>()) {
                // The slots start when the shop first opens; the pick reads
                // their state before that, so it is brought in from the store.
                s->isUnlocked = s->isUnlocked || s->storedUnlocked();
                lockedLeft = lockedLeft || !s->isUnlocked;
            }
    const bool due = screens && everyLevels > 0 && screens->levelShow % everyLevels == 0;
    offer->setActive(due && lockedLeft);
}

void LoseAdvice::describe(TypeBuilder<LoseAdvice>& b) {
    b.name("LoseAdvice").field("advice", &LoseAdvice::advice).field("Player", &LoseAdvice::Player);
}

const char* LoseAdvice::adviceFor(Cause cause) {
    switch (cause) {
        case Cause::OffTheSide:
            return "You ran off the side. Small drags steer best.";
        case Cause::IntoAGap:
            return "Out of bricks over a gap. Collect more first!";
        case Cause::Beaten:
            return "Another runner got there first. Take fewer detours!";
    }
    return "";
}

LoseAdvice::Cause LoseAdvice::cause() {
    const Node* start = world().find("Start");
    const Node* end = world().find("End");
    // The title says whether the runner fell; the advice never contradicts it. A runner
    // that met a platform's side is out of the race though still near the course's height.
    const canvasManager* screens = canvasManager::Instance.get();
    const bool fell = screens && screens->fellText && screens->fellText->activeSelf();
    if (!Player || !start || !end) return fell ? Cause::IntoAGap : Cause::Beaten;
    const Vec3 p = Player->worldPosition(), a = start->worldPosition(), b = end->worldPosition();
    // Still at the height of the course: the race was lost at the line.
    if (!fell && p.y > std::min(a.y, b.y) - 1.f) return Cause::Beaten;
    // The course's middle as far along as the runner got, looked at from above.
    const Vec3 along = b - a;
    const float len2 = glm::dot(Vec2(along.x, along.z), Vec2(along.x, along.z));
    const float t =
        len2 > 0 ? std::clamp(glm::dot(Vec2(p.x - a.x, p.z - a.z), Vec2(along.x, along.z)) / len2, 0.f, 1.f)
                 : 0.f;
    const Vec3 middle = a + along * t + Vec3(0.f, 5.f, 0.f);
    const bool ground = engine().physics().raycast(middle, Vec3(0.f, -1.f, 0.f), 15.f).has_value();
    return ground ? Cause::OffTheSide : Cause::IntoAGap;
}

void LoseAdvice::onEnable() {
    if (advice) advice->text = adviceFor(cause());
}

void BuyReadiness::describe(TypeBuilder<BuyReadiness>& b) {
    b.name("BuyReadiness");
}

void BuyReadiness::start() {
    image_ = Ref<Image>(node().getComponent<Image>());
    caption_ = Ref<Text>(node().getComponentInChildren<Text>());
    if (image_) imageAlpha_ = image_->color.a;
    if (caption_) captionAlpha_ = caption_->color.a;
}

bool BuyReadiness::ready() const {
    const canvasManager* screens = canvasManager::Instance.get();
    if (!screens || screens->coins < canvasManager::kUnlockPrice || !screens->shopParent) return false;
    // The shop is open while its button shows, so its slots have started and know their state.
    for (int i = 0; i < screens->shopParent->childCount(); ++i)
        if (auto* s = screens->shopParent->child(i)->getComponent<shopScript>(); s && !s->isUnlocked)
            return true;
    return false;
}

void BuyReadiness::update() {
    const float k = ready() ? 1.f : kFaded;
    // Only the opacity: the pressed look darkens the colour and must be left to undo itself.
    if (image_) image_->color.a = imageAlpha_ * k;
    if (caption_) caption_->color.a = captionAlpha_ * k;
}

void PressFeedback::describe(TypeBuilder<PressFeedback>& b) {
    b.name("PressFeedback");
}

namespace {

// A spring that settles `scale` on `target` with a small overshoot (about a
// tenth of the step), in some 0.25 s; true once it has settled there.
bool springTo(float& scale, float& speed, float target, float dt) {
    constexpr float kStiffness = 900.f, kDamping = 30.f;
    // Small steps: the spring is stiff, and a long frame must not blow it up.
    for (float left = dt; left > 0.f; left -= 1.f / 240.f) {
        const float h = std::min(left, 1.f / 240.f);
        speed += (-kStiffness * (scale - target) - kDamping * speed) * h;
        scale += speed * h;
    }
    if (std::abs(scale - target) < 1e-3f && std::abs(speed) < 1e-2f) {
        scale = target;
        speed = 0.f;
        return true;
    }
    return false;
}

}  // namespace

void PressFeedback::start() {
    image_ = Ref<Image>(node().getComponent<Image>());
    rect_ = Ref<RectTransform>(node().getComponent<RectTransform>());
    if (rect_) size_ = rect_->sizeDelta;
}

void PressFeedback::update() {
    Input& in = engine().input();
    // Pressed means the finger is down and the press would reach this very
    // button (not one drawn over it, nor a panel blocking it).
    bool on = false;
    if (in.held())
        if (Button* b = buttonAt(world(), in.position())) on = &b->node() == &node();
    show(on);
    spring(engine().time().deltaTime());
}

void PressFeedback::spring(float dt) {
    const float target = pressed_ ? kPressedScale : 1.f;
    if (scale_ == target && speed_ == 0.f) return;
    springTo(scale_, speed_, target, dt);
    if (rect_) rect_->sizeDelta = size_ * scale_;
}

void PressFeedback::onDisable() {
    show(false);
    // A screen that goes with the press leaves its buttons at rest.
    scale_ = 1.f;
    speed_ = 0.f;
    if (rect_) rect_->sizeDelta = size_;
}

void PressFeedback::show(bool on) {
    if (on == pressed_) return;
    pressed_ = on;
    if (on)
        if (auto* sounds = node().getComponentInParent<ScreenSounds>())
            ScreenSounds::play(sounds->click.get());
    if (!image_) return;
    const float k = on ? kPressedShade : 1.f / kPressedShade;
    image_->color = Color(Vec3(image_->color) * k, image_->color.a);
}

void CountUp::describe(TypeBuilder<CountUp>& b) {
    b.name("CountUp").field("source", &CountUp::source).field("seconds", &CountUp::seconds).range(0, 10);
}

void CountUp::update() {
    Text* shown = node().getComponent<Text>();
    if (!source || !shown) return;
    const std::string& now = source->text;
    const std::optional<double> value = parseDouble(now);
    if (!value) {
        // Not a number: shown as it is.
        shown->text = now;
        seen_ = now;
        started_ = false;
        return;
    }
    if (!started_ || now != seen_) {
        from_ = started_ ? shown_ : *value;
        to_ = *value;
        t_ = started_ ? 0.f : seconds;
        seen_ = now;
        started_ = true;
    }
    t_ = std::min(seconds, t_ + engine().time().deltaTime());
    const double k = seconds > 0 ? double(t_ / seconds) : 1.0;
    const double eased = 1.0 - (1.0 - k) * (1.0 - k) * (1.0 - k);  // fast, then settling
    shown_ = k >= 1.0 ? to_ : from_ + (to_ - from_) * eased;
    shown->text = k >= 1.0 ? now : fmt::format("{}", int64_t(std::llround(shown_)));
}

void DragHint::describe(TypeBuilder<DragHint>& b) {
    b.name("DragHint")
        .field("hand", &DragHint::hand)
        .field("tip", &DragHint::tip)
        .field("levels", &DragHint::levels)
        .field("swing", &DragHint::swing)
        .field("period", &DragHint::period)
        .range(0.1, 60)
        .field("steeredAfter", &DragHint::steeredAfter);
}

void DragHint::update() {
    if (!hand) return;
    if (!homeKnown_) {
        homeX_ = hand->anchoredPosition.x;
        homeKnown_ = true;
    }
    const Input& in = engine().input();
    const canvasManager* screens = canvasManager::Instance.get();
    // The race runs from the play button until a result screen opens. Lost at
    // the line, the in-play screen stays up under the lose screen, and a hand
    // still sweeping there showed through its panel.
    const bool racing =
        GameManager::Instance && GameManager::Instance->startGame && screens && screens->screen() == "play";
    if (racing && in.held()) dragged_ += std::abs(in.axisX());
    const bool teach = racing && !steered() && screens && screens->levelShow <= levels;
    if (hand->node().activeSelf() != teach) hand->node().setActive(teach);
    if (tip && tip->activeSelf() != teach) tip->setActive(teach);
    if (!teach) return;
    t_ += engine().time().deltaTime();
    // Eased at the ends, as a finger turns round.
    hand->anchoredPosition.x = homeX_ + swing * std::sin(t_ * 6.2831853f / period);
}

void ScreenSounds::describe(TypeBuilder<ScreenSounds>& b) {
    b.name("ScreenSounds")
        .field("click", &ScreenSounds::click)
        .field("fanfare", &ScreenSounds::fanfare)
        .field("sting", &ScreenSounds::sting)
        .field("reveal", &ScreenSounds::reveal)
        .field("winPanel", &ScreenSounds::winPanel)
        .field("losePanel", &ScreenSounds::losePanel);
}

void ScreenSounds::play(AudioSource* source) {
    if (!source) return;
    source->stop();
    source->play();
}

void ScreenSounds::update() {
    const bool win = winPanel && winPanel->activeInHierarchy();
    const bool lose = losePanel && losePanel->activeInHierarchy();
    auto opened = [this](AudioSource* jingle) {
        play(jingle);
        musicIn_ = jingle && jingle->clip() ? float(jingle->clip()->length()) : 0.f;
    };
    if (win && !winShown_) {
        opened(fanfare.get());
        engine().haptics().pulse(150, 0.8f);  // the success buzz
    }
    if (lose && !loseShown_) {
        opened(sting.get());
        engine().haptics().pulse(50, 0.3f);
    }
    winShown_ = win;
    loseShown_ = lose;
    if (musicIn_ < 0.f) return;
    musicIn_ -= engine().time().deltaTime();
    if (musicIn_ > 0.f) return;
    musicIn_ = -1.f;
    // The rules paused the music for the result; it goes on under the screen
    // (on the line-lost path it never stopped).
    AudioManager* music = AudioManager::instance.get();
    if (!music) return;
    for (Sound& s : music->sounds)
        if (s.name == "bg" && s.source && !s.source->isPlaying()) music->Play("bg");
}

void UnlockReveal::describe(TypeBuilder<UnlockReveal>& b) {
    b.name("UnlockReveal");
}

void UnlockReveal::reveal() {
    if (!rect_) {
        rect_ = Ref<RectTransform>(node().getComponent<RectTransform>());
        if (rect_) size_ = rect_->sizeDelta;
    }
    // From small, past its size and back: the new character arrives.
    scale_ = 0.6f;
    speed_ = 6.f;
    if (auto* sounds = node().getComponentInParent<ScreenSounds>()) ScreenSounds::play(sounds->reveal.get());
}

void UnlockReveal::update() {
    if (scale_ == 1.f && speed_ == 0.f) return;
    springTo(scale_, speed_, 1.f, engine().time().deltaTime());
    if (rect_) rect_->sizeDelta = size_ * scale_;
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
            // The tag's anchor is the corner of the area the canvas lays its screens out in.
            tag->anchoredPosition = (pixels - canvas->contentRect().min) / canvas->scaleFactor();
            show = std::abs(ndc.x) < 1.1f && std::abs(ndc.y) < 1.1f;
        }
    }
    if (tag->node().activeSelf() != show) tag->node().setActive(show);
}

}  // namespace bw
