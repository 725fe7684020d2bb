// Game events as data: one JSON line each, read back as sent; the ad
// package's stages reach the sink as events; with no sink nothing is sent.
#include "platform/services/events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/ads.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// Texts a field may hold that JSON must escape, and numbers at int64's ends.
TEST(EventLines, EveryValueReadsBackAsSent) {
    // The rows cover an event without fields, then text, integers and a bool. The tick of 2^40
    // does not fit 32 bits: cut to that width it would read back as 0.
    const GameEvent events[] = {
        {0, "level_start", {}},
        {1, "level_end", {{"outcome", "won"}, {"step", 9}, {"coins", 450}}},
        {7, "sound_change", {{"channel", "music"}, {"on", false}}},
        {int64_t(1) << 40,
         "odd",
         {{"quote", "say \"hi\"\\ now"},
          {"lines", "one\ntwo\tthree"},
          {"accents", "caf\xc3\xa9 \xe2\x82\xac"},
          {"empty", ""},
          {"least", std::numeric_limits<int64_t>::min()},
          {"most", std::numeric_limits<int64_t>::max()}}},
    };
    for (const GameEvent& e : events) {
        const std::string line = eventJson(e);
        // A raw line break inside a value would split the event in two for a reader that goes line
        // by line.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
        const std::optional<GameEvent> back = parseEventJson(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(*back, e) << line;
    }
    EXPECT_EQ(eventJson(events[1]), R"({"tick":1,"event":"level_end","outcome":"won","step":9,"coins":450})")
        << "tick and name first, then the fields in the order sent";
}

TEST(EventLines, LinesThatAreNoEventAreNoneAndTheRestAreKept) {
    // An event line must be a complete JSON object with an integer tick within int64 and a name. A
    // field value that is a fraction, an object or an integer too large makes the whole line no
    // event: 9223372036854775808 is one past the largest int64.
    const char* notEvents[] = {
        R"({"scene":5,"outcome":"running","coins":1100,"frames":2400,"wall_ms":79.3})",  // the exit line
        "[info] progress store: progress.db (0 values)",
        "",
        R"({"tick":"3","event":"x"})",
        R"({"tick":3})",
        R"({"tick":3.5,"event":"x"})",
        R"({"tick":18446744073709551615,"event":"x"})",  // past int64: not read as -1
        R"({"tick":3,"event":"x","v":9223372036854775808})",
        R"({"tick":3,"event":"x","v":1.5})",
        R"({"tick":3,"event":"x","v":{"a":1}})",
        R"([{"tick":3,"event":"x"}])",
        R"({"tick":3,"event":"x")",
    };
    for (const char* line : notEvents) EXPECT_FALSE(parseEventJson(line)) << line;

    // Two events mixed with two lines that are none: the reader skips the strangers and goes on,
    // rather than stopping at the first.
    const std::string text = std::string(notEvents[0]) + "\n" + R"({"tick":1,"event":"a"})" + "\n" +
                             notEvents[1] + "\n" +
                             R"({"tick":2,"event":"b"})";  // the last line without its newline
    const std::vector<GameEvent> read = parseEventLines(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "a");
    EXPECT_EQ(read[1].tick, 2);
}

TEST(EventLines, AFileGetsOneLinePerEventAsItIsSent) {
    TempDir dir;
    const auto path = dir.path() / "events.jsonl";
    auto sink = JsonLinesEvents::open(path.string());
    ASSERT_TRUE(sink);
    sink->record({3, "screen_view", {{"screen", "play"}}});
    // Flushed at once: a run killed now keeps the line.
    std::ifstream partial(path);
    std::string first;
    std::getline(partial, first);
    EXPECT_EQ(first, R"({"tick":3,"event":"screen_view","screen":"play"})");
    sink->record({4, "screen_view", {{"screen", "win"}}});
    // Destroys the sink before the whole file is read back.
    sink.reset();
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(parseEventLines(all.str()).size(), 2u);
    // The parent folders do not exist, and open() reports that with a null pointer instead of
    // creating them.
    EXPECT_FALSE(JsonLinesEvents::open((dir.path() / "no" / "such" / "folder" / "e").string()));
}

// Gives the engine a recording sink and keeps a plain pointer to it. The engine owns the sink, so
// the pointer is good only while that sink is installed.
class AdEvents : public EngineFixture {
protected:
    AdEvents() {
        auto sink = std::make_unique<RecordingEvents>();
        // Taken before the move below, which leaves the local unique_ptr empty.
        events = sink.get();
        engine->setEvents(std::move(sink));
        // Three frames per ad, so the frames(5) used in the tests always outlasts one.
        ads().settings().adFrames = 3;
    }
    OfflineAds& ads() { return dynamic_cast<OfflineAds&>(engine->ads()); }
    // "name format" of every event since the last call.
    std::vector<std::string> taken() {
        std::vector<std::string> out;
        for (const GameEvent& e : events->events) out.push_back(e.name + " " + e.text("format"));
        // Emptied on each call, so every expectation sees only what happened since the one before.
        events->events.clear();
        return out;
    }
    RecordingEvents* events = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(AdEvents, EachAdIsRequestedShownAndClosedAndAWatchedVideoRewards) {
    // The request event is sent even though the package cannot show anything yet; only the
    // impression depends on an ad going up.
    ads().showInterstitial();
    EXPECT_EQ(taken(), Names{"ad_request interstitial"}) << "not initialised: asked for, never shown";
    ads().initialize();

    ads().showBanner(BannerPosition::Bottom, BannerKind::Smart);
    // The replacement sends three events in a fixed order: its own request, the close of the old
    // banner, then its impression. The second hide below finds nothing and sends none.
    ads().showBanner(BannerPosition::Top, BannerKind::Smart);
    ads().hideBanner();
    ads().hideBanner();
    EXPECT_EQ(taken(), (Names{"ad_request banner", "ad_impression banner", "ad_request banner",
                              "ad_close banner", "ad_impression banner", "ad_close banner"}))
        << "a banner in another's place closes that one; hiding none closes nothing";

    ads().showInterstitial();
    frames(5);
    EXPECT_EQ(taken(),
              (Names{"ad_request interstitial", "ad_impression interstitial", "ad_close interstitial"}));

    ads().showRewardedVideo([](bool) {});
    frames(5);
    // Changes the outcome for the next video only; the first has already closed as watched. Its
    // reward came before its close.
    ads().settings().rewardedOutcome = RewardedOutcome::ClosedEarly;
    ads().showRewardedVideo([](bool) {});
    frames(5);
    EXPECT_EQ(taken(), (Names{"ad_request rewarded", "ad_impression rewarded", "ad_reward rewarded",
                              "ad_close rewarded", "ad_request rewarded", "ad_impression rewarded",
                              "ad_close rewarded"}))
        << "only the video watched to its end rewards";
}

TEST_F(AdEvents, EventsCarryTheTickTheyHappenedOnAndStopWithTheirSink) {
    ads().initialize();
    // Brings the tick to 4 before the request, so a sink that stamped every event with 0 would be
    // caught.
    frames(4);
    ads().showInterstitial();
    frames(5);
    // Request, impression and close. The first carries tick 4; the ad then stays up through ticks
    // 5, 6 and 7 and closes on 8.
    ASSERT_EQ(events->events.size(), 3u);
    EXPECT_EQ(events->events[0].tick, 4);
    EXPECT_EQ(events->events[2].tick, 8)
        << "the ad is up for three ticks and goes at the start of the fourth";
    // The engine gives up the sink here, so the fixture's pointer must not be read after this
    // call.
    engine->setEvents(nullptr);
    ads().showInterstitial();  // no sink: sent nowhere, and nothing breaks
    frames(5);
}

}  // namespace
}  // namespace bw::test
