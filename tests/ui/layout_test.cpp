// The layout pass: anchors, pivot, offsets and sizes in reference pixels give
// each element a screen rectangle, and its node's world position is the
// rectangle's pivot point in screen pixels, on any screen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/services/device.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/case_name.h"
#include "support/fixture.h"
#include "ui/ui_tree.h"

namespace bw::test {
namespace {

struct LayoutCase {
    const char* what;
    Place place;
    Vec2 pivotAt;  ///< expected world position on the reference screen, pixels
    Vec2 size;     ///< expected rectangle size on the reference screen, pixels
};

class Layout : public EngineFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(engine->device()); }
};

const LayoutCase kCases[] = {
    {"centred by default", {}, {540, 960}, {100, 100}},
    {"bottom-left corner, pivot at its corner",
     {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 80}},
     {10, 20},
     {200, 80}},
    {"top-right corner, pivot at its corner",
     {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {300, 120}},
     {1060, 1890},
     {300, 120}},
    {"top edge centre, pivot at the top",
     {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {400, 100}},
     {540, 1870},
     {400, 100}},
    {"stretched over the whole parent",
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
     {540, 960},
     {1080, 1920}},
    {"stretched along the bottom, inset 50 each side",
     {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 150}},
     {540, 40},
     {980, 150}},
    {"pivot off centre moves the rectangle, not the point",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {100, -100}, {200, 400}},
     {640, 860},
     {200, 400}},
};

TEST_P(Layout, ElementLandsOnItsPivotInScreenPixelsOnAnyScreen) {
    const LayoutCase& c = GetParam();
    // The same layout on the reference screen and on one half its size: the
    // canvas scales reference pixels by 0.5 there.
    for (int w : {1080, 540}) {
        const float s = float(w) / 1080.f;
        device().setScreenSize(w, w * 16 / 9);
        Canvas& canvas = makeCanvas(world());
        Node& e = makeElement(canvas.node(), "E", c.place);
        frames(1);
        SCOPED_TRACE(std::string(c.what) + " on width " + std::to_string(w));
        EXPECT_FLOAT_EQ(canvas.scaleFactor(), s);
        const Vec3 at = e.worldPosition();
        EXPECT_NEAR(at.x, c.pivotAt.x * s, 1e-3);
        EXPECT_NEAR(at.y, c.pivotAt.y * s, 1e-3);
        EXPECT_EQ(at.z, 0.f);
        const Rect& r = e.getComponent<RectTransform>()->rect();
        EXPECT_NEAR(r.size.x, c.size.x * s, 1e-3);
        EXPECT_NEAR(r.size.y, c.size.y * s, 1e-3);
        world().destroy(canvas.node());
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Anchors, Layout, ::testing::ValuesIn(kCases), CaseName());

class LayoutTree : public EngineFixture {};

TEST_F(LayoutTree, ChildrenPlaceInTheirParentsRectangleThroughPlainGroups) {
    Canvas& canvas = makeCanvas(world());
    // A 600×400 panel whose lower-left corner sits at (100, 200).
    Node& panel = makeElement(canvas.node(), "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {600, 400}});
    // A plain node without a RectTransform passes the panel's rectangle on.
    Node& group = world().attach(world().createDetached("Group"), &panel);
    Node& badge = makeElement(group, "Badge", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
    Node& bar = makeElement(panel, "Bar", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 20}});
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(700, 600, 0));  // the panel's top-right corner
    EXPECT_EQ(bar.worldPosition(), Vec3(100, 200, 0));
    EXPECT_EQ(bar.getComponent<RectTransform>()->rect().size, Vec2(600, 20));
    EXPECT_EQ(canvas.node().worldPosition(), Vec3(540, 960, 0));
}

TEST_F(LayoutTree, HiddenElementsAreLaidOutSoTheyAreInPlaceWhenShown) {
    Canvas& canvas = makeCanvas(world());
    Node& screen = makeElement(canvas.node(), "WinScreen", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Node& coin = makeElement(screen, "CoinCounter", {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 80}});
    screen.setActive(false);
    frames(1);
    EXPECT_EQ(coin.worldPosition(), Vec3(40, 1880, 0));
}

TEST_F(LayoutTree, ElementFollowsItsFieldsAndTheScreenFrameByFrame) {
    HeadlessDevice& device = dynamic_cast<HeadlessDevice&>(engine->device());
    Canvas& canvas = makeCanvas(world());
    Node& e = makeElement(canvas.node(), "E", {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10}});
    frames(1);
    EXPECT_EQ(e.worldPosition(), Vec3(1080, 0, 0));
    e.getComponent<RectTransform>()->anchoredPosition = {-100, 50};
    device.setScreenSize(1920, 1080);  // turned to landscape: width ratio 16/9
    frames(1);
    const float s = 1920.f / 1080.f;
    EXPECT_NEAR(e.worldPosition().x, 1920 - 100 * s, 1e-3);
    EXPECT_NEAR(e.worldPosition().y, 50 * s, 1e-3);
}

struct ScaleCase {
    int w, h;
    float match;
    float scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " matching " << c.match;
}

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    const ScaleCase& c = GetParam();
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFor(c.w, c.h), c.scale, 1e-5) << c.w << "x" << c.h << " match " << c.match;
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1080, 1920, 0.f, 1.f}, ScaleCase{540, 960, 1.f, 0.5f},
                                           ScaleCase{1080, 2400, 0.f, 1.f}, ScaleCase{1080, 2400, 1.f, 1.25f},
                                           ScaleCase{1080, 2400, 0.5f, std::sqrt(1.25f)},
                                           // twice as wide, half as tall: the ratios cancel at 0.5
                                           ScaleCase{2160, 960, 0.5f, 1.f}, ScaleCase{0, 0, 0.f, 1.f}));

TEST_F(LayoutTree, SceneFileBuildsAUiAndNamesABadEnumValue) {
    const auto dir = dataDir().parent_path() / "ui" / "scenes";
    ASSERT_FALSE(engine->scenes().openFile(dir / "menu.json"));
    frames(1);
    Node* label = world().find("Title");
    ASSERT_NE(label, nullptr);
    const Text* text = label->getComponent<Text>();
    EXPECT_EQ(text->text, "Level 1");
    EXPECT_EQ(text->alignment, TextAnchor::UpperCenter);
    EXPECT_EQ(label->worldPosition(), Vec3(540, 1820, 0));
    // The slider's stored 250 is brought into 0..100, so its fill spans the whole bar.
    Node* progress = world().find("Progress");
    EXPECT_EQ(progress->getComponent<Slider>()->value(), 100.f);
    EXPECT_FLOAT_EQ(progress->findChild("Fill")->getComponent<RectTransform>()->rect().size.x,
                    progress->getComponent<RectTransform>()->rect().size.x);

    auto e = engine->scenes().openFile(dir / "bad_alignment.json");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->node, "Canvas/Title");
    EXPECT_EQ(e->field, "Text.alignment");
    EXPECT_NE(e->reason.find("\"MiddleCenter\""), std::string::npos) << e->reason;
}

TEST_F(LayoutTree, AStillLayoutLeavesNodesAloneButCatchesEveryKindOfEdit) {
    Canvas& canvas = makeCanvas(world());
    Node& panel = makeElement(canvas.node(), "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {600, 400}});
    Node& badge = makeElement(panel, "Badge", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
    layoutCanvases(world(), 1080, 1920);
    const uint32_t still = badge.transformVersion();
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.transformVersion(), still);
    EXPECT_EQ(badge.worldPosition(), Vec3(700, 600, 0));

    // A parent's field edit reaches the child below it.
    panel.getComponent<RectTransform>()->sizeDelta = {300, 100};
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(400, 300, 0));

    // Code moving the node directly is undone by the next pass.
    badge.setWorldPosition({5, 5, 5});
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(400, 300, 0));

    // So is moving a plain group above an element.
    Node& group = world().attach(world().createDetached("Group"), &panel);
    badge.setParent(&group);
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(400, 300, 0));
    group.setLocalPosition({10, 10, 0});
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(400, 300, 0));

    // Reparenting to another element places it in that element's rectangle.
    badge.setParent(&canvas.node());
    layoutCanvases(world(), 1080, 1920);
    EXPECT_EQ(badge.worldPosition(), Vec3(1080, 1920, 0));

    // A screen change and a canvas setting change both re-place it.
    layoutCanvases(world(), 540, 960);
    EXPECT_EQ(badge.worldPosition(), Vec3(540, 960, 0));
    canvas.referenceResolution = {540, 960};
    layoutCanvases(world(), 540, 960);
    EXPECT_EQ(badge.getComponent<RectTransform>()->rect().size, Vec2(50, 50));
}

// The pass skips elements whose inputs are as last placed, and game code
// writes the public fields directly: a single write to any one field of an
// element deep in a still tree must reach it and the element below it.
struct DirectWrite {
    const char* what;
    void (*write)(RectTransform&);
    Vec3 middle;  ///< the middle element's pivot afterwards, screen pixels
};

void PrintTo(const DirectWrite& c, std::ostream* os) {
    *os << c.what;
}

class LayoutSkip : public EngineFixture, public ::testing::WithParamInterface<DirectWrite> {};

TEST_P(LayoutSkip, ADirectWriteToAnyFieldReachesTheElementAndTheOneBelow) {
    Canvas& canvas = makeCanvas(world());
    Node& outer = makeElement(canvas.node(), "Outer", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 600}});
    Node& middle = makeElement(outer, "Middle", {{0, 0}, {1, 1}, {0, 0}, {50, 50}, {200, 200}});
    Node& inner = makeElement(middle, "Inner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    frames(2);
    ASSERT_EQ(middle.worldPosition(), Vec3(150, 150, 0));
    GetParam().write(*middle.getComponent<RectTransform>());
    frames(1);
    EXPECT_EQ(middle.worldPosition(), GetParam().middle);
    const Rect& r = middle.getComponent<RectTransform>()->rect();
    EXPECT_EQ(inner.worldPosition(), Vec3(r.max(), 0.f)) << "the child follows its parent's new rectangle";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LayoutSkip,
    ::testing::Values(
        DirectWrite{
            "anchoredPosition.x", [](RectTransform& rt) { rt.anchoredPosition.x = 70; }, {170, 150, 0}},
        DirectWrite{"sizeDelta (pivot at the corner: only the child moves)",
                    [](RectTransform& rt) {
                        rt.sizeDelta = {300, 100};
                    },
                    {150, 150, 0}},
        DirectWrite{"anchorMin.y", [](RectTransform& rt) { rt.anchorMin.y = 0.5f; }, {150, 450, 0}},
        DirectWrite{
            "anchorMax.x, as a fill bar's", [](RectTransform& rt) { rt.anchorMax.x = 0.5f; }, {150, 150, 0}},
        DirectWrite{"pivot",
                    [](RectTransform& rt) {
                        rt.pivot = {0.5f, 0.5f};
                    },
                    {450, 450, 0}}));

TEST_F(LayoutTree, AReplacedRectTransformIsPlacedAfresh) {
    Canvas& canvas = makeCanvas(world());
    Node& e = makeElement(canvas.node(), "E", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 30}});
    frames(1);
    e.getComponent<RectTransform>()->destroySelf();
    frames(1);
    RectTransform& again = e.addComponent<RectTransform>();
    again.anchorMin = again.anchorMax = again.pivot = Vec2(1.f);
    frames(1);
    EXPECT_EQ(e.worldPosition(), Vec3(1080, 1920, 0));
    EXPECT_EQ(again.rect().size, Vec2(100, 100));
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// A safe-area canvas lays its screens out in what the covers leave: the
// device's own insets, the ad's, and the strip of a shown reserved child.
struct CoverCase {
    const char* what;
    ScreenCover cover;
    bool noticeShown;
    Rect content;  // on the 1080 × 1920 reference screen
};

class SafeArea : public EngineFixture, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(SafeArea, ScreensTakeOnlyWhatNothingCovers) {
    const CoverCase& c = GetParam();
    Canvas& canvas = makeCanvas(world());
    canvas.safeArea = true;
    // A notice 200 high across the top, reserved; a bar along the bottom and a
    // label at the top right, both of the content.
    Node& notice =
        makeElement(canvas.node(), "Notice", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {900, 200}});
    notice.addComponent<ReservedSpace>();
    notice.setActive(c.noticeShown);
    Node& bar = makeElement(canvas.node(), "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}});
    Node& corner = makeElement(canvas.node(), "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    layoutCanvases(world(), 1080, 1920, c.cover);
    const Rect& got = canvas.contentRect();
    EXPECT_EQ(got.min, c.content.min);
    EXPECT_EQ(got.size, c.content.size);
    EXPECT_EQ(bar.getComponent<RectTransform>()->rect().min, c.content.min)
        << "the bar sits on the content's floor";
    EXPECT_EQ(Vec2(corner.worldPosition()), c.content.max()) << "the label hangs from its ceiling";
    // The notice keeps its place in the safe area whether shown or not.
    const ScreenInsets in = c.cover.device.max(c.cover.ads);
    const float safeTop = std::max(in.bottom, 1920.f - in.top);
    EXPECT_EQ(notice.getComponent<RectTransform>()->rect().max().y, safeTop - 20.f);
}

INSTANTIATE_TEST_SUITE_P(
    Covers, SafeArea,
    ::testing::Values(
        CoverCase{"nothing covers", {}, false, {{0, 0}, {1080, 1920}}},
        CoverCase{"a banner at the bottom", {{}, {0, 0, 0, 170}}, false, {{0, 170}, {1080, 1750}}},
        // The banner sits inside the bars: the larger inset of each edge counts, not their sum.
        CoverCase{"a notch, bars and a banner inside them",
                  {{30, 40, 110, 66}, {0, 0, 0, 236}},
                  false,
                  {{30, 236}, {1010, 1574}}},
        CoverCase{"the notice shown under a notch", {{0, 0, 110, 0}, {}}, true, {{0, 0}, {1080, 1590}}},
        CoverCase{"the notice hidden takes nothing", {{0, 0, 110, 0}, {}}, false, {{0, 0}, {1080, 1810}}},
        CoverCase{"covers larger than the screen leave nothing",
                  {{600, 600, 1000, 1000}, {}},
                  false,
                  {{600, 1000}, {0, 0}}}));

TEST_F(LayoutTree, ACanvasWithoutSafeAreaKeepsTheWholeScreenUnderCovers) {
    Canvas& canvas = makeCanvas(world());
    Node& e = makeElement(canvas.node(), "E", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
    layoutCanvases(world(), 1080, 1920, {{0, 0, 110, 66}, {0, 0, 0, 236}});
    EXPECT_EQ(e.worldPosition(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace bw::test
