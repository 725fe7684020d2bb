// Audio sources: one voice each that restarts instead of overlapping, volume
// and pitch (and the mixer group's volume) reaching the backend, and the voice
// following the source's life.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/null_audio.h"
#include "support/fixture.h"

namespace bw::test {
namespace {

// Plays clips through audio sources on the engine's silent backend and reads back what each voice
// was told to do. A test makes a source on a node of its own, calls it as a game would, then moves
// playback on by hand with the backend's update, or runs a frame where the engine has to act.
// Sources share one clip of 1000 samples at 1000 a second, so times in the tests compare directly
// with its length of 1 s.
class Sources : public EngineFixture {
protected:
    // The cast is to a reference, so it throws if the engine was built with another backend.
    Sources() : audio(dynamic_cast<NullAudio&>(engine->audio())) {
        // One second of silence at a low rate: long enough to see time pass.
        clip = std::make_shared<AudioClip>("tick", 1000, std::vector<float>(1000, 0.f));
    }
    AudioSource& source(const std::string& node = "Speaker") {
        AudioSource& s = world().createNode(node).addComponent<AudioSource>();
        s.setClip(clip);
        return s;
    }
    NullAudio& audio;
    std::shared_ptr<AudioClip> clip;
};

TEST_F(Sources, PlayingAgainRestartsTheSameVoiceInsteadOfOverlapping) {
    AudioSource& s = source();
    s.play();
    audio.update(0.5f);  // half a second in
    ASSERT_TRUE(s.isPlaying());
    EXPECT_NEAR(audio.voice(s.voice())->cursor, 0.5, 0.02);
    s.play();
    EXPECT_EQ(audio.playingVoices(), 1);
    EXPECT_EQ(audio.liveVoices(), 1);
    // Two plays counted on the only live voice show that it was restarted, not replaced.
    EXPECT_EQ(audio.voice(s.voice())->plays, 2);
    EXPECT_EQ(audio.voice(s.voice())->cursor, 0.0);  // from the beginning
    EXPECT_EQ(audio.playsOf("tick"), 2);
}

TEST_F(Sources, ClipEndsUnlessItLoopsAndPauseHoldsIt) {
    AudioSource& once = source("Once");
    AudioSource& looped = source("Looped");
    looped.setLoop(true);
    once.play();
    looped.play();
    // 7 × 0.2 s is 1.4 s, so the clip's end at 1 s is passed once.
    for (int i = 0; i < 7; ++i) audio.update(0.2f);  // past the one-second clip
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());

    looped.pause();
    const double heldAt = audio.voice(looped.voice())->cursor;
    audio.update(0.2f);
    EXPECT_FALSE(looped.isPlaying());
    EXPECT_EQ(audio.voice(looped.voice())->cursor, heldAt);
    looped.unPause();
    EXPECT_TRUE(looped.isPlaying());
    looped.pause();
    looped.play();  // play after pause starts over
    EXPECT_EQ(audio.voice(looped.voice())->cursor, 0.0);
    EXPECT_TRUE(looped.isPlaying());
}

// The first four fields are inputs and the last two are what the backend must receive. Gain is
// volume times group volume, each held to at most 1: 0.8 × 0.5 gives 0.4, and 0.5 with a group at
// 3 stays 0.5. Without a group, groupVolume is ignored.
struct GainCase {
    float volume, pitch, groupVolume;
    bool hasGroup;
    float gain, rate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GainCase.
void PrintTo(const GainCase& c, std::ostream* os) {
    *os << "volume " << c.volume << ", pitch " << c.pitch;
    if (c.hasGroup) *os << ", group volume " << c.groupVolume;
}

class SourceLevels : public Sources, public ::testing::WithParamInterface<GainCase> {};

TEST_P(SourceLevels, VolumePitchAndGroupReachTheBackendAtEachPlay) {
    const GainCase& c = GetParam();
    AudioSource& s = source();
    if (c.hasGroup) s.setOutputAudioMixerGroup(std::make_shared<AudioMixerGroup>("Fx", c.groupVolume));
    s.setVolume(c.volume);
    s.setPitch(c.pitch);
    s.play();
    ASSERT_EQ(audio.plays().size(), 1u);
    EXPECT_FLOAT_EQ(audio.plays()[0].gain, c.gain);
    EXPECT_FLOAT_EQ(audio.plays()[0].pitch, c.rate);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceLevels,
                         ::testing::Values(GainCase{0.75f, 1.f, 1.f, false, 0.75f, 1.f},
                                           GainCase{0.7125f, 0.95f, 1.f, true, 0.7125f, 0.95f},
                                           GainCase{0.8f, 1.05f, 0.5f, true, 0.4f, 1.05f},
                                           GainCase{1.5f, 2.f, 1.f, false, 1.f, 2.f},    // volume is 0..1
                                           GainCase{-1.f, 0.f, 1.f, false, 0.f, 0.01f},  // no zero rate
                                           GainCase{0.5f, 1.f, 3.f, true, 0.5f, 1.f}));

// Being a TEST_F, this runs once without a parameter and must not call GetParam.
TEST_F(SourceLevels, ChangesWhilePlayingApplyAtOnceAndGroupVolumeWithinAFrame) {
    AudioSource& s = source();
    auto group = std::make_shared<AudioMixerGroup>("Music");
    s.setOutputAudioMixerGroup(group);
    s.play();
    s.setVolume(0.5f);
    s.setPitch(1.2f);
    EXPECT_FLOAT_EQ(audio.voice(s.voice())->gain, 0.5f);
    EXPECT_FLOAT_EQ(audio.voice(s.voice())->pitch, 1.2f);
    group->volume = 0.25f;
    // The group's volume is a plain field that notifies nobody, so the voice picks it up in the
    // next frame: 0.5 × 0.25 = 0.125.
    frames(1);
    EXPECT_FLOAT_EQ(audio.voice(s.voice())->gain, 0.125f);
    EXPECT_EQ(audio.voice(s.voice())->plays, 1);
}

TEST_F(Sources, VoiceFollowsTheSourcesLife) {
    AudioSource& s = source();
    s.play();
    s.node().setActive(false);  // a hidden source falls silent
    EXPECT_FALSE(s.isPlaying());
    s.play();  // and cannot be played
    EXPECT_EQ(audio.plays().size(), 1u);
    s.node().setActive(true);
    // The id is copied first, because the source cannot be asked for it once its node is
    // destroyed.
    const VoiceId v = s.voice();
    world().destroy(s.node());
    frames(1);
    EXPECT_FALSE(audio.voice(v)->alive);
    EXPECT_EQ(audio.liveVoices(), 0);
}

TEST_F(Sources, PlayOnAwakeStartsWhenTheSourceBecomesActiveAndNoClipPlaysNothing) {
    Node& n = world().createNode("Hidden");
    // The node is hidden before the source is added, so the clip and playOnAwake are in place when
    // it first becomes active.
    n.setActive(false);
    AudioSource& s = n.addComponent<AudioSource>();
    s.setClip(clip);
    s.playOnAwake = true;
    EXPECT_TRUE(audio.plays().empty());
    n.setActive(true);
    EXPECT_TRUE(s.isPlaying());

    AudioSource& silent = world().createNode("Silent").addComponent<AudioSource>();
    silent.play();
    EXPECT_FALSE(silent.isPlaying());
    EXPECT_EQ(audio.plays().size(), 1u);
}

TEST_F(Sources, SuspendedBackendHoldsPlaybackTime) {
    AudioSource& s = source();
    s.play();
    audio.setSuspended(true);
    // Five seconds would outlast the clip, so only the suspension keeps it playing. Unlike
    // pause(), it leaves isPlaying() true.
    audio.update(5.f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio.voice(s.voice())->cursor, 0.0);
}

}  // namespace
}  // namespace bw::test
