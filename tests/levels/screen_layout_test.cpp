// Every screen of a shipped level at the phone and tablet sizes players have,
// checked on the laid-out UI alone (no rendering): what a player can see of
// texts and buttons overlaps nothing else, stays inside the part of the
// screen that the phone and the ads leave, and no text runs out of its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "levels/game.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/ad_overlay.h"
#include "platform/engine/engine.h"
#include "platform/engine/turn_overlay.h"
#include "platform/render/gl/font.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

constexpr float kSlack = 1.f;  // pixels: rounding, not a fault

bool overlap(const Rect& a, const Rect& b) {
    return a.min.x + kSlack < b.max().x && b.min.x + kSlack < a.max().x && a.min.y + kSlack < b.max().y &&
           b.min.y + kSlack < a.max().y;
}
bool inside(const Rect& inner, const Rect& outer) {
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max().x <= outer.max().x + kSlack && inner.max().y <= outer.max().y + kSlack;
}
bool isAncestor(const Node* a, const Node* b) {
    for (const Node* n = b->parent(); n; n = n->parent())
        if (n == a) return true;
    return false;
}
bool related(const Node* a, const Node* b) {
    return a == b || isAncestor(a, b) || isAncestor(b, a);
}

/// What the check sees of a laid-out screen.
struct Item {
    const Node* node;
    Rect box;                         // a text's ink, a button's rectangle
    std::vector<std::string> faults;  // its own: cut, half covered
    bool button = false;
};

// The least a fingertip hits surely, in screen points: a thumb on a 360-point
// phone missed the shop's 27-point close button.
constexpr float kLeastTap = 44.f;

class ScreenReader {
public:
    explicit ScreenReader(const Engine& e) : engine_(e) {}

    /// Faults of the screen as it is laid out now, one line each.
    std::vector<std::string> faults(World& world) {
        items_.clear();
        strips_.clear();
        faults_.clear();
        for (Canvas* c : canvasesInDrawOrder(world)) walk(c->node(), *c);
        // Only what is still seen at the end counts: a backdrop or a panel
        // drawn later may have hidden an item and its faults.
        for (const Item& i : items_) faults_.insert(faults_.end(), i.faults.begin(), i.faults.end());
        const ScreenCover cover = engine_.screenCover();
        const Rect screen{Vec2(0.f), engine_.screenSize()};
        const Rect safe = uncovered(screen, cover.device);
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& a = items_[i];
            const std::string name = a.node->path();
            if (!inside(a.box, safe)) faults_.push_back(name + " leaves the screen's safe area");
            if (a.button && std::min(a.box.size.x, a.box.size.y) < kLeastTap - kSlack)
                faults_.push_back(name + " is too small to tap: " + std::to_string(int(a.box.size.x)) +
                                  " x " + std::to_string(int(a.box.size.y)) + " points");
            for (const auto& [strip, r] : strips_)
                if (!related(strip, a.node) && overlap(a.box, r))
                    faults_.push_back(name + " is under " + strip->path());
            for (size_t j = i + 1; j < items_.size(); ++j)
                if (!related(a.node, items_[j].node) && overlap(a.box, items_[j].box))
                    faults_.push_back(name + " overlaps " + items_[j].node->path());
        }
        return faults_;
    }

private:
    void walk(const Node& n, const Canvas& canvas) {
        if (!n.activeInHierarchy()) return;
        const RectTransform* rt = n.getComponent<RectTransform>();
        if (rt && &n != &canvas.node()) visit(n, rt->rect(), canvas);
        for (const auto& c : n.children()) walk(*c, canvas);
    }

    void visit(const Node& n, const Rect& r, const Canvas& canvas) {
        // What is not the screens' to draw on: strips they keep free, the banner.
        const bool banner = n.name() == "Banner" && n.parent() && n.parent()->name() == "AdOverlay";
        if (n.getComponent<ReservedSpace>() || banner) strips_.emplace_back(&n, r);
        if (const Image* img = n.getComponent<Image>(); img && img->isActiveAndEnabled()) {
            const Rect& area = canvas.contentRect();
            const bool covers = r.size.x >= area.size.x * 0.95f && r.size.y >= area.size.y * 0.95f;
            if (covers && img->color.a >= 0.5f) {
                // A backdrop: what lies beneath is dimmed out and takes no press.
                items_.clear();
            } else if (img->color.a >= 0.9f && !n.getComponent<Button>()) {
                hideUnder(n, r);
            }
        }
        // A button is seen by its picture; a bare one is an area a tap lands in.
        if (const Button* b = n.getComponent<Button>();
            b && b->isActiveAndEnabled() && n.getComponent<Image>())
            items_.push_back({&n, r, {}, true});
        if (const Text* t = n.getComponent<Text>();
            t && t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0.05f) {
            const Rect ink = inkOf(*t, r, canvas.scaleFactor());
            if (ink.size.x <= 0) return;
            Item item{&n, ink, {}};
            if (!inside(ink, r)) item.faults.push_back(n.path() + " \"" + t->text + "\" is cut by its box");
            items_.push_back(std::move(item));
        }
    }

    // An opaque panel hides what lies wholly under it; what it half covers is a fault.
    void hideUnder(const Node& panel, const Rect& r) {
        std::vector<Item> kept;
        for (Item& i : items_) {
            if (!related(&panel, i.node) && overlap(i.box, r)) {
                if (inside(i.box, r)) continue;
                i.faults.push_back(i.node->path() + " is half under " + panel.path());
            }
            kept.push_back(std::move(i));
        }
        items_ = std::move(kept);
    }

    static Rect inkOf(const Text& t, const Rect& box, float scale) {
        static gl::FontAtlas font(gl::uiFontData());
        std::vector<gl::PlacedGlyph> glyphs;
        const float px = float(t.fontSize) * scale;
        gl::layoutText(font, t.text, px, box.min, box.size, t.alignment, glyphs);
        if (glyphs.empty()) return {};
        // The quads carry the distance field's reach around each glyph.
        const float pad = font.fieldReach() * px;
        Vec2 lo(1e9f), hi(-1e9f);
        for (const gl::PlacedGlyph& g : glyphs) {
            lo = glm::min(lo, g.min + pad);
            hi = glm::max(hi, g.max - pad);
        }
        return {lo, hi - lo};
    }

    const Engine& engine_;
    std::vector<Item> items_;
    std::vector<std::pair<const Node*, Rect>> strips_;
    std::vector<std::string> faults_;
};

struct Phone {
    const char* name;
    int w, h;
    ScreenInsets notch;  // what the device itself covers
};

// The sizes players have: phones from small to tall, a tablet, a phone on its side.
const Phone kPhones[] = {
    {"540x960", 540, 960, {}},   {"412x915", 412, 915, {}},
    {"360x640", 360, 640, {}},   {"1080x2400_notch", 1080, 2400, {0, 0, 110, 66}},
    {"820x1180", 820, 1180, {}}, {"915x412", 915, 412, {}},
};

/// A shipped level on a headless phone with the window's overlays, so the
/// banner, ads and the turn screen take part as they do on a phone.
class PhoneLevel {
public:
    PhoneLevel(const Phone& p, const char* scene)
        : engine(def()), scope(std::make_unique<ContextScope>(engine.context())) {
        engine.log().capture(true);
        engine.log().setQuiet(true);
        installGame(engine);
        engine.setAdOverlay(true);
        engine.setTurnScreen(true);
        device().setScreenSize(p.w, p.h);
        device().setSafeInsets(p.notch);
        // A balance and a level number of many digits, as a long-time player has.
        engine.store().write(keys::kCoins, 987654);
        engine.store().write(keys::kLevelShow, 2997);
        engine.ads().initialize();
        auto e = engine.scenes().openFile(kShippedAssets / "scenes" / (std::string(scene) + ".json"), 2);
        if (e) throw std::runtime_error(e->message());
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
    }
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(engine.device()); }
    Node& at(const std::string& path) {
        Node* n = engine.world().find("Canvas")->findPath(path);
        if (!n) throw std::runtime_error("no node Canvas/" + path);
        return *n;
    }
    void press(const std::string& path) {
        if (!at(path).getComponent<Button>()->click()) throw std::runtime_error("cannot press " + path);
    }
    Engine engine;
    std::unique_ptr<ContextScope> scope;  // ends before the engine

private:
    static EngineDef def() {
        EngineDef d;
        d.assetDir = kShippedAssets;
        return d;
    }
};

struct Screen {
    const char* name;
    std::function<void(PhoneLevel&)> show;
};

const Screen kScreens[] = {
    {"start", [](PhoneLevel&) {}},
    {"shop", [](PhoneLevel& l) { l.press("GamePanel/PlayButton/ShopButton"); }},
    {"more games", [](PhoneLevel& l) { l.press("GamePanel/PlayButton/MoreGamesButton"); }},
    {"settings", [](PhoneLevel& l) { l.press("GamePanel/PlayButton/SettingsButton"); }},
    {"play", [](PhoneLevel& l) { l.press("GamePanel/PlayButton"); }},
    {"play on the first level, the hand teaching",
     [](PhoneLevel& l) {
         canvasManager::Instance->levelShow = 1;
         l.press("GamePanel/PlayButton");
         l.frames(20);  // the hand at the far end of its sweep
     }},
    {"offline at the start", [](PhoneLevel& l) { l.device().setReachability(Reachability::NotReachable); }},
    {"offline in play",
     [](PhoneLevel& l) {
         l.press("GamePanel/PlayButton");
         l.device().setReachability(Reachability::NotReachable);
     }},
    {"win with the free pick",
     [](PhoneLevel& l) {
         // As the runner does at its stop: the banner goes, then the win screen.
         l.engine.ads().hideBanner();
         canvasManager::Instance->levelShow = 3000;
         canvasManager::Instance->WinMethod();
     }},
    {"lose: fell", [](PhoneLevel&) { canvasManager::Instance->FailMethod(); }},
    {"lose: beaten",
     [](PhoneLevel& l) {
         // As the runner does when it stops short of the line; the in-play screen stays.
         l.press("GamePanel/PlayButton");
         canvasManager::Instance->BeatenMethod();
     }},
    {"interstitial at the retry",
     [](PhoneLevel& l) {
         dynamic_cast<OfflineAds&>(l.engine.ads()).settings().firstInterstitialAfter = 0;
         canvasManager::Instance->FailMethod();
         canvasManager::Instance->RetryMethod();
     }},
    {"rewarded video",
     [](PhoneLevel& l) {
         l.press("GamePanel/PlayButton/ShopButton");
         l.press("ShopPanel/Sheet/VideoButton");
     }},
};

class ScreenLayout : public ::testing::TestWithParam<Phone> {};

TEST_P(ScreenLayout, EveryScreenKeepsItsTextsAndButtonsApartAndInView) {
    for (const Screen& s : kScreens) {
        PhoneLevel level(GetParam(), "level1");
        s.show(level);
        level.frames(2);
        ScreenReader reader(level.engine);
        const std::vector<std::string> faults = reader.faults(level.engine.world());
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << s.name << " at " << GetParam().name << ":" << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayout, ::testing::ValuesIn(kPhones),
                         [](const ::testing::TestParamInfo<Phone>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bw::test
