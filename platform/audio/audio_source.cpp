#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

void AudioSource::describe(TypeBuilder<AudioSource>& b) {
    b.name("AudioSource")
        .field("clip", &AudioSource::clip_)
        .field("loop", &AudioSource::loop_)
        .field("outputAudioMixerGroup", &AudioSource::group_)
        .field("volume", &AudioSource::volume_)
        .range(0, 1)
        .field("pitch", &AudioSource::pitch_)
        .range(0, 100)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .operation("Play", &AudioSource::play)
        .operation("Pause", &AudioSource::pause)
        .operation("Stop", &AudioSource::stop);
}

AudioBackend& AudioSource::backend() const {
    return context().get<AudioBackend>();
}

namespace {
float clampVolume(float v) {
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
// Zero or negative rates mean nothing to a device; keep an audible floor.
float clampPitch(float p) {
    return std::isnan(p) ? 1.f : std::max(p, 0.01f);
}
}  // namespace

float AudioSource::effectiveGain() const {
    const float groupVolume = group_ ? clampVolume(group_->volume) : 1.f;
    return clampVolume(volume_) * groupVolume;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    if (voice_) backend().stop(voice_);
}

void AudioSource::onDestroy() {
    if (voice_) backend().destroyVoice(voice_);
    voice_ = 0;
}

void AudioSource::update() {
    // Mixer group volumes are shared assets that anyone may change; follow them.
    if (voice_ && effectiveGain() != pushedGain_) pushGain();
}

void AudioSource::ensureVoice() {
    if (voice_) return;
    AudioBackend& b = backend();
    voice_ = b.createVoice();
    b.setClip(voice_, clip_);
    b.setLoop(voice_, loop_);
    b.setPitch(voice_, clampPitch(pitch_));
    pushGain();
}

void AudioSource::pushGain() {
    pushedGain_ = effectiveGain();
    backend().setGain(voice_, pushedGain_);
}

void AudioSource::play() {
    // Only an active source plays, and so only an active one takes a voice:
    // every voice taken is given back by onDestroy, which never-woken
    // components do not get.
    if (!clip_ || !isActiveAndEnabled()) return;
    ensureVoice();
    // A group volume changed since the last frame counts from this start on.
    if (effectiveGain() != pushedGain_) pushGain();
    backend().play(voice_);
}

void AudioSource::pause() {
    if (voice_) backend().pause(voice_);
}

void AudioSource::unPause() {
    if (voice_) backend().resume(voice_);
}

void AudioSource::stop() {
    if (voice_) backend().stop(voice_);
}

bool AudioSource::isPlaying() const {
    return voice_ && backend().isPlaying(voice_);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    if (voice_) backend().setClip(voice_, clip_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_) backend().setLoop(voice_, loop_);
}

void AudioSource::setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    group_ = std::move(group);
    if (voice_) pushGain();
}

void AudioSource::setVolume(float volume) {
    volume_ = clampVolume(volume);
    if (voice_) pushGain();
}

void AudioSource::setPitch(float pitch) {
    pitch_ = clampPitch(pitch);
    if (voice_) backend().setPitch(voice_, pitch_);
}

}  // namespace bw
