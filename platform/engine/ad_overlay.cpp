#include "platform/engine/ad_overlay.h"

#include <cmath>
#include <string>

#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/services/ads.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace bw {

namespace {

// Above every canvas a scene can have: an ad covers the game, its screens included.
constexpr int32_t kOverlayOrder = 1 << 20;
constexpr float kBannerHeight = 170.f;  // reference pixels of a 1080-wide screen

// Stretches the text over its whole parent: anchors run from corner to corner, and the zero size
// adds nothing to them.
Text& label(World& world, Node& parent, const char* name, int32_t size, Color color) {
    Node& n = overlayNode(world, parent, name);
    overlayRect(n, Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f));
    Text& t = n.addComponent<Text>();
    t.fontSize = size;
    t.color = color;
    return t;
}

}  // namespace

namespace {
// Screen pixels per reference pixel of the overlay's canvas (matched half to
// the width, half to the height, as the game's canvases are).
float overlayScale(Vec2 screen) {
    // Callers divide by the scale, so a screen without a size yet must not give 0.
    if (screen.x <= 0 || screen.y <= 0) return 1.f;
    // Half and half matching is the geometric mean of both ratios: a 1080 × 2400 screen gives
    // sqrt(1 × 1.25), about 1.118, so the 170 banner takes about 190 pixels.
    return std::sqrt(screen.x / 1080.f * (screen.y / 1920.f));
}
}  // namespace

float bannerPixels(int screenW, int screenH) {
    return kBannerHeight * overlayScale(Vec2(float(screenW), float(screenH)));
}

RectTransform& overlayRect(Node& n, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    RectTransform& r = n.addComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

Node& overlayNode(World& world, Node& parent, const char* name) {
    Node& n = world.createNode(name);
    // `createNode` always makes a root, so the part has to be moved under its parent here.
    n.setParent(&parent, false);
    return n;
}

Node& overlayRoot(World& world, const char* name, int32_t order) {
    Node& root = world.createNode(name);
    // The mark belongs on the root: `clearScene` removes roots not kept, so the parts below need
    // none of their own.
    world.keepAcrossLoads(root);
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = order;
    canvas.matchWidthOrHeight = 0.5f;
    root.addComponent<RectTransform>();
    return root;
}

void AdOverlay::build(World& world) {
    Node& root = overlayRoot(world, "AdOverlay", kOverlayOrder);
    // Also serves `sync` as the sign that the tree exists.
    root_ = &root;

    // The banner: a bar across the whole width at its edge. It takes no
    // presses, so the game's buttons under it still work.
    Node& banner = overlayNode(world, root, "Banner");
    // The anchors span the width, so the 0 is no extra width, while 170 is the full height.
    overlayRect(banner, Vec2(0.f), Vec2(1.f, 0.f), Vec2(0.5f, 0.f), Vec2(0.f), Vec2(0.f, kBannerHeight));
    Image& bar = banner.addComponent<Image>();
    bar.color = Color(0.13f, 0.16f, 0.22f, 0.96f);
    bar.raycastTarget = false;
    bannerText_ = &label(world, banner, "Label", 44, Color(0.85f, 0.88f, 0.95f, 1.f));
    bannerText_->text = "Test ad - banner";
    banner_ = &banner;

    // The full-screen ad: a dark cover over everything, taking every press.
    Node& full = overlayNode(world, root, "FullScreen");
    overlayRect(full, Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f));
    full.addComponent<Image>().color = Color(0.05f, 0.06f, 0.1f, 0.94f);
    Node& card = overlayNode(world, full, "Card");
    // Offsets count from the centre, upwards positive: the card spans 400 to -240, the track -268
    // to -292 and the countdown -320 to -440, leaving gaps of 28.
    overlayRect(card, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.f, 80.f), Vec2(860.f, 640.f));
    card.addComponent<Image>().color = Color(0.2f, 0.45f, 0.85f, 1.f);
    title_ = &label(world, card, "Title", 72, Color(1.f));
    Node& cd = overlayNode(world, full, "Countdown");
    overlayRect(cd, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -380.f), Vec2(900.f, 120.f));
    countdown_ = &cd.addComponent<Text>();
    countdown_->fontSize = 52;
    countdown_->color = Color(0.9f, 0.92f, 1.f, 1.f);
    Node& track = overlayNode(world, full, "Track");
    overlayRect(track, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -280.f), Vec2(860.f, 24.f));
    track.addComponent<Image>().color = Color(1.f, 1.f, 1.f, 0.2f);
    Node& fill = overlayNode(world, track, "Progress");
    overlayRect(fill, Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f));
    progress_ = &fill.addComponent<Image>();
    progress_->color = Color(1.f, 0.8f, 0.2f, 1.f);
    progress_->fillMethod = FillMethod::Horizontal;
    // The close button sits in the top right corner, where players look for it.
    Node& close = overlayNode(world, full, "Close");
    // With anchor and pivot both in the top right corner, negative offsets move the button
    // inwards.
    overlayRect(close, Vec2(1.f), Vec2(1.f), Vec2(1.f), Vec2(-40.f, -60.f), Vec2(150.f, 150.f));
    close.addComponent<Image>().color = Color(1.f, 1.f, 1.f, 0.92f);
    label(world, close, "X", 80, Color(0.1f, 0.1f, 0.14f, 1.f)).text = "X";
    close_ = &close;
    full_ = &full;
}

void AdOverlay::sync(World& world, const AdMediation& ads, const ScreenInsets& device, Vec2 screen) {
    const AdView v = ads.view();
    const bool any = v.banner || v.fullScreen != AdView::FullScreen::None;
    if (!root_) {
        if (!any) return;
        build(world);
    }
    // Switching the root hides the parts whatever their own flags say, so the early return may
    // leave those stale.
    root_->setActive(any);
    if (!any) return;

    banner_->setActive(v.banner);
    if (v.banner) {
        RectTransform* r = banner_->getComponent<RectTransform>();
        const bool top = v.bannerAt == BannerPosition::Top;
        r->anchorMin = Vec2(0.f, top ? 1.f : 0.f);
        r->anchorMax = Vec2(1.f, top ? 1.f : 0.f);
        // The pivot moves with the anchors, so the bar grows inwards from either edge.
        r->pivot = Vec2(0.5f, top ? 1.f : 0.f);
        const float scale = overlayScale(screen);
        // Insets are in pixels but positions in reference units: at scale 2, a top inset of 132
        // lowers the bar by 66.
        r->anchoredPosition = Vec2(0.f, top ? -device.top / scale : device.bottom / scale);
    }

    full_->setActive(v.fullScreen != AdView::FullScreen::None);
    if (v.fullScreen == AdView::FullScreen::None) return;
    // The close button stays clear of the notch and the status bar.
    const float scale = overlayScale(screen);
    close_->getComponent<RectTransform>()->anchoredPosition =
        Vec2(-40.f - device.right / scale, -60.f - device.top / scale);
    const bool video = v.fullScreen == AdView::FullScreen::Rewarded;
    title_->text = video ? "Test ad - rewarded video" : "Test ad";
    // Rounding up shows 1 until the time is really over: 4.2 reads 5, 0.1 reads 1.
    const int seconds = int(std::ceil(v.secondsLeft));
    if (video)
        countdown_->text =
            v.watched ? "Reward earned - close to collect" : "Video ends in " + std::to_string(seconds);
    else
        countdown_->text = seconds > 0 ? "Close in " + std::to_string(seconds) : "";
    progress_->setFillAmount(v.progress);
    close_->setActive(v.closable);
}

// The engine calls this before `sync` in a tick, so the point is tested against the button as last
// laid out. The ad package has the final say on whether it closes.
bool AdOverlay::press(AdMediation& ads, Vec2 screenPoint) {
    // The hierarchy check matters, since the button's own flag can still be on after the ad above
    // it was switched off.
    if (!close_ || !close_->activeInHierarchy()) return false;
    const RectTransform* r = close_->getComponent<RectTransform>();
    if (!r || !r->rect().contains(screenPoint)) return false;
    return ads.closeFullScreen();
}

}  // namespace bw
