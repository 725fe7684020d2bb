// The audio manager (scene game_audio): entries "bg" (looping), "dup" twice
// (clips jump, then dead), "exact" (volume 0.5, pitch 1.25, no variance, its
// own group "Music") and "plain" (the default variation, clip collect).
#include <set>

#include "game/game_fixture.h"

namespace bw::test {
namespace {

// Plays and pauses named entries of the audio manager and checks the result in the recorded plays,
// voices and log lines. Each entry of the manager's list owns one source, and that source's voice
// links an entry to what was heard. Entries are addressed by their index in the scene: 0 is "bg",
// 1 and 2 are the two "dup", 3 is "exact" and 4 is "plain".
class GameAudio : public GameFixture {
protected:
    void SetUp() override {
        open("game_audio");
        frames(1);
    }
    AudioManager& manager() { return comp<AudioManager>("Audio"); }
    const Sound& entry(size_t i) { return manager().sounds.at(i); }
    // Counts only lines of warning level whose whole text matches, so the same words at another
    // level do not count.
    int warnings(const std::string& text) {
        int n = 0;
        for (const LogLine& l : log().captured()) n += l.level == LogLevel::Warning && l.text == text;
        return n;
    }
};

struct MissingCase {
    const char* name;
    bool play;  // Play, else Pause
    const char* sound;
};

// The test framework finds this by argument-dependent lookup to print a failing case by name, so
// it has to stay in the namespace of MissingCase.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already is a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class MissingSound : public GameAudio, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingSound, LogsAWarningWithTheRequestedNameAndTouchesNothing) {
    const MissingCase& c = GetParam();
    // Gives the bad request a playing voice it could disturb. The play count is taken afterwards,
    // so this play is not part of the comparison.
    manager().Play("bg");
    const size_t played = audio().plays().size();
    if (c.play)
        manager().Play(c.sound);
    else
        manager().Pause(c.sound);
    EXPECT_EQ(warnings(std::string("Sound: ") + c.sound + " not found!"), 1);
    EXPECT_EQ(audio().plays().size(), played);
    EXPECT_EQ(audio().voice(entry(0).source->voice())->state, VoiceRecord::State::Playing);
}

// The entry is named "bg", so "BG" and "Bg" show that lookup is case-sensitive. An empty name is
// reported like any other, with nothing between the two spaces of the message.
INSTANTIATE_TEST_SUITE_P(Game, MissingSound,
                         ::testing::Values(MissingCase{"PlayUnknown", true, "nope"},
                                           MissingCase{"PauseUnknown", false, "nope"},
                                           MissingCase{"PlayOtherCase", true, "BG"},
                                           MissingCase{"PauseOtherCase", false, "Bg"},
                                           MissingCase{"PlayEmpty", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAudio, EveryEntryGetsOneSourceOnTheManagersGroup) {
    const auto master = engine->assets().get<AudioMixerGroup>("Master");
    std::set<AudioSource*> sources;
    for (const Sound& s : manager().sounds) {
        ASSERT_TRUE(s.source) << s.name;
        EXPECT_EQ(s.source->clip(), s.clip);
        EXPECT_EQ(s.source->loop(), s.loop);
        EXPECT_EQ(s.source->outputAudioMixerGroup(), master) << s.name << " (whatever its own group)";
        EXPECT_EQ(&s.source->node(), &at("Audio"));
        // A set keeps each pointer once, so two entries sharing a source would make it smaller
        // than the list.
        sources.insert(s.source.get());
    }
    EXPECT_EQ(sources.size(), manager().sounds.size());
}

TEST_F(GameAudio, TheFirstOfTwoEntriesWithOneNamePlaysAndPauses) {
    manager().Play("dup");
    EXPECT_EQ(plays("jump"), 1);
    EXPECT_EQ(plays("dead"), 0);
    manager().Pause("dup");
    EXPECT_EQ(audio().voice(entry(1).source->voice())->state, VoiceRecord::State::Paused);
    EXPECT_EQ(entry(2).source->voice(), 0u) << "the second entry's source never sounded";
}

// Exact comparison works because 0.5 and 1.25 have exact float values and no random factor is
// applied.
TEST_F(GameAudio, WithoutVarianceAnEntryPlaysAtExactlyItsVolumeAndPitch) {
    manager().Play("exact");
    ASSERT_FALSE(audio().plays().empty());
    const PlayRecord& p = audio().plays().back();
    EXPECT_EQ(p.clip, "final");
    EXPECT_EQ(p.gain, 0.5f);
    EXPECT_EQ(p.pitch, 1.25f);
}

TEST_F(GameAudio, TheDefaultVariationStaysWithinFivePercentAndNeverOverlapsItself) {
    std::set<float> gains, pitches;
    for (int i = 0; i < 200; ++i) {
        manager().Play("plain");
        const PlayRecord& p = audio().plays().back();
        // The bounds are 5 percent either side of a volume of 0.75: 0.75 × 0.95 = 0.7125 and 0.75
        // × 1.05 = 0.7875. The pitch varies likewise around 1.
        EXPECT_GE(p.gain, 0.7125f - 1e-6f);
        EXPECT_LE(p.gain, 0.7875f + 1e-6f);
        EXPECT_GE(p.pitch, 0.95f - 1e-6f);
        EXPECT_LE(p.pitch, 1.05f + 1e-6f);
        EXPECT_EQ(p.voice, entry(4).source->voice()) << "a second voice for one entry";
        gains.insert(p.gain);
        pitches.insert(p.pitch);
    }
    // More than 100 distinct values in 200 plays show that each play draws anew, which the range
    // checks alone would not.
    EXPECT_GT(gains.size(), 100u);
    EXPECT_GT(pitches.size(), 100u);
}

TEST_F(GameAudio, ALaterManagerRemovesItselfAndTheFirstKeepsItsSourcesAndMusic) {
    AudioManager* first = &manager();
    manager().Play("bg");
    // Voice, component count and live voices are noted before the scene opens again, so a
    // restarted track or an extra source would show as a difference.
    const VoiceId music = entry(0).source->voice();
    const size_t components = at("Audio").components().size();
    const int voices = audio().liveVoices();

    open("game_audio");  // the same scene again brings a second manager
    frames(1);
    EXPECT_EQ(AudioManager::instance.get(), first);
    int managers = 0;
    for (const auto& root : world().roots()) managers += root->getComponent<AudioManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(&manager(), first);
    EXPECT_EQ(at("Audio").components().size(), components);
    EXPECT_EQ(entry(0).source->voice(), music);
    EXPECT_EQ(audio().voice(music)->state, VoiceRecord::State::Playing);
    EXPECT_EQ(audio().liveVoices(), voices);
}

}  // namespace
}  // namespace bw::test
