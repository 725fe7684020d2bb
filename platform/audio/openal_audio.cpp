#include "platform/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bw {

struct OpenAlAudio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~Device() {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(std::string& error) {
    auto dev = std::make_unique<Device>();
    dev->device = alcOpenDevice(nullptr);
    if (!dev->device) {
        error = "no audio output device could be opened";
        return nullptr;
    }
    dev->context = alcCreateContext(dev->device, nullptr);
    if (!dev->context || !alcMakeContextCurrent(dev->context)) {
        error = "the audio device gave no context";
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(dev)));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Device> device) : device_(std::move(device)) {
    if (const ALCchar* name = alcGetString(device_->device, ALC_DEVICE_SPECIFIER)) deviceName_ = name;
    // Sounds are not placed in space: every source plays at the listener.
    alDistanceModel(AL_NONE);
}

OpenAlAudio::~OpenAlAudio() {
    for (auto& [id, v] : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
}

OpenAlAudio::Voice* OpenAlAudio::find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

const OpenAlAudio::Voice* OpenAlAudio::find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

VoiceId OpenAlAudio::createVoice() {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    // The device's voices are limited; a source it cannot give stays silent.
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    const VoiceId id = next_++;
    voices_[id] = Voice{source, nullptr, false};
    return id;
}

void OpenAlAudio::destroyVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    voices_.erase(it);
}

unsigned OpenAlAudio::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        if (it->second.clip.lock() == clip) return it->second.id;
        // A clip that died left its address to this one: its buffer is no one's.
        alDeleteBuffers(1, &it->second.id);
        buffers_.erase(it);
    }
    const int64_t frames = clip->frames();
    std::vector<ALshort> pcm(size_t(std::max<int64_t>(frames, 0)));
    if (clip->isFloat()) {
        const std::vector<float>& f = clip->floatSamples();
        for (size_t i = 0; i < pcm.size() && i < f.size(); ++i)
            pcm[i] = ALshort(std::lround(std::clamp(f[i], -1.f, 1.f) * 32767.f));
    } else {
        std::copy(clip->pcm16().begin(), clip->pcm16().end(), pcm.begin());
    }
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(ALshort)),
                 std::max(1, clip->sampleRate()));
    buffers_[clip.get()] = Buffer{clip, id};
    return id;
}

void OpenAlAudio::setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    Voice* v = find(voice);
    if (!v) return;
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->held = false;
    v->clip = std::move(clip);
    if (v->clip && v->clip->frames() > 0) alSourcei(v->source, AL_BUFFER, ALint(bufferFor(v->clip)));
}

void OpenAlAudio::setLoop(VoiceId voice, bool loop) {
    if (Voice* v = find(voice)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::setGain(VoiceId voice, float gain) {
    if (Voice* v = find(voice)) alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.f, 1.f));
}

void OpenAlAudio::setPitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) alSourcef(v->source, AL_PITCH, std::max(pitch, 0.01f));
}

void OpenAlAudio::play(VoiceId voice) {
    Voice* v = find(voice);
    if (!v || !v->clip || v->clip->frames() <= 0) return;
    if (suspended_) {
        // Started while the game is held: it sounds from its start when the hold ends.
        alSourceRewind(v->source);
        v->held = true;
        return;
    }
    // alSourcePlay on a playing source restarts it from the beginning.
    alSourcePlay(v->source);
}

void OpenAlAudio::pause(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->held = false;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(v->source);
}

void OpenAlAudio::resume(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state != AL_PAUSED) return;
    if (suspended_)
        v->held = true;
    else
        alSourcePlay(v->source);
}

void OpenAlAudio::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->held = false;
    alSourceRewind(v->source);
}

bool OpenAlAudio::isPlaying(VoiceId voice) const {
    const Voice* v = find(voice);
    if (!v) return false;
    if (v->held) return true;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    for (auto& [id, v] : voices_) {
        if (suspended) {
            ALint state = 0;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                alSourcePause(v.source);
                v.held = true;
            }
        } else if (v.held) {
            v.held = false;
            alSourcePlay(v.source);
        }
    }
}

void OpenAlAudio::update(float /*dt*/) {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bw
