#include "services/sounds.h"

#include "platform/audio/synth.h"
#include "platform/core/assets.h"

namespace bw {

namespace {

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
    notes.reserve(4);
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
    notes.reserve(7);
    for (int i = 0; i < 6; ++i)
        notes.push_back({tone(Wave::Sine, sparkle[i], sparkle[i], 0.08f, 0.25f, 0.06f), 0.04f * i});
    ToneDef hiss = tone(Wave::Noise, 9000.f, 5000.f, 0.3f, 0.1f, 0.2f);
    hiss.seed = 5;
    notes.push_back({hiss, 0.f});
    return synthClip("coinRelease", notes, 0.34f);
}

std::shared_ptr<AudioClip> clickClip() {
    return synthClip("click",
                     {{tone(Wave::Triangle, 1400.f, 900.f, 0.035f, 0.35f, 0.025f), 0.f},
                      {tone(Wave::Sine, 2600.f, 2600.f, 0.02f, 0.12f, 0.015f), 0.f}},
                     0.04f);
}

// The win: a rising major arpeggio and a held chord over a bass, about 1.6 s.
std::shared_ptr<AudioClip> fanfareClip() {
    std::vector<Note> notes;
    const int run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        const float hz = midiHz(run[i]);
        notes.push_back({tone(Wave::Square, hz, hz, 0.14f, 0.16f, 0.06f), 0.11f * i});
        notes.push_back({tone(Wave::Triangle, hz, hz, 0.14f, 0.3f, 0.06f), 0.11f * i});
    }
    for (int n : {72, 76, 79, 84, 88}) {
        const float hz = midiHz(n);
        notes.push_back({tone(Wave::Triangle, hz, hz, 1.1f, 0.22f, 0.6f), 0.48f});
        notes.push_back({tone(Wave::Sine, hz * 1.003f, hz * 1.003f, 1.1f, 0.1f, 0.6f), 0.48f});
    }
    notes.push_back({tone(Wave::Triangle, midiHz(48), midiHz(48), 1.1f, 0.4f, 0.6f), 0.48f});
    ToneDef crash = tone(Wave::Noise, 9000.f, 4000.f, 0.6f, 0.12f, 0.5f);
    crash.seed = 13;
    notes.push_back({crash, 0.48f});
    return synthClip("fanfare", notes, 1.62f);
}

// The lose: two falling notes and a low one, soft, about 0.9 s.
std::shared_ptr<AudioClip> stingClip() {
    std::vector<Note> notes;
    const int fall[] = {67, 63, 55};  // G4 Eb4 G3
    for (int i = 0; i < 3; ++i) {
        const float hz = midiHz(fall[i]);
        const float len = i == 2 ? 0.5f : 0.18f;
        notes.push_back(
            {tone(Wave::Triangle, hz, hz * (i == 2 ? 0.97f : 1.f), len, 0.4f, len * 0.6f), 0.2f * i});
        notes.push_back({tone(Wave::Sine, hz / 2, hz / 2, len, 0.2f, len * 0.6f), 0.2f * i});
    }
    return synthClip("sting", notes, 0.92f);
}

// A character unlocked: a quick sparkle up to a bright chord.
std::shared_ptr<AudioClip> revealClip() {
    std::vector<Note> notes;
    const int up[] = {79, 83, 86, 91};  // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) {
        const float hz = midiHz(up[i]);
        notes.push_back({tone(Wave::Sine, hz, hz, 0.5f - 0.06f * i, 0.25f, 0.3f), 0.06f * i});
    }
    ToneDef shimmer = tone(Wave::Noise, 10000.f, 7000.f, 0.4f, 0.06f, 0.3f);
    shimmer.seed = 17;
    notes.push_back({shimmer, 0.f});
    return synthClip("reveal", notes, 0.62f);
}

// A four-bar phrase (bass, melody, kick and hat) that loops without a seam:
// every voice has faded out before the phrase ends.
std::shared_ptr<AudioClip> musicLoop(std::string name, float bpm) {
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
            // A second voice a few cents sharp: the slow beating between the two widens the lead.
            const float wide = hz * 1.004f;
            notes.push_back({tone(Wave::Sine, wide, wide, beat * 0.4f, 0.07f, beat * 0.2f), t});
        }
        // A soft pad holds the bar's chord under the tune, rising in slowly and
        // gone before the bar ends, so the loop has no seam.
        const int chord[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
        for (int n : chord[bar]) {
            ToneDef pad = tone(Wave::Triangle, midiHz(n), midiHz(n), beat * 3.9f, 0.06f, beat * 1.2f);
            pad.attack = beat * 0.6f;
            notes.push_back({pad, bar * 4 * beat});
        }
    }
    return synthClip(std::move(name), notes, 16.f * beat);
}

}  // namespace

const std::vector<std::string>& gameSoundNames() {
    static const std::vector<std::string> names = {"bg",    "collect", "brick",       "jump",
                                                   "dead",  "final",   "coinRelease", "coinArrive",
                                                   "click", "fanfare", "sting",       "reveal"};
    return names;
}

void registerGameSounds(AssetLibrary& assets) {
    // Clips never change once made, so one set serves every engine of the
    // process (tests make hundreds) instead of being rendered for each.
    static const std::vector<std::shared_ptr<AudioClip>> clips = {
        musicLoop("bg", 120.f), collectClip(),    brickClip(), jumpClip(),    deadClip(),  finalClip(),
        coinReleaseClip(),      coinArriveClip(), clickClip(), fanfareClip(), stingClip(), revealClip(),
    };
    for (const auto& clip : clips) assets.add<AudioClip>(clip->name(), clip);
}

}  // namespace bw
