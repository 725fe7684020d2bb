#pragma once
#include <cstdint>
#include <memory>

namespace bw {

class AudioClip;

/// A playing channel of the audio backend; 0 is no voice.
using VoiceId = uint32_t;

/// The audio device as the engine sees it: voices that each play one clip
/// with a gain, a pitch and a loop flag. OpenAL in the window build, NullAudio
/// headless. Owned by the Engine; AudioSource components hold voices and give
/// them back when they end. Main loop only.
class AudioBackend {
public:
    /// Frees the device; every voice ends with it.
    virtual ~AudioBackend() = default;

    /// A new silent, stopped voice (never 0).
    virtual VoiceId createVoice() = 0;
    /// Stops and frees `voice`; later calls with it are ignored.
    virtual void destroyVoice(VoiceId voice) = 0;
    /// The clip the voice plays (shared; kept while the voice holds it); null silences it.
    virtual void setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) = 0;
    /// Whether the voice starts its clip again when it ends.
    virtual void setLoop(VoiceId voice, bool loop) = 0;
    /// Linear gain, 0..1.
    virtual void setGain(VoiceId voice, float gain) = 0;
    /// Playback rate factor: 1 is the clip's own pitch, 2 an octave up (and twice as fast).
    virtual void setPitch(VoiceId voice, float pitch) = 0;
    /// Plays the clip from its beginning, restarting it if it is playing or paused.
    virtual void play(VoiceId voice) = 0;
    /// Holds the voice where it is.
    virtual void pause(VoiceId voice) = 0;
    /// Continues a paused voice from where it was held (no effect otherwise).
    virtual void resume(VoiceId voice) = 0;
    /// Stops the voice and rewinds it.
    virtual void stop(VoiceId voice) = 0;
    /// True while the voice is playing (not paused, not stopped, not at the end of a clip that does not
    /// loop).
    virtual bool isPlaying(VoiceId voice) const = 0;

    /// Holds every voice while the app is in the background or a full-screen
    /// ad shows, and lets them go on afterwards.
    virtual void setSuspended(bool suspended) = 0;
    /// Makes the device's copy of `clip` now (its samples too, when they are
    /// made on first use), ahead of its first play, which would otherwise
    /// make it in the frame that plays it.
    virtual void preload(const std::shared_ptr<const AudioClip>& /*clip*/) {}
    /// Called once per frame with the frame time in seconds (housekeeping).
    virtual void update(float /*dt*/) {}
};

}  // namespace bw
