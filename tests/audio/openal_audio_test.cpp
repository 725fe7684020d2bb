// The OpenAL backend heard through OpenAL Soft's wave-file output: a known
// sequence is played as the device renders it, and the file must hold sound
// where the sequence sounds (at the gain and pitch asked for) and silence
// elsewhere. Each test runs in a process of its own: the library reads its
// configuration once a process, from the environment these tests set.
#include "platform/audio/openal_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "support/own_process.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

constexpr int kRate = 44100;

std::shared_ptr<AudioClip> sine(std::string name, float hz, float seconds, float level) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = level * std::sin(6.2831853f * hz * float(i) / kRate);
    return std::make_shared<AudioClip>(std::move(name), kRate, std::move(s));
}

// The samples of a RIFF wave file as floats (first channel), whatever sizes its header holds: the
// writer fills them in only when it closes.
std::vector<float> readWave(const std::filesystem::path& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return out;
    int channels = 1, bits = 16, format = 1;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const char* id = bytes.data() + at;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t f = 0, c = 0, b = 0;
            uint32_t r = 0;
            std::memcpy(&f, bytes.data() + at + 8, 2);
            std::memcpy(&c, bytes.data() + at + 10, 2);
            std::memcpy(&r, bytes.data() + at + 12, 4);
            std::memcpy(&b, bytes.data() + at + 22, 2);
            format = f, channels = c, rate = int(r), bits = b;
        } else if (std::memcmp(id, "data", 4) == 0) {
            const size_t frame = size_t(channels) * size_t(bits / 8);
            for (size_t p = at + 8; p + frame <= bytes.size(); p += frame) {
                if (bits == 16) {
                    int16_t v = 0;
                    std::memcpy(&v, bytes.data() + p, 2);
                    out.push_back(float(v) / 32768.f);
                } else if (bits == 32 && format == 3) {
                    float v = 0;
                    std::memcpy(&v, bytes.data() + p, 4);
                    out.push_back(v);
                }
            }
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// A stretch of the file that sounds: from its first to its last loud 10 ms window.
struct Region {
    double start = 0, end = 0;  // seconds
    float peak = 0;
    double hz = 0;  // from the zero crossings
};

std::vector<Region> soundingRegions(const std::vector<float>& s, int rate) {
    const size_t window = size_t(rate / 100);
    std::vector<Region> regions;
    bool in = false;
    size_t quiet = 0;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        float peak = 0;
        for (size_t i = w; i < w + window; ++i) peak = std::max(peak, std::abs(s[i]));
        const bool loud = peak > 0.01f;
        if (loud && !in) {
            regions.push_back({double(w) / rate, 0, 0, 0});
            in = true;
        }
        if (in) {
            if (loud) {
                quiet = 0;
                regions.back().end = double(w + window) / rate;
                regions.back().peak = std::max(regions.back().peak, peak);
            } else if (++quiet >= 5) {
                in = false;  // 50 ms of silence ends a region
            }
        }
    }
    for (Region& r : regions) {
        // With a little hysteresis, so the faint edges of a tone count no extra crossings.
        // The rate is measured between the first and the last crossing, not over the windows.
        int crossings = 0, sign = 0;
        size_t first = 0, last = 0;
        const size_t a = size_t(r.start * rate), b = std::min(s.size(), size_t(r.end * rate));
        for (size_t i = a; i < b; ++i) {
            const int now = s[i] > 0.005f ? 1 : s[i] < -0.005f ? -1 : 0;
            if (now && sign && now != sign) {
                if (crossings++ == 0) first = i;
                last = i;
            }
            if (now) sign = now;
        }
        if (last > first) r.hz = (crossings - 1) / 2.0 / (double(last - first) / rate);
    }
    return regions;
}

// Waits until `done` holds, or ten seconds have passed; whether it held.
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Seconds of sound (mono, 16-bit) in `wav` so far. The writer keeps up to 4 KiB
// (46 ms) in its own buffer, so the file holds a little less than was rendered.
double written(const std::filesystem::path& wav) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(wav, ec);
    return ec ? 0 : double(bytes) / (2.0 * kRate);
}

// Waits until the device has rendered `seconds` more sound: each step of the
// sequence lands that far into the file from the one before, however loaded
// the machine, and the wait is no longer than the rendering takes.
void renderFor(const std::filesystem::path& wav, double seconds) {
    const double until = written(wav) + seconds;
    EXPECT_TRUE(waitFor([&] { return written(wav) >= until; })) << "the device stopped writing";
}

// Silence between two stretches: well over the 50 ms that part them, with the
// writer's buffer allowed for.
constexpr double kGap = 0.15;

void playTheSequenceIntoAWaveFile() {
    test::TempDir dir("brickway-openal");
    const auto wav = dir.path() / "out.wav";
    const auto conf = dir.path() / "alsoft.conf";
    {
        std::ofstream c(conf);
        c << "[general]\nchannels = mono\nsample-type = int16\ndither = false\nfrequency = " << kRate << "\n"
          << "[wave]\nfile = " << wav.string() << "\n";
    }
    // Read when the library first opens a device, which happens below in this process.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    std::string error;
    auto audio = OpenAlAudio::open(error);
    ASSERT_NE(audio, nullptr) << error;
    const auto tone = sine("tone", 440.f, 0.25f, 0.5f);
    audio->preload(tone);
    EXPECT_EQ(audio->buffers(), 1);

    const VoiceId a = audio->createVoice();
    const VoiceId b = audio->createVoice();
    const VoiceId c = audio->createVoice();
    ASSERT_TRUE(a && b && c);
    for (VoiceId v : {a, b, c}) audio->setClip(v, tone);
    EXPECT_EQ(audio->buffers(), 1) << "the voices play the preloaded buffer";
    audio->setPitch(b, 2.f);  // an octave up, over in half the time
    audio->setGain(b, 0.5f);
    audio->setLoop(c, true);

    renderFor(wav, kGap);
    audio->play(a);  // 1: 0.25 s at 440 Hz
    EXPECT_TRUE(audio->isPlaying(a));
    EXPECT_TRUE(waitFor([&] { return !audio->isPlaying(a); })) << "a clip that does not loop ends";
    renderFor(wav, kGap);
    audio->play(b);  // 2: 0.125 s at 880 Hz, half as loud
    EXPECT_TRUE(waitFor([&] { return !audio->isPlaying(b); }));
    renderFor(wav, kGap);
    audio->play(c);  // 3: the loop sounds until the game is held...
    renderFor(wav, 0.4);
    audio->setSuspended(true);  // ...is silent while it is (an ad, the background)...
    EXPECT_TRUE(audio->isPlaying(c)) << "a held voice still counts as playing";
    renderFor(wav, 0.5);
    audio->setSuspended(false);  // 4: ...and goes on afterwards
    renderFor(wav, 0.4);
    audio->stop(c);
    EXPECT_FALSE(audio->isPlaying(c));
    renderFor(wav, 0.35);
    for (VoiceId v : {a, b, c}) audio->destroyVoice(v);
    audio.reset();  // closes the file

    int rate = 0;
    const std::vector<float> samples = readWave(wav, rate);
    ASSERT_GT(rate, 0);
    ASSERT_GT(samples.size(), size_t(rate)) << "the device wrote the run";
    const std::vector<Region> r = soundingRegions(samples, rate);
    ASSERT_EQ(r.size(), 4u) << "four stretches of sound with silence between and around them";

    EXPECT_NEAR(r[0].end - r[0].start, 0.25, 0.03);
    EXPECT_NEAR(r[0].hz, 440, 25);
    EXPECT_NEAR(r[1].end - r[1].start, 0.125, 0.03);
    EXPECT_NEAR(r[1].hz, 880, 50) << "pitch 2 is an octave up";
    EXPECT_NEAR(r[1].peak / r[0].peak, 0.5, 0.08) << "gain 0.5 halves the level";
    EXPECT_GT(r[2].end - r[2].start, 0.3) << "the loop goes on past its clip's length";
    EXPECT_GT(r[3].start - r[2].end, 0.4) << "silent while held";
    EXPECT_GT(r[3].end - r[3].start, 0.3);
    EXPECT_GT(double(samples.size()) / rate - r[3].end, 0.3) << "stop silences the loop";
}

TEST(OpenAlAudio, TheWaveOutputHoldsTheSequencePlayedAndSilenceElsewhere) {
    test::inOwnProcess(playTheSequenceIntoAWaveFile);
}

TEST(OpenAlAudio, NoDeviceGivesTheReasonInsteadOfABackend) {
    test::inOwnProcess([] {
        // A driver list naming no driver that exists opens nothing.
        setenv("ALSOFT_DRIVERS", "none-such", 1);
        std::string error;
        EXPECT_EQ(OpenAlAudio::open(error), nullptr);
        EXPECT_FALSE(error.empty());
    });
}

}  // namespace
}  // namespace bw
