// The level scenes' ways out of the game and the sound settings, pressed as a
// player would: every button reaches its operation, the settings persist, and
// the offline notice follows the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "levels/game.h"
#include "levels/game_assets.h"
#include "levels/progress_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/settings_store.h"
#include "platform/services/device.h"
#include "platform/services/events.h"
#include "platform/services/share.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "services/audio_manager.h"
#include "services/sound_settings.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

// The tests click buttons by their path under the Canvas and then read the effect where it lands:
// the URLs the headless device opened, the settings store, the volume of the audio sources, the
// recorded share requests and the recorded events. A click takes effect at once, so most checks
// follow it directly; the offline notice and the share are read only after a frame has run. The
// sound test also loads the scene again in the same engine, to show that the stored settings hold
// beyond one level.
class ServicesUi : public ShippedLevel {
protected:
    Node& at(const std::string& path) {
        Node* n = world().find("Canvas")->findPath(path);
        if (!n) throw std::runtime_error("no node Canvas/" + path);
        return *n;
    }
    // Passes on what click() returns, so a caller's ASSERT_TRUE stops the test at a button that
    // did not take the press.
    bool press(const std::string& path) { return at(path).getComponent<Button>()->click(); }
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(engine->device()); }
    std::string text(const std::string& path) { return at(path).getComponent<Text>()->text; }
};

TEST_P(ServicesUi, StartScreenLinksOpenTheStoreAndMoreGames) {
    ASSERT_TRUE(press("GamePanel/PlayButton/RateButton"));
    // "More" opens our games: the three promotions and the page of them all.
    ASSERT_TRUE(press("GamePanel/PlayButton/MoreGamesButton"));
    ASSERT_TRUE(at("MorePanel").activeSelf());
    for (const char* b : {"Promo1", "Promo2", "Promo3", "AllGamesButton"})
        ASSERT_TRUE(press(std::string("MorePanel/Card/") + b)) << b;
    const std::vector<std::string>& urls = device().openedUrls();
    // One link from the rate button, three from the promotions and one from the page of all games.
    ASSERT_EQ(urls.size(), 5u);
    // With a start position of 0, rfind can match only at the very beginning, so this tests the
    // prefix.
    EXPECT_EQ(urls[0].rfind("https://play.google.com/store/apps/details?id=", 0), 0u);
    for (size_t i = 1; i < urls.size(); ++i) {
        EXPECT_FALSE(urls[i].empty()) << i;
        // Compares each of the four links from the panel with those before it, six pairs in all;
        // the store link at index 0 has its own check above.
        for (size_t j = 1; j < i; ++j) EXPECT_NE(urls[i], urls[j]) << "two buttons, one link";
    }
    ASSERT_TRUE(press("MorePanel/Card/CloseButton"));
    EXPECT_FALSE(at("MorePanel").activeSelf());
}

TEST_P(ServicesUi, SoundSettingsToggleMuteAndPersist) {
    Node& panel = at("SettingsPanel");
    EXPECT_FALSE(panel.activeSelf());
    ASSERT_TRUE(press("GamePanel/PlayButton/SettingsButton"));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(text("SettingsPanel/Card/MusicButton/Label"), "Music: On");

    AudioManager* manager = AudioManager::instance.get();
    ASSERT_NE(manager, nullptr);
    AudioSource* bg = nullptr;
    for (Sound& s : manager->sounds)
        if (s.name == "bg") bg = s.source.get();
    ASSERT_NE(bg, nullptr);
    // The music must be audible first, or the silence checked after the press would prove nothing.
    ASSERT_GT(bg->volume(), 0.f) << "the level started its music";

    ASSERT_TRUE(press("SettingsPanel/Card/MusicButton"));
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine->store().read(keys::kMusicOn, -1), 0);
    EXPECT_EQ(text("SettingsPanel/Card/MusicButton/Label"), "Music: Off");
    EXPECT_EQ(bg->volume(), 0.f) << "the playing music goes quiet at once";
    ASSERT_TRUE(press("SettingsPanel/Card/SoundButton"));
    EXPECT_EQ(engine->store().read(keys::kSoundOn, -1), 0);
    // Played after the switch, so a sound that sets its volume on starting must respect the
    // setting too.
    manager->Play("collect");
    for (Sound& s : manager->sounds)
        if (s.name == "collect") {
            EXPECT_EQ(s.source->volume(), 0.f);
        }
    EXPECT_EQ(at("CoinBurst/Arrive").getComponent<AudioSource>()->volume(), 0.f)
        << "the coin burst is an effect";

    ASSERT_TRUE(press("SettingsPanel/Card/CloseButton"));
    EXPECT_FALSE(panel.activeSelf());

    // The next level reads the stored settings.
    auto e = engine->scenes().openFile(kShippedAssets / "scenes" / (std::string(GetParam()) + ".json"), 2);
    ASSERT_FALSE(e) << e->message();
    frames(2);
    EXPECT_EQ(text("SettingsPanel/Card/SoundButton/Label"), "Sound: Off");
    // The pointer was taken before the scene was opened again: the music's source has to outlive
    // the change of scene, and stay silent through it.
    EXPECT_EQ(bg->volume(), 0.f);
    ASSERT_TRUE(press("GamePanel/PlayButton/SettingsButton"));
    ASSERT_TRUE(press("SettingsPanel/Card/MusicButton"));
    EXPECT_GT(bg->volume(), 0.f) << "music back on where it is";
}

TEST_P(ServicesUi, TheWinScreenSharesAndTheNoticeShowsOffline) {
    at("WinPanel").setActive(true);
    ASSERT_TRUE(press("WinPanel/ShareButton"));
    frames(1);
    auto& share = dynamic_cast<RecordingShare&>(engine->share());
    ASSERT_EQ(share.requests().size(), 1u);
    // The request must name a file that exists on disk by now; at(0) throws if it carries none.
    EXPECT_TRUE(std::filesystem::is_regular_file(share.requests()[0].files.at(0)));

    Node& notice = at("OfflineNotice");
    EXPECT_FALSE(notice.activeSelf());
    device().setReachability(Reachability::NotReachable);
    frames(1);
    EXPECT_TRUE(notice.activeSelf());
    // Mobile data counts as online just as well, so the notice has to go.
    device().setReachability(Reachability::ViaCarrierData);
    frames(1);
    EXPECT_FALSE(notice.activeSelf());
}

// What the settings, the notice and the shop send as events, pressed as a
// player would: each change once, the shop as a screen of its own.
TEST_P(ServicesUi, TogglesTheNoticeAndTheShopSendTheirEvents) {
    auto sink = std::make_unique<RecordingEvents>();
    // Taken before the move below: the engine then owns the recorder, and this reference is the
    // test's way to read it.
    RecordingEvents& events = *sink;
    engine->setEvents(std::move(sink));
    auto line = [&] {
        std::vector<std::string> out;
        for (const GameEvent& e : events.events) {
            std::string l = eventJson(e);
            // Cuts up to and including the comma before "event", so a line starts at that key and
            // keeps its closing brace. Were the key absent, npos + 1 would wrap to 0 and the whole
            // line would stay, failing the comparison visibly.
            out.push_back(l.substr(l.find(",\"event\"") + 1));  // without the tick
        }
        // Emptied on each call, so the next one returns only what was sent since.
        events.events.clear();
        return out;
    };
    using Lines = std::vector<std::string>;

    ASSERT_TRUE(press("GamePanel/PlayButton/SettingsButton"));
    ASSERT_TRUE(press("SettingsPanel/Card/MusicButton"));
    ASSERT_TRUE(press("SettingsPanel/Card/SoundButton"));
    ASSERT_TRUE(press("SettingsPanel/Card/MusicButton"));
    ASSERT_TRUE(press("SettingsPanel/Card/CloseButton"));
    // Three toggles give three lines: opening and closing the settings panel sends nothing.
    EXPECT_EQ(line(), (Lines{R"("event":"sound_change","channel":"music","on":false})",
                             R"("event":"sound_change","channel":"effects","on":false})",
                             R"("event":"sound_change","channel":"music","on":true})"}));

    frames(3);
    device().setReachability(Reachability::NotReachable);
    frames(3);
    device().setReachability(Reachability::ViaCarrierData);
    frames(3);
    EXPECT_EQ(line(), (Lines{R"("event":"offline_notice","shown":true})",
                             R"("event":"offline_notice","shown":false})"}))
        << "as the notice comes and goes, not every frame";

    engine->store().write(keys::kCoins, 400);
    ASSERT_TRUE(press("GamePanel/PlayButton/ShopButton"));
    ASSERT_TRUE(press("ShopPanel/Sheet/UnlockButton"));
    // A copy, because line() below empties the list and the slot number is still to be read from
    // the event itself.
    const std::vector<GameEvent> bought = events.events;
    ASSERT_TRUE(press("ShopPanel/Sheet/CloseButton"));
    const Lines shop = line();
    ASSERT_EQ(shop.size(), 4u);
    EXPECT_EQ(shop[0], R"("event":"screen_view","screen":"shop","previous":"start"})");
    // The slot is taken from the second event, the spending, and not assumed; the unlock event
    // must then name the same one.
    const int64_t slot = bought.at(1).number("slot", -1);
    EXPECT_EQ(shop[1], R"("event":"spend_virtual_currency","currency":"coins","value":150,"slot":)" +
                           std::to_string(slot) + "}");
    EXPECT_EQ(shop[2], R"("event":"unlock","slot":)" + std::to_string(slot) + R"(,"price":150})");
    // The event's number is the child's index under Slots, and that child's name is the key its
    // unlocking is stored under.
    Node* unlocked = at("ShopPanel/Sheet/Slots").child(int(slot));
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(engine->store().read(unlocked->name(), 0), 1) << "the slot the event names is the one unlocked";
    EXPECT_EQ(shop[3], R"("event":"screen_view","screen":"start","previous":"shop"})");
    // 400 coins less the price of 150.
    EXPECT_EQ(engine->store().read(keys::kCoins, -1), 250);
}

INSTANTIATE_TEST_SUITE_P(Levels, ServicesUi, ::testing::Values("level1", "level2", "level3"));

}  // namespace
}  // namespace bw::test
