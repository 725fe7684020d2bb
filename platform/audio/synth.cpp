#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"

namespace bw {

namespace {

constexpr float kTwoPi = 6.2831853f;

float midiHz(int note) {
    return 440.f * std::exp2(float(note - 69) / 12.f);
}

uint32_t xorshift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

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

ToneDef tone(Wave w, float startHz, float endHz, float seconds, float level, float release = 0.05f) {
    ToneDef t;
    t.wave = w;
    t.startHz = startHz;
    t.endHz = endHz;
    t.seconds = seconds;
    t.level = level;
    t.release = release;
    return t;
}

std::shared_ptr<AudioClip> collectClip() {
    return synthClip("collect",
                     {{tone(Wave::Sine, 880.f, 880.f, 0.07f, 0.5f, 0.03f), 0.f},
                      {tone(Wave::Sine, 1318.5f, 1318.5f, 0.1f, 0.5f, 0.07f), 0.05f},
                      {tone(Wave::Triangle, 1318.5f, 1318.5f, 0.1f, 0.2f, 0.07f), 0.05f}},
                     0.16f);
}

std::shared_ptr<AudioClip> brickClip() {
    ToneDef knock = tone(Wave::Noise, 2400.f, 700.f, 0.05f, 0.3f, 0.04f);
    knock.seed = 7;
    return synthClip("brick", {{tone(Wave::Triangle, 180.f, 90.f, 0.1f, 0.8f, 0.07f), 0.f}, {knock, 0.f}},
                     0.11f);
}

std::shared_ptr<AudioClip> jumpClip() {
    return synthTone("jump", tone(Wave::Triangle, 320.f, 960.f, 0.18f, 0.6f, 0.06f));
}

std::shared_ptr<AudioClip> deadClip() {
    ToneDef rumble = tone(Wave::Noise, 1500.f, 200.f, 0.45f, 0.25f, 0.3f);
    rumble.seed = 11;
    return synthClip("dead", {{tone(Wave::Saw, 520.f, 80.f, 0.55f, 0.4f, 0.25f), 0.f}, {rumble, 0.f}}, 0.56f);
}

std::shared_ptr<AudioClip> finalClip() {
    std::vector<Note> notes;
    const float chord[] = {midiHz(84), midiHz(88), midiHz(91), midiHz(96)};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        notes.push_back({tone(Wave::Sine, chord[i], chord[i], 0.28f, 0.35f, 0.22f), 0.05f * i});
    return synthClip("final", notes, 0.44f);
}

std::shared_ptr<AudioClip> coinArriveClip() {
    return synthClip("coinArrive",
                     {{tone(Wave::Square, midiHz(83), midiHz(83), 0.07f, 0.2f, 0.01f), 0.f},
                      {tone(Wave::Square, midiHz(88), midiHz(88), 0.3f, 0.2f, 0.25f), 0.07f}},
                     0.38f);
}

std::shared_ptr<AudioClip> coinReleaseClip() {
    std::vector<Note> notes;
    const float sparkle[] = {1760.f, 2217.f, 1975.f, 2637.f, 2349.f, 2960.f};
    for (int i = 0; i < 6; ++i)
        notes.push_back({tone(Wave::Sine, sparkle[i], sparkle[i], 0.08f, 0.25f, 0.06f), 0.04f * i});
    ToneDef hiss = tone(Wave::Noise, 9000.f, 5000.f, 0.3f, 0.1f, 0.2f);
    hiss.seed = 5;
    notes.push_back({hiss, 0.f});
    return synthClip("coinRelease", notes, 0.34f);
}

}  // namespace

std::shared_ptr<AudioClip> synthClip(std::string name, const std::vector<Note>& notes, float seconds,
                                     int sampleRate) {
    const size_t frames = size_t(std::max(0.f, seconds) * float(sampleRate));
    // Rendered when first read: a headless run knows each clip's length but
    // never needs its samples.
    return std::make_shared<AudioClip>(std::move(name), sampleRate, int64_t(frames),
                                       std::function<std::vector<float>()>([notes, frames, sampleRate] {
                                           std::vector<float> out(frames, 0.f);
                                           for (const Note& n : notes) render(n.tone, n.at, out, sampleRate);
                                           float peak = 0.f;
                                           for (float s : out) peak = std::max(peak, std::abs(s));
                                           if (peak > 0.95f)
                                               for (float& s : out) s *= 0.95f / peak;
                                           return out;
                                       }));
}

std::shared_ptr<AudioClip> synthTone(std::string name, const ToneDef& t, int sampleRate) {
    return synthClip(std::move(name), {{t, 0.f}}, t.seconds, sampleRate);
}

std::shared_ptr<AudioClip> synthMusicLoop(std::string name, float bpm, int sampleRate) {
    const float beat = 60.f / bpm;
    const int bass[4] = {48, 45, 41, 43};  // C3 A2 F2 G2: I vi IV V
    const int melody[4][8] = {
        {76, 79, 81, 79, 76, 74, 72, 74},  // over C
        {76, 81, 84, 81, 79, 76, 74, 76},  // over Am
        {77, 81, 84, 81, 79, 77, 76, 74},  // over F
        {74, 79, 83, 79, 74, 76, 74, 71},  // over G
    };
    std::vector<Note> notes;
    for (int bar = 0; bar < 4; ++bar) {
        for (int b = 0; b < 4; ++b) {
            const float t = (bar * 4 + b) * beat;
            const float hz = midiHz(bass[bar]);
            notes.push_back({tone(Wave::Triangle, hz, hz, beat * 0.8f, 0.32f, beat * 0.3f), t});
            if (b % 2 == 0) notes.push_back({tone(Wave::Sine, 110.f, 45.f, 0.12f, 0.45f, 0.08f), t});
            ToneDef hat = tone(Wave::Noise, 8000.f, 8000.f, 0.03f, 0.05f, 0.025f);
            hat.seed = uint32_t(3 + bar * 4 + b);
            notes.push_back({hat, t + beat * 0.5f});
        }
        for (int e = 0; e < 8; ++e) {
            const float t = (bar * 4) * beat + e * beat * 0.5f;
            const float hz = midiHz(melody[bar][e]);
            notes.push_back({tone(Wave::Sine, hz, hz, beat * 0.4f, 0.2f, beat * 0.2f), t});
            notes.push_back({tone(Wave::Triangle, hz, hz, beat * 0.4f, 0.08f, beat * 0.2f), t});
        }
    }
    return synthClip(std::move(name), notes, 16.f * beat, sampleRate);
}

const std::vector<std::string>& synthClipNames() {
    static const std::vector<std::string> names = {"bg",   "collect", "brick",       "jump",
                                                   "dead", "final",   "coinRelease", "coinArrive"};
    return names;
}

void registerSynthClips(AssetLibrary& assets) {
    // Clips never change once made, so one set serves every engine of the
    // process (tests make hundreds) instead of being rendered for each.
    static const std::vector<std::shared_ptr<AudioClip>> clips = {
        synthMusicLoop("bg"), collectClip(), brickClip(),       jumpClip(),
        deadClip(),           finalClip(),   coinReleaseClip(), coinArriveClip(),
    };
    for (const auto& clip : clips) assets.add<AudioClip>(clip->name(), clip);
}

}  // namespace bw
