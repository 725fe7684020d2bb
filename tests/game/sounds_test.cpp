// Generated sounds: every named clip exists, is audible, stays in range and
// starts and ends in silence (so effects do not click and the music loops
// without a seam); sweeps go the way their sound needs.
#include "services/sounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/synth.h"
#include "platform/core/assets.h"

namespace bw::test {
namespace {

std::shared_ptr<AudioClip> registered(const std::string& name) {
    AssetLibrary assets;
    registerGameSounds(assets);
    return assets.get<AudioClip>(name);
}

double rms(const AudioClip& c, int64_t from, int64_t to) {
    double sum = 0;
    for (int64_t i = from; i < to; ++i) sum += double(c.sample(i)) * c.sample(i);
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

/// Sign changes per second over [from, to): a rough pitch measure.
double crossingsPerSecond(const AudioClip& c, int64_t from, int64_t to) {
    int n = 0;
    for (int64_t i = from + 1; i < to; ++i) n += (c.sample(i - 1) < 0) != (c.sample(i) < 0);
    return n * double(c.sampleRate()) / double(to - from);
}

class SynthClip : public ::testing::TestWithParam<std::string> {};

TEST_P(SynthClip, IsAudibleBoundedAndSilentAtBothEnds) {
    auto clip = registered(GetParam());
    ASSERT_TRUE(clip) << GetParam();
    EXPECT_EQ(clip->name(), GetParam());
    ASSERT_GT(clip->frames(), 0);
    float peak = 0;
    for (int64_t i = 0; i < clip->frames(); ++i) peak = std::max(peak, std::abs(clip->sample(i)));
    EXPECT_LE(peak, 0.95f + 1e-6f);
    EXPECT_GT(rms(*clip, 0, clip->frames()), 0.02);
    EXPECT_LT(std::abs(clip->sample(0)), 0.02f);
    EXPECT_LT(std::abs(clip->sample(clip->frames() - 1)), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Names, SynthClip, ::testing::ValuesIn(gameSoundNames()));

TEST(Synth, MusicIsAWholeNumberOfBeatsAndEffectsAreShort) {
    auto bg = registered("bg");
    EXPECT_NEAR(bg->length(), 8.0, 1e-3);  // four bars at 120 beats a minute
    for (const std::string& name : gameSoundNames()) {
        // The result screens' jingles are short tunes before the music goes on again.
        const bool jingle = name == "fanfare" || name == "sting";
        if (name != "bg") {
            EXPECT_LT(registered(name)->length(), jingle ? 2.0 : 0.7) << name;
        }
    }
}

TEST(Synth, JumpRisesAndFallOutSinks) {
    for (auto [name, rises] : {std::pair{"jump", true}, std::pair{"dead", false}}) {
        auto c = registered(name);
        const int64_t n = c->frames();
        const double early = crossingsPerSecond(*c, 0, n / 3);
        const double late = crossingsPerSecond(*c, 2 * n / 3, n);
        EXPECT_EQ(late > early, rises) << name << ": " << early << " then " << late;
    }
}

TEST(Synth, SameClipOnEveryRun) {
    ToneDef noise;
    noise.wave = Wave::Noise;
    noise.startHz = noise.endHz = 4000;
    auto a = synthTone("n", noise);
    auto b = synthTone("n", noise);
    EXPECT_EQ(a->floatSamples(), b->floatSamples());
    noise.seed = 2;
    EXPECT_NE(synthTone("n", noise)->floatSamples(), a->floatSamples());
}

TEST(Synth, ToneSweepsEvenlyInPitch) {
    ToneDef t;
    t.startHz = 200;
    t.endHz = 800;
    t.seconds = 1;
    t.release = 0.01f;
    auto c = synthTone("sweep", t);
    const int64_t r = c->sampleRate();
    // Two octaves in one second: 400 Hz at the middle, two crossings per period.
    EXPECT_NEAR(crossingsPerSecond(*c, r / 2 - r / 20, r / 2 + r / 20), 800, 40);
}

}  // namespace
}  // namespace bw::test
