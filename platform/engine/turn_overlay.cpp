#include "platform/engine/turn_overlay.h"

#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/engine/ad_overlay.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace bw {

namespace {

// Above the game's canvases, below the ad overlay's: an ad still covers it.
constexpr int32_t kTurnOrder = 1 << 19;

Node& element(World& world, Node& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node& n = overlayNode(world, parent, name);
    overlayRect(n, anchor, anchor, anchor, position, size);
    return n;
}

void line(World& world, Node& parent, const char* name, Vec2 position, const char* s, int32_t size, Color c) {
    Text& t = element(world, parent, name, Vec2(0.5f), position, Vec2(1400.f, float(size) * 1.5f))
                  .addComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
}

}  // namespace

void TurnOverlay::build(World& world) {
    Node& root = overlayRoot(world, "TurnOverlay", kTurnOrder);
    root_ = &root;
    // The cover takes every press: nothing of the halted game can be started under it.
    Node& cover = overlayNode(world, root, "Cover");
    overlayRect(cover, Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f));
    cover.addComponent<Image>().color = Color(0.06f, 0.08f, 0.18f, 0.9f);
    // A phone standing upright: the body, its screen and the button.
    Node& phone = element(world, cover, "Phone", Vec2(0.5f), Vec2(0.f, 150.f), Vec2(170.f, 300.f));
    phone.addComponent<Image>().color = Color(0.92f, 0.94f, 1.f, 1.f);
    element(world, phone, "Screen", Vec2(0.5f), Vec2(0.f, 10.f), Vec2(140.f, 230.f))
        .addComponent<Image>()
        .color = Color(0.25f, 0.55f, 0.95f, 1.f);
    element(world, phone, "Button", Vec2(0.5f, 0.f), Vec2(0.f, 12.f), Vec2(40.f, 14.f))
        .addComponent<Image>()
        .color = Color(0.6f, 0.64f, 0.75f, 1.f);
    line(world, cover, "Title", Vec2(0.f, -90.f), "Turn your phone upright", 72, Color(1.f));
    line(world, cover, "Message", Vec2(0.f, -190.f), "The race waits for you", 46,
         Color(0.85f, 0.88f, 1.f, 1.f));
}

void TurnOverlay::sync(World& world, bool turned) {
    if (!root_) {
        if (!turned) return;
        build(world);
    }
    root_->setActive(turned);
}

}  // namespace bw
