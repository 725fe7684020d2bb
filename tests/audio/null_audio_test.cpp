// What the headless audio backend keeps over a long run: bounded, with the
// counts the tests read still exact.
#include "platform/audio/null_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bw {
namespace {

TEST(NullAudio, AlongRunKeepsRecentPlaysAndExactCountsOnly) {
    NullAudio audio;
    auto tick = std::make_shared<AudioClip>("tick", 1000, std::vector<float>(10, 0.f));
    auto tock = std::make_shared<AudioClip>("tock", 1000, std::vector<float>(10, 0.f));
    const VoiceId music = audio.createVoice();  // lives through the whole run, as the music does
    audio.setClip(music, tock);
    audio.play(music);

    // Ten thousand short-lived voices, as a headless run through hundreds of levels makes.
    constexpr int kVoices = 10000;
    VoiceId first = 0, last = 0;
    for (int i = 0; i < kVoices; ++i) {
        const VoiceId v = audio.createVoice();
        if (i == 0) first = v;
        last = v;
        audio.setClip(v, tick);
        audio.setGain(v, float(i % 100) / 100.f);
        audio.play(v);
        audio.destroyVoice(v);
    }

    EXPECT_EQ(audio.totalPlays(), kVoices + 1);
    EXPECT_EQ(audio.playsOf("tick"), kVoices);
    EXPECT_EQ(audio.playsOf("tock"), 1);
    EXPECT_EQ(audio.plays().size(), NullAudio::kRecentPlays);
    EXPECT_EQ(audio.plays().back().voice, last);
    EXPECT_FLOAT_EQ(audio.plays().back().gain, float((kVoices - 1) % 100) / 100.f);

    EXPECT_EQ(audio.voice(first), nullptr) << "an old dead voice is forgotten";
    ASSERT_NE(audio.voice(last), nullptr) << "a recently destroyed voice still has its record";
    EXPECT_FALSE(audio.voice(last)->alive);
    ASSERT_NE(audio.voice(music), nullptr) << "a live voice is never forgotten";
    EXPECT_TRUE(audio.voice(music)->alive);
    EXPECT_EQ(audio.liveVoices(), 1);
}

}  // namespace
}  // namespace bw
