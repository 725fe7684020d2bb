// The shop and its reward as a player of the shipped levels meets them: the
// character they start in is theirs, the free pick is a reward offered on
// the win screen every third level, and a level opened directly is called
// by its own number.
#include <gtest/gtest.h>

#include <string>

#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"
#include "screens/shop_script.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class ShippedShop : public ShippedLevel {
protected:
    Node& at(const std::string& path) {
        Node* n = world().find("Canvas")->findPath(path);
        if (!n) throw std::runtime_error("no node Canvas/" + path);
        return *n;
    }
    shopScript& slot(int i) {
        return *at("ShopPanel/Sheet/Slots/char_" + std::to_string(i)).getComponent<shopScript>();
    }
    void win(int levelShown) {
        canvasManager::Instance->levelShow = levelShown;
        canvasManager::Instance->WinMethod();
        frames(1);
    }
    Node& offer() { return at("WinPanel/RewardButton"); }
};

TEST_P(ShippedShop, TheStartingCharacterIsUnlockedAndCanBeWornAgain) {
    ASSERT_TRUE(at("GamePanel/PlayButton/ShopButton").getComponent<Button>()->click());
    frames(1);
    EXPECT_TRUE(slot(keys::kCharNoFallback).isUnlocked);
    EXPECT_TRUE(at("ShopPanel/Sheet/Slots/char_0/Icon").activeSelf());
    EXPECT_FALSE(at("ShopPanel/Sheet/Slots/char_0/Locked").activeSelf());
    for (int i = 1; i < 12; ++i) EXPECT_FALSE(slot(i).isUnlocked) << i;
    // Switched to another character and back again.
    slot(3).BuyButton();
    slot(0).SelectButton();
    EXPECT_EQ(engine->store().read(keys::kCharNo, -1), 0);
    EXPECT_EQ(GameManager::Instance->playerCharNo, 0);
}

TEST_P(ShippedShop, TheBuyButtonLooksPressableOnlyWhenAPressWouldBuy) {
    // A new player tapped a full-colour "Unlock 150" with no coins and nothing
    // happened: the button did not say it could not buy.
    struct Case {
        const char* what;
        int32_t coins;
        bool allOwned;
        bool ready;
    };
    for (const Case c :
         {Case{"no coins", 0, false, false}, Case{"one coin short", 149, false, false},
          Case{"the price", 150, false, true}, Case{"every character owned", 5000, true, false}}) {
        SetUp();
        engine->store().write(keys::kCoins, c.coins);
        canvasManager::Instance->CoinUpdate();
        ASSERT_TRUE(at("GamePanel/PlayButton/ShopButton").getComponent<Button>()->click());
        frames(1);
        if (c.allOwned)
            for (int i = 0; i < 12; ++i) slot(i).BuyButton();
        frames(1);
        const float alpha = at("ShopPanel/Sheet/UnlockButton").getComponent<Image>()->color.a;
        const float caption = at("ShopPanel/Sheet/UnlockButton/Label").getComponent<Text>()->color.a;
        EXPECT_EQ(alpha == 1.f, c.ready) << c.what << ": the button's opacity is " << alpha;
        EXPECT_EQ(caption == 1.f, c.ready) << c.what << ": the caption's opacity is " << caption;
        if (!c.ready) continue;
        // The last 150 spent: the next press could not buy, and the button says so at once.
        canvasManager::Instance->UnlockRandom();
        frames(1);
        EXPECT_LT(at("ShopPanel/Sheet/UnlockButton").getComponent<Image>()->color.a, 1.f) << c.what;
    }
}

TEST_P(ShippedShop, TheShopHasNoFreeButtonToPressOverAndOver) {
    EXPECT_EQ(world().find("Canvas")->findPath("ShopPanel/Sheet/RewardButton"), nullptr);
}

TEST_P(ShippedShop, TheFreePickIsOfferedOnEveryThirdWinOnceAndNotWhenNothingIsLeft) {
    struct Case {
        int level;
        bool allUnlocked;
        bool offered;
    };
    for (const Case c : {Case{1, false, false}, Case{2, false, false}, Case{3, false, true},
                         Case{6, false, true}, Case{3, true, false}}) {
        SetUp();
        if (c.allUnlocked)
            for (int i = 0; i < 12; ++i) slot(i).BuyButton();
        win(c.level);
        EXPECT_EQ(offer().activeInHierarchy(), c.offered) << "level " << c.level;
        if (!c.offered) continue;
        int unlockedBefore = 0, unlockedAfter = 0;
        for (int i = 0; i < 12; ++i) unlockedBefore += slot(i).isUnlocked;
        engine->store().write(keys::kCoins, 0);  // a pick on an unlocked slot then buys nothing
        ASSERT_TRUE(offer().getComponent<Button>()->click());
        for (int i = 0; i < 12; ++i) unlockedAfter += slot(i).isUnlocked;
        EXPECT_GE(unlockedBefore, 1) << "the starting character counts as owned before the shop opens";
        EXPECT_LE(unlockedAfter - unlockedBefore, 1);
        EXPECT_EQ(engine->store().read(keys::kCoins, -1), 0);
        EXPECT_FALSE(offer().activeSelf()) << "one pick a win";
    }
}

TEST_P(ShippedShop, TheFreePickAlwaysGivesALockedCharacterAndNeverCharges) {
    // The rules' reward pick draws among every slot and, landing on an owned
    // character, bought one for 150: "Free character!" took a player's coins.
    struct Case {
        const char* what;
        int owned;  // slots 0 .. owned-1 are unlocked before the win
        int32_t coins;
    };
    for (const Case c : {Case{"only the last character left", 11, 1000}, Case{"a new player, rich", 1, 150},
                         Case{"half the shop owned", 6, 5000}}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            // The store outlives the scene: what the last pick unlocked is locked again.
            for (int i = 1; i < 12; ++i) engine->store().write("char_" + std::to_string(i), 0);
            SetUp();
            for (int i = 1; i < c.owned; ++i) slot(i).BuyButton();
            engine->store().write(keys::kCoins, c.coins);
            engine->context().random().reseed(seed);
            win(3);
            ASSERT_TRUE(offer().activeInHierarchy()) << c.what;
            // The balance the win leaves, counted in as the coins land.
            const int32_t balance = engine->store().read(keys::kCoins, -1);
            ASSERT_TRUE(offer().getComponent<Button>()->click());
            int owned = 0;
            for (int i = 0; i < 12; ++i) owned += slot(i).isUnlocked;
            EXPECT_EQ(owned, c.owned + 1) << c.what << ", seed " << seed;
            EXPECT_EQ(engine->store().read(keys::kCoins, -1), balance) << c.what << ", seed " << seed;
            const int32_t worn = engine->store().read(keys::kCharNo, -1);
            EXPECT_GE(worn, c.owned) << c.what << ": the new character is worn";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedShop, ::testing::Values("level1", "level2"));

// A fresh progress opened straight on a level (`--scene N`) shows that
// level's number, not 1.
TEST(ShippedLevelNumber, AFreshProgressShowsTheOpenedLevelsNumber) {
    for (int scene : {2, 3, 5}) {
        EngineDef def;
        def.assetDir = kShippedAssets;
        Engine engine(def);
        ContextScope scope(engine.context());
        engine.log().capture(true);
        engine.log().setQuiet(true);
        installGame(engine);
        auto e = engine.scenes().openFile(kShippedAssets / "scenes" / "level1.json", scene);
        ASSERT_FALSE(e) << e->message();
        for (int i = 0; i < 2; ++i) engine.frame(1.f / 60.f);
        EXPECT_EQ(canvasManager::Instance->levelText->text, "Level " + std::to_string(scene - 1)) << scene;
    }
}

}  // namespace
}  // namespace bw::test
