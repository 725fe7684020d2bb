/*
 * Plays sounds through OpenAL, whose functions are looked up at run time and called through the
 * `al` table. `open` fills that table, then opens a device and a context; on them each voice id
 * maps to a source and each clip address to an uploaded buffer. `setClip` joins the two by way of
 * `bufferFor`, and `update` later gives back buffers whose clip has died. The suspension is shared
 * state: `suspended_` says that the game is held, and a voice's `held` flag says that it must
 * sound when the hold ends, so the playback calls keep both in step.
 */
#include "platform/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bw {

namespace {

// The library is opened only when a window asks for sound, so a headless run
// neither loads it nor runs its start-up (it reads its configuration files).
struct Api {
    // `decltype` takes the function's type from the header without using the function itself, so
    // these fields create no link-time need for the library.
    decltype(&::alcOpenDevice) alcOpenDevice = nullptr;
    decltype(&::alcCreateContext) alcCreateContext = nullptr;
    decltype(&::alcMakeContextCurrent) alcMakeContextCurrent = nullptr;
    decltype(&::alcDestroyContext) alcDestroyContext = nullptr;
    decltype(&::alcCloseDevice) alcCloseDevice = nullptr;
    decltype(&::alcGetString) alcGetString = nullptr;
    decltype(&::alDistanceModel) alDistanceModel = nullptr;
    decltype(&::alGenSources) alGenSources = nullptr;
    decltype(&::alDeleteSources) alDeleteSources = nullptr;
    decltype(&::alGetError) alGetError = nullptr;
    decltype(&::alSourcei) alSourcei = nullptr;
    decltype(&::alSource3f) alSource3f = nullptr;
    decltype(&::alSourcef) alSourcef = nullptr;
    decltype(&::alSourceStop) alSourceStop = nullptr;
    decltype(&::alSourcePlay) alSourcePlay = nullptr;
    decltype(&::alSourcePause) alSourcePause = nullptr;
    decltype(&::alSourceRewind) alSourceRewind = nullptr;
    decltype(&::alGetSourcei) alGetSourcei = nullptr;
    decltype(&::alGenBuffers) alGenBuffers = nullptr;
    decltype(&::alDeleteBuffers) alDeleteBuffers = nullptr;
    decltype(&::alBufferData) alBufferData = nullptr;
};

// Fills the table on the first call and keeps the outcome in statics: later calls return the same
// table, or nullptr with a general message, without trying again.
const Api* loadApi(std::string& error) {
    static Api api;
    static bool tried = false, ok = false;
    if (tried) {
        if (!ok) error = "the OpenAL library could not be loaded";
        return ok ? &api : nullptr;
    }
    // Set before the attempt, so the early return below also counts as a finished, failed try.
    tried = true;
    bool all = true;
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL (on Web Audio) is linked in: a page has no shared libraries.
    auto bind = [&](auto& fn, const char*, auto linked) {
        fn = linked;
        all = all && fn;
    };
// The macro gives `bind` the linked function's address here; in the other build it yields nullptr,
// so the name passed to `dlsym` is what counts and no OpenAL symbol is referenced.
#define BW_LINKED(name) &::name
#else
    // `RTLD_NOW` makes unresolved symbols fail here and not in the middle of a call. The handle is
    // not closed, because the table's pointers lead into the library.
    void* lib = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        error = "the OpenAL library could not be loaded";
        return nullptr;
    }
    auto bind = [&](auto& fn, const char* name, std::nullptr_t) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)> >(dlsym(lib, name));
        // One missing function turns `all` false for good, so a partly filled table is not handed
        // out.
        all = all && fn;
    };
#define BW_LINKED(name) nullptr
#endif
    bind(api.alcOpenDevice, "alcOpenDevice", BW_LINKED(alcOpenDevice));
    bind(api.alcCreateContext, "alcCreateContext", BW_LINKED(alcCreateContext));
    bind(api.alcMakeContextCurrent, "alcMakeContextCurrent", BW_LINKED(alcMakeContextCurrent));
    bind(api.alcDestroyContext, "alcDestroyContext", BW_LINKED(alcDestroyContext));
    bind(api.alcCloseDevice, "alcCloseDevice", BW_LINKED(alcCloseDevice));
    bind(api.alcGetString, "alcGetString", BW_LINKED(alcGetString));
    bind(api.alDistanceModel, "alDistanceModel", BW_LINKED(alDistanceModel));
    bind(api.alGenSources, "alGenSources", BW_LINKED(alGenSources));
    bind(api.alDeleteSources, "alDeleteSources", BW_LINKED(alDeleteSources));
    bind(api.alGetError, "alGetError", BW_LINKED(alGetError));
    bind(api.alSourcei, "alSourcei", BW_LINKED(alSourcei));
    bind(api.alSource3f, "alSource3f", BW_LINKED(alSource3f));
    bind(api.alSourcef, "alSourcef", BW_LINKED(alSourcef));
    bind(api.alSourceStop, "alSourceStop", BW_LINKED(alSourceStop));
    bind(api.alSourcePlay, "alSourcePlay", BW_LINKED(alSourcePlay));
    bind(api.alSourcePause, "alSourcePause", BW_LINKED(alSourcePause));
    bind(api.alSourceRewind, "alSourceRewind", BW_LINKED(alSourceRewind));
    bind(api.alGetSourcei, "alGetSourcei", BW_LINKED(alGetSourcei));
    bind(api.alGenBuffers, "alGenBuffers", BW_LINKED(alGenBuffers));
    bind(api.alDeleteBuffers, "alDeleteBuffers", BW_LINKED(alDeleteBuffers));
    bind(api.alBufferData, "alBufferData", BW_LINKED(alBufferData));
#undef BW_LINKED
    ok = all;
    if (!ok) error = "the OpenAL library lacks functions it should have";
    return ok ? &api : nullptr;
}

const Api* al = nullptr;  // set by the first successful open; main loop only

}  // namespace

// Owns the device and its context. Either may be null when `open` gives up halfway, and the
// destructor undoes just what was reached.
struct OpenAlAudio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~Device() {
        if (context) {
            // A context should not be current while it is destroyed, and the device can be closed
            // only after its contexts are gone.
            al->alcMakeContextCurrent(nullptr);
            al->alcDestroyContext(context);
        }
        if (device) al->alcCloseDevice(device);
    }
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(std::string& error) {
    al = loadApi(error);
    if (!al) return nullptr;
    // From here on an early return destroys `dev`, which releases whatever has been opened so far.
    auto dev = std::make_unique<Device>();
    dev->device = al->alcOpenDevice(nullptr);
    if (!dev->device) {
        error = "no audio output device could be opened";
        return nullptr;
    }
    dev->context = al->alcCreateContext(dev->device, nullptr);
    if (!dev->context || !al->alcMakeContextCurrent(dev->context)) {
        error = "the audio device gave no context";
        return nullptr;
    }
    // The constructor is private, so `std::make_unique` could not call it.
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(dev)));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Device> device) : device_(std::move(device)) {
    // The name may come back null, which a `std::string` must not be assigned from.
    if (const ALCchar* name = al->alcGetString(device_->device, ALC_DEVICE_SPECIFIER)) deviceName_ = name;
    // Sounds are not placed in space: every source plays at the listener.
    al->alDistanceModel(AL_NONE);
}

// Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
// `device_` is destroyed after this body, so the context is still there for these calls.
OpenAlAudio::~OpenAlAudio() {
    for (auto& [id, v] : voices_) {
        al->alSourceStop(v.source);
        al->alDeleteSources(1, &v.source);
    }
    for (auto& [clip, b] : buffers_) al->alDeleteBuffers(1, &b.id);
}

// Returns nullptr for an unknown id, which the callers treat as nothing to do. The pointer holds
// until that voice is erased.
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
    // Reading the error clears it, so the check below sees just what `alGenSources` did and not a
    // leftover from an earlier call.
    al->alGetError();
    al->alGenSources(1, &source);
    // The device's voices are limited; a source it cannot give stays silent.
    if (al->alGetError() != AL_NO_ERROR) return 0;
    al->alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    al->alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    // Ids start at 1, so the 0 returned on failure finds no voice and later calls with it have no
    // effect.
    const VoiceId id = next_++;
    voices_[id] = Voice{source, nullptr, false};
    return id;
}

void OpenAlAudio::destroyVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    al->alSourceStop(it->second.source);
    // Detaching the buffer before the voice lets go of its clip keeps the buffer deletable in
    // `update`.
    al->alSourcei(it->second.source, AL_BUFFER, 0);
    al->alDeleteSources(1, &it->second.source);
    voices_.erase(it);
}

// Returns the clip's buffer, converting and uploading the samples on first use. The clip must not
// be null. The map is keyed by address and holds a weak reference, so a buffer does not keep its
// clip alive.
unsigned OpenAlAudio::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // An expired reference locks to null and so differs from the live clip passed in, even
        // when both had the same address.
        if (it->second.clip.lock() == clip) return it->second.id;
        // A clip that died left its address to this one: its buffer is no one's.
        al->alDeleteBuffers(1, &it->second.id);
        buffers_.erase(it);
    }
    const int64_t frames = clip->frames();
    std::vector<ALshort> pcm(size_t(std::max<int64_t>(frames, 0)));
    if (clip->isFloat()) {
        const std::vector<float>& f = clip->floatSamples();
        // Samples outside -1..1 are clamped first, as they would overflow 16 bits: 0.5 becomes
        // 16384, and 1.8 becomes 32767.
        for (size_t i = 0; i < pcm.size() && i < f.size(); ++i)
            pcm[i] = ALshort(std::lround(std::clamp(f[i], -1.f, 1.f) * 32767.f));
    } else {
        std::copy(clip->pcm16().begin(), clip->pcm16().end(), pcm.begin());
    }
    ALuint id = 0;
    al->alGenBuffers(1, &id);
    // The size is in bytes, so 1000 frames pass 2000. OpenAL copies the data, which lets `pcm` end
    // with this call.
    al->alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(ALshort)),
                     std::max(1, clip->sampleRate()));
    buffers_[clip.get()] = Buffer{clip, id};
    return id;
}

void OpenAlAudio::setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    Voice* v = find(voice);
    if (!v) return;
    // A buffer can be changed only on a source that is not playing, so the source is stopped
    // first. The old buffer is detached before its clip is released, or `update` could not delete
    // it.
    al->alSourceStop(v->source);
    al->alSourcei(v->source, AL_BUFFER, 0);
    v->held = false;
    v->clip = std::move(clip);
    // A null or empty clip leaves the source without a buffer.
    if (v->clip && v->clip->frames() > 0) al->alSourcei(v->source, AL_BUFFER, ALint(bufferFor(v->clip)));
}

void OpenAlAudio::setLoop(VoiceId voice, bool loop) {
    if (Voice* v = find(voice)) al->alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::setGain(VoiceId voice, float gain) {
    if (Voice* v = find(voice)) al->alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.f, 1.f));
}

void OpenAlAudio::setPitch(VoiceId voice, float pitch) {
    // OpenAL needs a pitch above 0, so 0 or a negative value becomes 0.01.
    if (Voice* v = find(voice)) al->alSourcef(v->source, AL_PITCH, std::max(pitch, 0.01f));
}

// Does nothing for a voice without a clip or with an empty one.
void OpenAlAudio::play(VoiceId voice) {
    Voice* v = find(voice);
    if (!v || !v->clip || v->clip->frames() <= 0) return;
    if (suspended_) {
        // Started while the game is held: it sounds from its start when the hold ends.
        al->alSourceRewind(v->source);
        v->held = true;
        return;
    }
    // alSourcePlay on a playing source restarts it from the beginning.
    al->alSourcePlay(v->source);
}

void OpenAlAudio::pause(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    // Without this the end of a suspension would start the voice again. A source that the
    // suspension paused stays paused, where `resume` can find it.
    v->held = false;
    ALint state = 0;
    al->alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) al->alSourcePause(v->source);
}

void OpenAlAudio::resume(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    ALint state = 0;
    al->alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // Only a paused source goes on; a stopped or rewound one would otherwise start from the
    // beginning.
    if (state != AL_PAUSED) return;
    if (suspended_)
        v->held = true;
    else
        al->alSourcePlay(v->source);
}

void OpenAlAudio::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->held = false;
    // Rewinding leaves the source in its initial state and not paused, so a later `resume` ignores
    // it.
    al->alSourceRewind(v->source);
}

bool OpenAlAudio::isPlaying(VoiceId voice) const {
    const Voice* v = find(voice);
    if (!v) return false;
    if (v->held) return true;
    ALint state = 0;
    al->alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    // Voices the game had paused itself are not playing here, so they get no `held` flag and stay
    // paused afterwards. With one voice playing and one paused, the release starts just the first.
    for (auto& [id, v] : voices_) {
        if (suspended) {
            ALint state = 0;
            al->alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                al->alSourcePause(v.source);
                v.held = true;
            }
        } else if (v.held) {
            v.held = false;
            al->alSourcePlay(v.source);
        }
    }
}

void OpenAlAudio::preload(const std::shared_ptr<const AudioClip>& clip) {
    // `bufferFor` reads through the pointer, so null is turned away here.
    if (clip) bufferFor(clip);
}

// The time step is unused because the device runs its own clock. Voices own their clips, so an
// expired clip has no voice left and its buffer is attached to no source.
void OpenAlAudio::update(float /*dt*/) {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            al->alDeleteBuffers(1, &it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bw
