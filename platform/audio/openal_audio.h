#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_backend.h"

namespace bw {

/// The audio backend of the windowed game: each voice is an OpenAL source on
/// the default output device, each clip one buffer uploaded on first use (as
/// 16-bit mono) and shared by every voice that plays it. Buffers are given
/// back when no voice holds their clip any more. Main loop only.
class OpenAlAudio final : public AudioBackend {
public:
    /// Opens the default output device and a context on it, or returns
    /// nullptr with the reason in `error` (no device, no context). The game
    /// then plays on silent with the null backend.
    static std::unique_ptr<OpenAlAudio> open(std::string& error);
    /// Frees every source and buffer, then the context and the device.
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    VoiceId createVoice() override;             ///< a new source; 0 when the device has no more
    void destroyVoice(VoiceId voice) override;  ///< frees its source
    void setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) override;  ///< stops and rewinds
    void setLoop(VoiceId voice, bool loop) override;
    void setGain(VoiceId voice, float gain) override;    ///< clamped to 0..1
    void setPitch(VoiceId voice, float pitch) override;  ///< kept above 0
    void play(VoiceId voice) override;
    void pause(VoiceId voice) override;
    void resume(VoiceId voice) override;
    void stop(VoiceId voice) override;
    /// Also true for a voice held only by `setSuspended`: it goes on when the hold ends.
    bool isPlaying(VoiceId voice) const override;
    /// Holds every playing source and starts exactly those again afterwards.
    void setSuspended(bool suspended) override;
    /// Uploads the clip's buffer (kept while the clip lives, as a played one's).
    void preload(const std::shared_ptr<const AudioClip>& clip) override;
    /// Gives back the buffers of clips no voice plays any more.
    void update(float dt) override;

    /// The device's name as OpenAL reports it (diagnostics).
    const std::string& deviceName() const { return deviceName_; }
    /// Buffers uploaded and not yet given back (tests, diagnostics).
    int buffers() const { return int(buffers_.size()); }

private:
    struct Device;
    struct Voice {
        unsigned source = 0;
        std::shared_ptr<const AudioClip> clip;
        bool held = false;  // playing when the suspension began
    };
    explicit OpenAlAudio(std::unique_ptr<Device> device);
    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);

    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned id = 0;
    };
    std::unique_ptr<Device> device_;
    std::string deviceName_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    VoiceId next_ = 1;
    bool suspended_ = false;
};

}  // namespace bw
