// The shipped level's screens drawn by the GL renderer at 540 × 960: the
// start view with the shop open, and the lose screen after a fall. Pixels
// are checked at known places of the layout (reference 1080 × 1920, so one
// screen pixel is two reference pixels), not against a golden image.
//
// With BRICKWAY_SCREENS_OUT set to a folder, the pictures are written there
// as PNG files (how the screenshots in docs/SCREENS.md were made).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "gl_fixture.h"
#include "levels/game.h"
#include "levels/game_assets.h"
#include "levels/game_manager.h"
#include "platform/core/settings_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "runners/player_script.h"
#include "screens/canvas_manager.h"
#include "screens/screen_widgets.h"
#include "screens/shop_script.h"

namespace bw::test {
namespace {

bool panelBlue(Rgb c) {
    return c.b > c.r + 30 && c.b > c.g + 20 && c.luma() < 90;
}
bool gold(Rgb c) {
    return c.r >= 200 && c.g >= 160 && c.b <= 110;
}

class ShippedScreens : public GlFixture {
protected:
    void SetUp() override {
        if (width == kWidth && height == kHeight) {
            width = 540;
            height = 960;
        }
        assetDir = BRICKWAY_ASSET_DIR;
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        installGame(*engine);
    }
    void openLevel() {
        auto e = engine->scenes().openFile(assetDir / "scenes" / "level1.json", 2);
        ASSERT_FALSE(e) << e->message();
        frames(3);
    }
    Node& node(const std::string& path) {
        for (const auto& r : engine->world().roots()) {
            const size_t slash = path.find('/');
            if (r->name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return *r;
            if (Node* n = r->findPath(path.substr(slash + 1))) return *n;
        }
        ADD_FAILURE() << "no node " << path;
        throw std::runtime_error("missing node");
    }
    void keep(const char* name) {
        const char* out = std::getenv("BRICKWAY_SCREENS_OUT");
        if (!out) return;
        const std::vector<uint8_t> png = encodePng(picture);
        std::ofstream(std::string(out) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Share of the pixels in the box (screen pixels, from the top-left) that pass `test`.
    template <class F>
    double share(int x0, int y0, int x1, int y1, F test) {
        int hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) hits += test(at(x, y)) ? 1 : 0;
        return double(hits) / double((x1 - x0) * (y1 - y0));
    }

    /// The laid-out rectangle of `path` in picture pixels from the top-left:
    /// x0, y0 (its top), x1, y1 (its bottom).
    glm::ivec4 box(const std::string& path) {
        const Rect r = node(path).getComponent<RectTransform>()->rect();
        return {int(r.min.x), picture.height - int(r.max().y), int(r.max().x), picture.height - int(r.min.y)};
    }
    glm::ivec2 centreOf(const std::string& path) {
        const glm::ivec4 b = box(path);
        return {(b.x + b.z) / 2, (b.y + b.w) / 2};
    }

    // Where the light (not gold) pixels of the rows `rect` spans begin and end,
    // in screen pixels from the left.
    std::pair<int, int> lightSpan(const Rect& rect, int screenHeight) {
        int lo = 1 << 30, hi = -1;
        const int top = screenHeight - int(rect.max().y) + 4, bottom = screenHeight - int(rect.min.y) - 4;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const Rgb c = at(x, y);
                if (std::min({c.r, c.g, c.b}) >= 200 && !gold(c)) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
        return {lo, hi};
    }

    void expectTheLargestNumbersFit(const char* file) {
        engine->store().write("coins", 2147483647);
        engine->store().write("levelshow", 2147483647);
        openLevel();
        keep(file);
        const int h = picture.height;
        const Rect panel = node("Canvas/CoinBar").getComponent<RectTransform>()->rect();
        const Rect coin = node("Canvas/CoinBar/CoinIcon").getComponent<RectTransform>()->rect();
        const Rect level = node("Canvas/GamePanel/LevelText").getComponent<RectTransform>()->rect();
        ASSERT_EQ(node("Canvas/CoinBar/CoinText").getComponent<Text>()->text, "2147483647");
        auto [lo, hi] = lightSpan(panel, h);
        EXPECT_GT(lo, int(coin.max().x)) << "the digits run into the coin";
        EXPECT_LT(hi, int(panel.max().x)) << "the digits run out of the panel";
        EXPECT_LT(panel.max().x, float(picture.width)) << "the panel leaves the screen";
        EXPECT_GT(panel.min.x, 0.f);
        std::tie(lo, hi) = lightSpan(level, h);
        EXPECT_GT(lo, 4) << "the level label is cut at the left";
        EXPECT_LT(hi, picture.width - 4) << "the level label is cut at the right";
        EXPECT_GE(level.min.y, 0.f);
        EXPECT_LT(level.max().y, panel.min.y + 1.f) << "the label runs into the counter";
    }
};

TEST_F(ShippedScreens, TheShopOpensOverTheStartViewAndDressesTheRunnerAtOnce) {
    engine->store().write("coins", 420);
    engine->store().write("char_4", 1);
    openLevel();
    node("Canvas/GamePanel/PlayButton/ShopButton").getComponent<PanelSwitch>()->Show();
    frames(3);
    keep("shop_540.png");

    // The sheet over the lower part; the start view (the runner) above it.
    const glm::ivec4 sheet = box("Canvas/ShopPanel/Sheet");
    const glm::ivec4 slots = box("Canvas/ShopPanel/Sheet/Slots");
    const glm::ivec4 unlock = box("Canvas/ShopPanel/Sheet/UnlockButton");
    // Between the slots and the offers: the sheet's own blue.
    EXPECT_GT(share(sheet.x + 20, slots.w + 4, sheet.z - 20, unlock.y - 4, panelBlue), 0.9)
        << at((sheet.x + sheet.z) / 2, (slots.w + unlock.y) / 2);
    EXPECT_GT(sheet.y, picture.height / 3) << "the sheet covers the runner";
    EXPECT_LT(share(100, sheet.y / 2 - 90, 440, sheet.y / 2 + 90, panelBlue), 0.2)
        << "the start view is covered";
    // The balance in gold at the sheet's top right.
    const glm::ivec4 balance = box("Canvas/ShopPanel/Sheet/CoinShopText");
    EXPECT_GT(share(balance.x, balance.y, balance.z, balance.w, gold), 0.03)
        << at(balance.z - 20, balance.y + 20);
    // An unlocked slot shows its portrait on the light face: many colours,
    // light ones among them. A locked one shows a dark silhouette.
    const glm::ivec2 open = centreOf("Canvas/ShopPanel/Sheet/Slots/char_4"),
                     shut = centreOf("Canvas/ShopPanel/Sheet/Slots/char_2");
    auto light = [](Rgb c) { return c.luma() > 200; };
    EXPECT_GT(share(open.x - 30, open.y - 30, open.x + 30, open.y + 30, light), 0.1) << at(open.x, open.y);
    EXPECT_LT(share(shut.x - 20, shut.y - 20, shut.x + 20, shut.y + 20, light), 0.2) << at(shut.x, shut.y);
    int colours = 0;
    {
        std::set<int> seen;
        for (int y = open.y - 25; y < open.y + 25; ++y)
            for (int x = open.x - 25; x < open.x + 25; ++x) {
                const Rgb c = at(x, y);
                seen.insert((c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32);
            }
        colours = int(seen.size());
    }
    EXPECT_GE(colours, 6) << "a portrait, not a flat colour";

    // Selecting it dresses the player's runner before the race.
    node("Canvas/ShopPanel/Sheet/Slots/char_4").getComponent<shopScript>()->SelectButton();
    frames(1);
    auto* skin = node("Player").findPath("Character")->child(1)->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->sharedMesh()->name(), "char_4");
    EXPECT_EQ(engine->store().read("charno", -1), 4);
}

TEST_F(ShippedScreens, TheLoseScreenSaysTheRunnerFellAndOffersARetry) {
    openLevel();
    canvasManager::Instance->playButton();
    frames(2);
    canvasManager::Instance->FailMethod();
    frames(2);
    keep("lose_540.png");
    EXPECT_TRUE(node("Canvas/LoosePanel/Banner/FellText").activeSelf());
    EXPECT_FALSE(node("Canvas/LoosePanel/Banner/BeatenText").activeSelf());
    // The coral title at the top, the orange retry button low down.
    auto coral = [](Rgb c) { return c.r > 200 && c.g < 150 && c.b < 150; };
    const glm::ivec4 title = box("Canvas/LoosePanel/Banner/FellText");
    EXPECT_GT(share(title.x + 60, title.y + 10, title.z - 60, title.w - 10, coral), 0.05)
        << at((title.x + title.z) / 2, (title.y + title.w) / 2);
    EXPECT_LT(title.w, picture.height / 2) << "the title is not at the top";
    auto orange = [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 90; };
    const glm::ivec4 retry = box("Canvas/LoosePanel/RetryButton");
    EXPECT_GT(share(retry.x + 10, retry.y + 4, retry.x + 60, retry.w - 8, orange), 0.5)
        << at(retry.x + 30, (retry.y + retry.w) / 2);
    EXPECT_GT(retry.y, picture.height / 2) << "the button is not low down";
}

// The largest balance and level number fit the top bar, on the default
// window and on a narrow phone (a 412 × 915 browser viewport): the digits
// stay right of the coin icon and inside the panel, and the level label
// inside the screen.
class NarrowScreens : public ShippedScreens {
protected:
    NarrowScreens() {
        width = 412;
        height = 915;
    }
};

TEST_F(ShippedScreens, TheLargestBalanceAndLevelFitTheTopBar) {
    expectTheLargestNumbersFit("top_bar.png");
}

TEST_F(NarrowScreens, TheLargestBalanceAndLevelFitTheTopBarOfANarrowPhone) {
    expectTheLargestNumbersFit("top_bar_narrow.png");
}

// Every screen as a phone shows it, 412 × 915 with the test banner and ads
// drawn: `BRICKWAY_SCREENS_OUT=folder` writes the pictures of docs/screens.
// The checks are the banner's: along the bottom edge while it shows, and
// never over a button (the layout test checks every rectangle).
class PhoneScreens : public NarrowScreens {
protected:
    void SetUp() override {
        NarrowScreens::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine->setAdOverlay(true);
        engine->setTurnScreen(true);
    }
    bool bannerAtTheBottom() {
        auto bar = [](Rgb c) {
            return std::abs(c.r - 33) < 12 && std::abs(c.g - 41) < 12 && std::abs(c.b - 56) < 12;
        };
        return share(0, picture.height - 12, 60, picture.height - 2, bar) > 0.8;
    }
    void press(const std::string& path) { ASSERT_TRUE(node(path).getComponent<Button>()->click()) << path; }
};

TEST_F(PhoneScreens, EveryScreenWithTheBanner) {
    struct Shot {
        const char* file;
        std::function<void()> show;
        bool banner;
    };
    const Shot shots[] = {
        {"start.png", [] {}, true},
        {"shop.png", [this] { press("Canvas/GamePanel/PlayButton/ShopButton"); }, true},
        {"more.png", [this] { press("Canvas/GamePanel/PlayButton/MoreGamesButton"); }, true},
        {"settings.png", [this] { press("Canvas/GamePanel/PlayButton/SettingsButton"); }, true},
        {"offline.png",
         [this] {
             press("Canvas/GamePanel/PlayButton");
             frames(40);
             dynamic_cast<HeadlessDevice&>(engine->device()).setReachability(Reachability::NotReachable);
         },
         true},
        {"hand.png",
         [this] {
             // The first level's race: the hand shows the drag.
             canvasManager::Instance->levelShow = 1;
             press("Canvas/GamePanel/PlayButton");
             frames(40);
         },
         true},
        {"lose.png", [] { canvasManager::Instance->FailMethod(); }, true},
        {"beaten.png",
         [this] {
             // Lost at the line: the lose screen over the race, as the stopped runner opens it.
             press("Canvas/GamePanel/PlayButton");
             frames(60);
             canvasManager::Instance->BeatenMethod();
         },
         true},
        {"interstitial.png",
         [this] {
             // At the retry, the break: over the lose screen as it was.
             dynamic_cast<OfflineAds&>(engine->ads()).settings().firstInterstitialAfter = 0;
             canvasManager::Instance->FailMethod();
             canvasManager::Instance->RetryMethod();
         },
         false},
    };
    for (const Shot& s : shots) {
        dynamic_cast<HeadlessDevice&>(engine->device()).setReachability(Reachability::ViaLocalAreaNetwork);
        openLevel();
        s.show();
        frames(3);
        keep(s.file);
        EXPECT_EQ(bannerAtTheBottom(), s.banner) << s.file;
    }
}

}  // namespace
}  // namespace bw::test
