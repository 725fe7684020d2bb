// How the shipped screens answer the player: a click and a bounce on every
// button press, a fanfare on the win screen and a sting on the lose screen
// with the music on again after them, and a pop with a chime when a
// character is unlocked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio.h"
#include "platform/core/settings_store.h"
#include "platform/services/haptics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"
#include "screens/screen_widgets.h"
#include "screens/shop_script.h"
#include "services/audio_manager.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

// Each test drives the running level through canvasManager, buttons or scripted pointer input,
// steps it a counted number of frames, then reads what came out: the clips NullAudio recorded, the
// scale of the feedback components, the counter's text, the haptic pulses. The records are not
// cleared between steps, so a test notes a count before it acts and compares with that afterwards.
// Animations are sampled frame by frame, since an overshoot is over before the final state can be
// read. SetUp runs again inside a loop where a case needs a fresh level.
class ScreenFeel : public ShippedLevel {
protected:
    NullAudio& audio() { return dynamic_cast<NullAudio&>(engine->audio()); }
    int plays(const std::string& clip) {
        const auto& p = audio().plays();
        return int(std::count_if(p.begin(), p.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
    }
    Node& at(const std::string& path) { return *world().find("Canvas")->findPath(path); }
    bool musicPlaying() {
        for (Sound& s : AudioManager::instance->sounds)
            if (s.name == "bg") return s.source->isPlaying();
        // With no "bg" sound at all this also answers false, which is why the jingle test first
        // asserts that the music plays.
        return false;
    }
};

TEST_P(ScreenFeel, EachResultScreenPlaysItsJingleThenTheMusicGoesOn) {
    struct Case {
        const char* what;
        // A member pointer is bound to no object, so the instance is looked up at the call, after
        // SetUp has run again for the case.
        void (canvasManager::*show)();
        const char* jingle;
    };
    for (const Case c : {Case{"win", &canvasManager::WinMethod, "fanfare"},
                         Case{"fall", &canvasManager::FailMethod, "sting"}}) {
        SetUp();
        // Without this, the later check that the music is paused would also pass on a level that
        // never started it.
        ASSERT_TRUE(musicPlaying());
        const int before = plays(c.jingle);
        (canvasManager::Instance.get()->*c.show)();
        frames(2);
        EXPECT_EQ(plays(c.jingle), before + 1) << c.what;
        EXPECT_FALSE(musicPlaying()) << c.what << ": the rules pause the music";
        frames(120);  // two seconds: every jingle is shorter
        EXPECT_TRUE(musicPlaying()) << c.what << ": the music goes on under the screen";
        // The same count is read again after the two seconds, so a jingle that restarts or loops
        // fails here.
        EXPECT_EQ(plays(c.jingle), before + 1) << c.what << ": once";
    }
}

TEST_P(ScreenFeel, APressClicksSinksAndSpringsBack) {
    Node& shop = at("GamePanel/PlayButton/ShopButton");
    auto* feel = shop.getComponent<PressFeedback>();
    const Vec2 size = shop.getComponent<RectTransform>()->sizeDelta;
    const Vec2 centre = shop.getComponent<RectTransform>()->rect().center();
    const int clicks = plays("click");
    // Twelve held samples for the twelve frames below: the finger stays down throughout, and the
    // count must still rise by one click, not twelve.
    for (int i = 0; i < 12; ++i) input->push({true, false, 0.f, centre});
    frames(12);
    EXPECT_EQ(plays("click"), clicks + 1);
    EXPECT_LT(feel->scale(), 0.96f) << "held down, it sinks";
    input->push({false, true, 0.f, centre});
    float most = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // The peak has to be caught as it passes: by the last frame the scale is back at 1 and
        // shows nothing of the bounce.
        most = std::max(most, feel->scale());
    }
    EXPECT_GT(most, 1.005f) << "it springs back past its size";
    // Compared exactly, so the animation must end on 1 itself and not merely come close to it.
    EXPECT_EQ(feel->scale(), 1.f) << "and settles";
    // The bounce may only scale the picture; changing sizeDelta would alter the button's own
    // rectangle.
    EXPECT_EQ(shop.getComponent<RectTransform>()->sizeDelta, size);
}

TEST_P(ScreenFeel, AnUnlockedCharacterPopsWithAChime) {
    at("ShopPanel").setActive(true);
    frames(1);
    Node& slot = at("ShopPanel/Sheet/Slots/char_5");
    auto* reveal = slot.getComponent<UnlockReveal>();
    ASSERT_NE(reveal, nullptr);
    const int chimes = plays("reveal");
    slot.getComponent<shopScript>()->BuyButton();
    frames(1);
    EXPECT_EQ(plays("reveal"), chimes + 1);
    // One frame after the purchase the picture is still small; it then has to grow past 1.05 and
    // come to rest at exactly 1 within 60 frames.
    EXPECT_LT(reveal->scale(), 0.9f);
    float most = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        most = std::max(most, reveal->scale());
    }
    EXPECT_GT(most, 1.05f);
    EXPECT_EQ(reveal->scale(), 1.f);
}

TEST_P(ScreenFeel, TheCounterCountsUpToTheWinInHalfASecond) {
    const Text& shown = *at("CoinBar/CoinText").getComponent<Text>();
    // The count has to start from a shown zero, or the first move and the rising order would mean
    // nothing.
    ASSERT_EQ(shown.text, "0");
    engine->store().write("coins", 300);
    canvasManager::Instance->WinMethod();
    std::vector<int> seen;
    int firstMove = -1, settled = -1;
    // Five seconds of frames leave room for a wait before the counting starts; only the span from
    // first move to balance is timed.
    for (int f = 0; f < 5 * 60; ++f) {
        frames(1);
        const int v = std::stoi(shown.text);
        // Repeats are dropped, so the size of the list is the number of different values shown in
        // turn, and a jump from 0 straight to 300 would leave just two.
        if (seen.empty() || v != seen.back()) seen.push_back(v);
        if (v > 0 && firstMove < 0) firstMove = f;
        // If the balance is never reached, settled stays -1 and the difference below turns
        // negative, which fails the range of 24 to 32 frames.
        if (v == 300 && settled < 0) settled = f;
    }
    ASSERT_GE(firstMove, 0) << "the counter never moved";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "it only counts up";
    EXPECT_GE(seen.size(), 10u) << "it counts, it does not jump";
    // Eased, the last steps round to the balance a little before the half second.
    EXPECT_NEAR(settled - firstMove, 28, 4) << "in about half a second";
    EXPECT_EQ(seen.back(), 300);
}

TEST_P(ScreenFeel, TheHandFeelsABrickTheFinishAndTheWin) {
    auto& haptics = dynamic_cast<NullHaptics&>(engine->haptics());
    struct Case {
        const char* what;
        std::function<void()> act;
        int milliseconds;  // the pulse it gives; 0: none
    };
    const Case cases[] = {
        {"a brick collected", [] { AudioManager::instance->Play("collect"); }, 12},
        {"a brick laid", [] { AudioManager::instance->Play("brick"); }, 15},
        {"a jump", [] { AudioManager::instance->Play("jump"); }, 0},
        {"the win screen", [] { canvasManager::Instance->WinMethod(); }, 150},
    };
    // The cases share one level and its pulse list, so each is judged by what it adds to the count
    // taken just before it.
    for (const Case& c : cases) {
        const size_t before = haptics.pulses().size();
        c.act();
        frames(1);
        if (c.milliseconds == 0) {
            EXPECT_EQ(haptics.pulses().size(), before) << c.what;
            continue;
        }
        // An assert and not an expect, because back() on the next line needs at least one pulse in
        // the list.
        ASSERT_EQ(haptics.pulses().size(), before + 1) << c.what;
        EXPECT_EQ(haptics.pulses().back().milliseconds, c.milliseconds) << c.what;
    }
}

TEST_P(ScreenFeel, OnTheFirstLevelAHandShowsTheDragUntilThePlayerSteers) {
    for (int level : {1, 2}) {
        SetUp();
        // Set before the play button is pressed, so the race starts with this level number; level
        // 2 is the counter-case in which no hand may show.
        canvasManager::Instance->levelShow = level;
        Node& hand = at("GamePanel/DragHint/Hand");
        frames(5);
        EXPECT_FALSE(hand.activeSelf()) << "not before the race";
        canvasManager::Instance->playButton();
        frames(2);
        EXPECT_EQ(hand.activeSelf(), level == 1) << "level " << level;
        if (level != 1) continue;
        EXPECT_TRUE(at("GamePanel/DragHint/Tip").activeSelf());
        // Starting values beyond any position on the screen, so the first sample replaces both.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 100; ++i) {
            frames(1);
            const float x = hand.getComponent<RectTransform>()->anchoredPosition.x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        EXPECT_GT(hi - lo, 300.f) << "it sweeps";
        // Holding still teaches nothing; a drag does.
        for (int i = 0; i < 10; ++i) input->push({true, false, 0.f, Vec2(300, 300)});
        frames(10);
        EXPECT_TRUE(hand.activeSelf());
        // Ten samples of 0.1 each while the finger moves from x 300 to 390; the held samples
        // before had 0 there, and that is the difference the hint must react to.
        for (int i = 0; i < 10; ++i) input->push({true, false, 0.1f, Vec2(300 + 10 * i, 300)});
        frames(10);
        EXPECT_FALSE(hand.activeSelf()) << "gone once the player has steered";
        EXPECT_FALSE(at("GamePanel/DragHint/Tip").activeSelf());
        frames(60);
        EXPECT_FALSE(hand.activeSelf()) << "for the rest of the level";
    }
}

TEST_P(ScreenFeel, TheHandGoesWhenTheRaceIsLostAtTheLine) {
    // Beaten, the in-play screen stays up under the lose screen: a hand still
    // teaching there swept behind "Try again" and its line showed through the panel.
    canvasManager::Instance->levelShow = 1;
    canvasManager::Instance->playButton();
    frames(2);
    ASSERT_TRUE(at("GamePanel/DragHint/Hand").activeSelf());
    canvasManager::Instance->BeatenMethod();
    frames(1);
    // The panel must still be up, or the hand would be out of sight with its parent and the checks
    // on its own flag would miss the case meant here.
    ASSERT_TRUE(at("GamePanel").activeInHierarchy());
    EXPECT_FALSE(at("GamePanel/DragHint/Hand").activeSelf());
    EXPECT_FALSE(at("GamePanel/DragHint/Tip").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenFeel, ::testing::Values("level1"));

}  // namespace
}  // namespace bw::test
