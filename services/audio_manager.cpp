/*
 * Turns a list of named entries into audio sources on one node, then starts or pauses them by
 * name. awake() makes one source per entry, and the other methods skip an entry whose source is
 * not set. Play() reads the music and effects flags on each call, while applyMute() pushes a
 * changed flag onto the existing sources.
 */
#include "services/audio_manager.h"

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/services/haptics.h"

namespace bw {

SingleInstance<AudioManager> AudioManager::instance;

void Sound::describe(StructBuilder<Sound>& b) {
    b.field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("volumeVariance", &Sound::volumeVariance)
        .field("pitch", &Sound::pitch)
        .field("pitchVariance", &Sound::pitchVariance)
        .field("loop", &Sound::loop)
        .field("mixerGroup", &Sound::mixerGroup);
}

void AudioManager::describe(TypeBuilder<AudioManager>& b) {
    b.name("AudioManager")
        .field("mixerGroup", &AudioManager::mixerGroup)
        .field("sounds", &AudioManager::sounds);
}

void AudioManager::awake() {
    // The return keeps a second manager from taking over `instance` and building sources of its
    // own.
    if (instance) {
        world().destroy(node());
        return;
    }
    instance = this;
    world().keepAcrossLoads(node());
    for (Sound& s : sounds) {
        AudioSource& src = node().addComponent<AudioSource>();
        s.source = &src;
        src.setClip(s.clip);
        src.setLoop(s.loop);
        src.setOutputAudioMixerGroup(mixerGroup);
    }
}

// The first entry with the name wins. The result points into `sounds`, so it must not be kept
// across a change to that list.
Sound* AudioManager::lookup(std::string_view sound) {
    for (Sound& s : sounds)
        if (s.name == sound) return &s;
    engine().log().warn("Sound: " + std::string(sound) + " not found!");
    return nullptr;
}

namespace {

// The runner's actions that the hand feels too, with their sound: a light
// tick for a brick collected or laid and a finish step, a soft buzz for a fall.
struct Tap {
    std::string_view sound;
    int milliseconds;
    float strength;
};
constexpr Tap kTaps[] = {{"collect", 12, 0.3f}, {"brick", 15, 0.4f}, {"final", 20, 0.5f}, {"dead", 60, 0.5f}};

void feel(Haptics& haptics, std::string_view sound) {
    for (const Tap& t : kTaps)
        if (t.sound == sound) haptics.pulse(t.milliseconds, t.strength);
}

}  // namespace

void AudioManager::Play(std::string_view sound) {
    Sound* s = lookup(sound);
    if (!s || !s->source) return;
    // The pulse comes before the mute flags are read, so a muted effect is still felt.
    feel(engine().haptics(), sound);
    Random& rng = engine().random();
    const float on = (s->loop ? musicOn : effectsOn) ? 1.f : 0.f;
    // With volume 0.75 and variance 0.1 the factor lies between 0.95 and 1.05, giving about 0.71
    // to 0.79.
    s->source->setVolume(on * s->volume *
                         (1.f + rng.range(-s->volumeVariance / 2.f, s->volumeVariance / 2.f)));
    s->source->setPitch(s->pitch * (1.f + rng.range(-s->pitchVariance / 2.f, s->pitchVariance / 2.f)));
    s->source->play();
}

void AudioManager::applyMute() {
    for (Sound& s : sounds) {
        if (!s.source) continue;
        // Only a loop at exactly zero is raised again, to its base volume, so one already sounding
        // keeps the varied level Play() gave it.
        const bool on = s.loop ? musicOn : effectsOn;
        // Effects are short; only what sounds for a while needs its level back at once.
        if (!on)
            s.source->setVolume(0.f);
        else if (s.loop && s.source->volume() == 0.f)
            s.source->setVolume(s.volume);
    }
}

void AudioManager::Pause(std::string_view sound) {
    Sound* s = lookup(sound);
    if (s && s->source) s->source->pause();
}

}  // namespace bw
