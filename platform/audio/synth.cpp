/*
 * Turns tone descriptions into audio samples. `synthClip` fixes the clip's length at once but
 * leaves the samples to a function stored in the clip; when that runs, `render` adds each note
 * into one buffer as level times `envelope` times `wave`, and the finished mix is scaled down if
 * too loud. Noise comes from a seeded generator, so the same notes give the same samples.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

constexpr float kTwoPi = 6.2831853f;

// The state must not be 0, which these steps would map to 0 again and again.
uint32_t xorshift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Loudness factor at `time` seconds into the tone. With 0.1 s length and 0.05 s release, time
// 0.075 leaves half the release, so the factor is 0.5 squared, 0.25.
float envelope(const ToneDef& t, float time) {
    const float attack = std::max(t.attack, 1e-4f);
    const float release = std::clamp(t.release, 1e-4f, t.seconds);
    float e = std::min(1.f, time / attack);
    const float left = t.seconds - time;
    if (left < release) {
        const float r = std::max(0.f, left / release);
        e *= r * r;  // a quadratic tail sounds smoother than a straight ramp
    }
    return e;
}

// `phase` counts cycles, and its fraction `p` is the place within one. `held` and `seed` carry the
// noise from sample to sample.
float wave(Wave w, double phase, float& held, uint32_t& seed, double lastPhase) {
    const float p = float(phase - std::floor(phase));
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Triangle:
            return 1.f - 4.f * std::abs(p - 0.5f);
        case Wave::Square:
            return p < 0.5f ? 1.f : -1.f;
        case Wave::Saw:
            return 2.f * p - 1.f;
        case Wave::Noise:
            // A new value is drawn when a new cycle begins. The shift leaves 24 bits, which the
            // division and subtraction map to -1 up to just under 1.
            if (std::floor(phase) != std::floor(lastPhase))
                held = float(xorshift(seed) >> 8) / 8388608.f - 1.f;
            return held;
    }
    return 0.f;
}

void render(const ToneDef& t, float at, std::vector<float>& out, int rate) {
    const int64_t first = int64_t(std::lround(at * rate));
    const int64_t count = int64_t(t.seconds * rate);
    const float ratio = t.startHz > 0 && t.endHz > 0 ? t.endHz / t.startHz : 1.f;
    // An even sweep in pitch: the frequency grows by the same factor every sample.
    const double step = count > 0 ? std::pow(double(ratio), 1.0 / double(count)) : 1.0;
    double hz = t.startHz;
    uint32_t seed = t.seed ? t.seed : 1;
    float held = 0.f;
    // Starting `lastPhase` at -1 makes the first noise sample draw a value.
    double phase = 0.0, lastPhase = -1.0;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at_i = first + i;
        if (at_i < 0) continue;
        if (at_i >= int64_t(out.size())) break;
        const float time = float(i) / float(rate);
        out[size_t(at_i)] += t.level * envelope(t, time) * wave(t.wave, phase, held, seed, lastPhase);
        lastPhase = phase;
        phase += hz / rate;
        hz *= step;
    }
}

}  // namespace

float midiHz(int note) {
    // Twelve notes double the frequency: note 81 gives 880 Hz.
    return 440.f * std::exp2(float(note - 69) / 12.f);
}

ToneDef tone(Wave w, float startHz, float endHz, float seconds, float level, float release) {
    ToneDef t;
    t.wave = w;
    t.startHz = startHz;
    t.endHz = endHz;
    t.seconds = seconds;
    t.level = level;
    t.release = release;
    return t;
}

std::shared_ptr<AudioClip> synthClip(std::string name, const std::vector<Note>& notes, float seconds,
                                     int sampleRate) {
    const size_t frames = size_t(std::max(0.f, seconds) * float(sampleRate));
    // Rendered when first read: a headless run knows each clip's length but
    // never needs its samples.
    return std::make_shared<AudioClip>(std::move(name), sampleRate, int64_t(frames),
                                       std::function<std::vector<float>()>([notes, frames, sampleRate] {
                                           // The notes were captured by copy, so the caller's
                                           // vector may be gone by now.
                                           std::vector<float> out(frames, 0.f);
                                           for (const Note& n : notes) render(n.tone, n.at, out, sampleRate);
                                           float peak = 0.f;
                                           for (float s : out) peak = std::max(peak, std::abs(s));
                                           // A peak of 1.9 halves every sample; quieter mixes stay
                                           // as they are.
                                           if (peak > 0.95f)
                                               for (float& s : out) s *= 0.95f / peak;
                                           return out;
                                       }));
}

std::shared_ptr<AudioClip> synthTone(std::string name, const ToneDef& t, int sampleRate) {
    return synthClip(std::move(name), {{t, 0.f}}, t.seconds, sampleRate);
}

}  // namespace bw
