// The character shop (scene game_shop): four slots named "hat", "cap",
// "crown" and "bow", each with its face, selection marker, icon and locked
// look, and the controller's random unlock, reward and video actions.
#include <set>
#include <vector>

#include "game/game_fixture.h"
#include "platform/core/random.h"
#include "platform/ui/image.h"
#include "screens/screen_widgets.h"
#include "screens/shop_script.h"

namespace bw::test {
namespace {

// Runs the unlock, reward, video and selection actions on four slots and compares coins, labels,
// markers and stored keys afterwards. A slot's index is its place in this array, and its name
// serves both as the node's name and as the key of its unlock state, where only 1 means unlocked.
// Keys have to be stored before the scene opens, because the slots take their state from them at
// the start. Random picks are made repeatable by finding a seed that gives the wanted indices and
// reseeding the engine's generator with it.
constexpr const char* kSlots[] = {"hat", "cap", "crown", "bow"};
constexpr int kSlotCount = 4;

// A seed whose first draws of a slot index are `draws`, so a test names the
// picks it wants instead of depending on one generator's sequence.
uint64_t seedDrawing(const std::vector<int>& draws) {
    // Tries seeds in turn from 1. Three draws such as {1, 0, 3} fit about one seed in 4 x 4 x 4 =
    // 64, so a match comes early. An empty list accepts seed 1 at once.
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        Random r(seed);
        bool all = true;
        // After a mismatch the && stops further draws, which does no harm because each seed starts
        // with its own generator.
        for (int d : draws) all = all && r.range(kSlotCount) == d;
        if (all) return seed;
    }
    // ADD_FAILURE marks the test as failed and goes on, so the function can still return a value.
    // FAIL() returns without one and compiles only in a void function.
    ADD_FAILURE() << "no seed draws that sequence";
    return 1;
}

class Shop : public GameFixture {
protected:
    void openShop() {
        open("game_shop");
        frames(1);
    }
    std::string path(int i) const { return std::string("UI/Shop/Slots/") + kSlots[i]; }
    shopScript& slot(int i) { return comp<shopScript>(path(i)); }
    bool shows(int i, const char* child) { return at(path(i) + "/" + child).activeSelf(); }
    canvasManager& screens() { return comp<canvasManager>("UI"); }
    std::set<int> unlocked() {
        std::set<int> out;
        for (int i = 0; i < kSlotCount; ++i)
            if (slot(i).isUnlocked) out.insert(i);
        return out;
    }
    // Collects every visible marker instead of stopping at the first, so two markers at once, or
    // none, also show up in a comparison.
    std::set<int> markers() {
        std::set<int> out;
        for (int i = 0; i < kSlotCount; ++i)
            if (shows(i, "Selected")) out.insert(i);
        return out;
    }
};

// --- The random unlock and the reward, as one table ---

enum class Action { Unlock, Reward };

struct ShopCase {
    const char* name;
    int32_t coins;
    std::set<int> unlockedBefore;
    int32_t lockedValue;  // stored under a locked slot's key (0: nothing stored)
    Action action;
    std::vector<int> draws;  // the slot indices the random source gives, in order
    int32_t coinsAfter;
    std::set<int> unlockedAfter;
    std::optional<int32_t> charno;  // stored after (nothing stored when empty)
};

void PrintTo(const ShopCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopActions : public Shop, public ::testing::WithParamInterface<ShopCase> {};

TEST_P(ShopActions, ChargeUnlockAndSelectAsPriced) {
    const ShopCase& c = GetParam();
    put("coins", c.coins);
    for (int i = 0; i < kSlotCount; ++i) {
        if (c.unlockedBefore.count(i))
            put(kSlots[i], 1);
        else if (c.lockedValue != 0)
            put(kSlots[i], c.lockedValue);
    }
    openShop();
    // Settles the state before the action, so that a wrong set afterwards can only come from the
    // action.
    ASSERT_EQ(unlocked(), c.unlockedBefore);
    const uint64_t seed = seedDrawing(c.draws);
    // Reseeded after the scene has opened, so any draws made during its start cannot shift the
    // sequence.
    engine->context().random().reseed(seed);

    if (c.action == Action::Unlock)
        screens().UnlockRandom();
    else
        screens().RewardButton();

    EXPECT_EQ(stored("coins"), c.coinsAfter);
    EXPECT_EQ(comp<Text>("UI/Coins").text, std::to_string(c.coinsAfter));
    EXPECT_EQ(comp<Text>("UI/Shop/Coins").text, std::to_string(c.coinsAfter));
    EXPECT_EQ(unlocked(), c.unlockedAfter);
    EXPECT_EQ(stored("charno"), c.charno);
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots fall into three groups: bought by this action, still locked, and unlocked
        // beforehand. The first two are checked below.
        const bool bought = c.unlockedAfter.count(i) && !c.unlockedBefore.count(i);
        if (bought) {
            EXPECT_EQ(stored(kSlots[i]), 1) << kSlots[i];
            EXPECT_TRUE(shows(i, "Face") && shows(i, "Icon")) << kSlots[i];
            EXPECT_FALSE(shows(i, "Locked")) << kSlots[i];
        } else if (!c.unlockedAfter.count(i)) {
            // Compared with 1 rather than with an empty value, because a locked slot's key may be
            // missing or may hold another number such as 2.
            EXPECT_NE(stored(kSlots[i]), 1) << kSlots[i];
            EXPECT_TRUE(shows(i, "Locked")) << kSlots[i];
        }
    }
    // A purchase selects what it bought; otherwise the start's marker stays.
    const std::set<int> expectMarkers = c.charno ? std::set<int>{*c.charno} : std::set<int>{0};
    // These cases store no "charno" beforehand, so without a purchase slot 0 carries the marker,
    // even where it is locked.
    EXPECT_EQ(markers(), expectMarkers);
    if (c.charno) {
        EXPECT_EQ(GameManager::Instance->playerCharNo, *c.charno);
    }
    // Exactly the draws the case names were taken: the next one is the seed's next.
    Random expected(seed);
    // For {1, 0, 3} this skips three values and the fourth is compared, so a redraw too many or
    // too few in the action shows up.
    for (size_t i = 0; i < c.draws.size(); ++i) expected.range(kSlotCount);
    EXPECT_EQ(engine->context().random().range(1000), expected.range(1000)) << "draws taken";
}

// An unlock costs 150. With 400 coins, draws 1 and 0 hit unlocked slots, 3 is bought and 250
// remain. With too few coins or no locked slot, the unlock draws nothing. A reward draws first: a
// locked slot is free, so 100 stays 100, while an unlocked one leads to a paid unlock, so {1, 3}
// with 150 coins buys slot 3 and leaves 0. With every slot unlocked the reward still takes its one
// draw.
INSTANTIATE_TEST_SUITE_P(
    Game, ShopActions,
    ::testing::Values(
        ShopCase{"With149CoinsNothingHappens", 149, {}, 0, Action::Unlock, {}, 149, {}, {}},
        ShopCase{"With150AndOneLockedSlotItIsBoughtForAll",
                 150,
                 {0, 1, 3},
                 0,
                 Action::Unlock,
                 {2},
                 0,
                 {0, 1, 2, 3},
                 2},
        ShopCase{"PicksOnUnlockedSlotsAreDrawnAgain",
                 400,
                 {0, 1},
                 0,
                 Action::Unlock,
                 {1, 0, 3},
                 250,
                 {0, 1, 3},
                 3},
        ShopCase{"AKeyHolding2IsLocked", 150, {0, 1, 3}, 2, Action::Unlock, {2}, 0, {0, 1, 2, 3}, 2},
        ShopCase{"EverySlotUnlockedChargesNothingAndEnds",
                 1000,
                 {0, 1, 2, 3},
                 0,
                 Action::Unlock,
                 {},
                 1000,
                 {0, 1, 2, 3},
                 {}},
        ShopCase{"RewardOnALockedSlotIsFree", 100, {}, 0, Action::Reward, {2}, 100, {2}, 2},
        ShopCase{
            "RewardOnAnUnlockedSlotWith100CoinsDoesNothing", 100, {1}, 0, Action::Reward, {1}, 100, {1}, {}},
        ShopCase{"RewardOnAnUnlockedSlotBuysWhenTheCoinsAreThere",
                 150,
                 {1},
                 0,
                 Action::Reward,
                 {1, 3},
                 0,
                 {1, 3},
                 3},
        ShopCase{"RewardWithEverySlotUnlockedChargesNothingAndEnds",
                 1000,
                 {0, 1, 2, 3},
                 0,
                 Action::Reward,
                 {0},
                 1000,
                 {0, 1, 2, 3},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Slots ---

TEST_F(Shop, SlotsShowTheirStateAndIconAtStart) {
    put("cap", 1);
    put("crown", 2);
    put("charno", 3);  // a locked slot's number: its marker shows all the same
    openShop();
    EXPECT_EQ(unlocked(), (std::set<int>{1}));
    EXPECT_TRUE(shows(1, "Face") && shows(1, "Icon"));
    EXPECT_FALSE(shows(1, "Locked"));
    for (int i : {0, 2, 3}) {
        EXPECT_FALSE(shows(i, "Face") || shows(i, "Icon")) << kSlots[i];
        EXPECT_TRUE(shows(i, "Locked")) << kSlots[i];
    }
    EXPECT_EQ(markers(), (std::set<int>{3}));
    for (int i = 0; i < kSlotCount; ++i) {
        // Asserted first because the next lines dereference it.
        ASSERT_TRUE(slot(i).charimage) << kSlots[i];
        EXPECT_EQ(slot(i).charimage->sprite, screens().charIcons[size_t(i)]) << kSlots[i];
        // Compares addresses, so an image of another slot showing the same sprite would not pass.
        EXPECT_EQ(slot(i).charimage.get(), at(path(i) + "/Icon").getComponent<Image>());
    }
}

TEST_F(Shop, SelectingAnUnlockedSlotStoresItAndALockedOneOnlyClearsTheMarkers) {
    put("cap", 1);
    put("bow", 1);
    put("charno", 1);
    openShop();
    slot(3).SelectButton();
    EXPECT_EQ(markers(), (std::set<int>{3}));
    EXPECT_EQ(stored("charno"), 3);
    EXPECT_EQ(GameManager::Instance->playerCharNo, 3);

    slot(2).SelectButton();  // locked
    EXPECT_TRUE(markers().empty());
    EXPECT_EQ(stored("charno"), 3);
    EXPECT_EQ(GameManager::Instance->playerCharNo, 3) << "the runners are dressed in the stored one again";
    EXPECT_FALSE(slot(2).isUnlocked);
}

TEST_F(Shop, TheVideoButtonAsksForAVideoAndUnlocksNothing) {
    put("coins", 10);
    openShop();
    const int before = ads().calls().rewardedRequests;
    screens().VideoUnlock();
    // Several frames give a result that comes later the time to arrive. The balance then goes from
    // 10 to 35, a gain of 25, and no slot opens.
    for (int f = 0; f < 5; ++f) frames(1);
    EXPECT_EQ(ads().calls().rewardedRequests - before, 1);
    EXPECT_TRUE(unlocked().empty());
    EXPECT_EQ(stored("coins"), 35);
    EXPECT_EQ(comp<Text>("UI/Shop/Coins").text, "35");
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// The four fixture slots share the middle of a 1080 × 1920 screen; the last
// ("bow") is drawn on top and takes the press.
TEST_F(Shop, AButtonDarkensWhileAFingerIsOnItAndActsOnTheLift) {
    openShop();
    const Vec2 middle(540.f, 960.f);
    Image& bow = comp<Image>(path(3));
    Image& hat = comp<Image>(path(0));
    // A copy, since the image's own colour changes while the finger is down.
    const Color before = bow.color;
    PointerState down = pointer(true, false, 0.f);
    down.position = middle;
    input->push(down);
    // The pushed state is handled in the next frame, so the press and the lift each need a frame
    // of their own.
    frames(1);
    EXPECT_TRUE(comp<PressFeedback>(path(3)).pressed());
    EXPECT_FALSE(comp<PressFeedback>(path(0)).pressed()) << "only the button the press reaches";
    EXPECT_NEAR(bow.color.r, before.r * PressFeedback::kPressedShade, 1e-4f);
    EXPECT_EQ(hat.color, before);
    EXPECT_EQ(markers(), (std::set<int>{0})) << "nothing happens before the lift";

    PointerState up = pointer(false, true, 0.f);
    up.position = middle;
    input->push(up);
    frames(1);
    EXPECT_FALSE(comp<PressFeedback>(path(3)).pressed());
    EXPECT_NEAR(bow.color.r, before.r, 1e-4f);
    EXPECT_NEAR(bow.color.a, before.a, 1e-6f);
    // Slot 0 held the marker until now. Selecting a locked slot clears all markers, so the empty
    // set shows that the lift reached "bow".
    EXPECT_TRUE(markers().empty()) << "the lift selected the (locked) slot";
}

}  // namespace
}  // namespace bw::test
