#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace bw {

/// One start of a voice as NullAudio saw it.
struct PlayRecord {
    VoiceId voice = 0;  ///< the voice started
    std::string clip;   ///< its clip's name ("" without a clip)
    float gain = 1.f;   ///< gain at the start
    float pitch = 1.f;  ///< pitch at the start
    bool loop = false;  ///< loop flag at the start
};

/// What NullAudio knows about one voice.
struct VoiceRecord {
    /// Where the voice is: stopped (rewound), playing or held.
    enum class State { Stopped, Playing, Paused };
    bool alive = true;                      ///< false once destroyed
    std::shared_ptr<const AudioClip> clip;  ///< the clip set last
    bool loop = false;                      ///< loop flag set last
    float gain = 1.f;                       ///< gain set last, 0..1
    float pitch = 1.f;                      ///< pitch set last
    State state = State::Stopped;           ///< playback state now
    double cursor = 0;                      ///< playback position in clip seconds
    int plays = 0;                          ///< calls of play
    int pauses = 0;                         ///< calls of pause
    int resumes = 0;                        ///< calls of resume
    int stops = 0;                          ///< calls of stop
};

/// The headless audio backend: makes no sound and records the calls, so tests
/// can see what was played with which gain and pitch, and how often. Playback
/// time advances in `update`: a voice that does not loop stops when its clip
/// (at its pitch) has run out, as a real device would.
///
/// A headless run can play for hours, so what it keeps is bounded: the most
/// recent `kRecentPlays` starts in full, a count of starts per clip name, and
/// the records of the most recent `kDeadVoices` destroyed voices.
class NullAudio final : public AudioBackend {
public:
    /// How many starts `plays()` keeps, newest last.
    static constexpr std::size_t kRecentPlays = 256;
    /// How many destroyed voices keep their record for `voice()`.
    static constexpr std::size_t kDeadVoices = 256;

    VoiceId createVoice() override;  ///< a new record; ids count up from 1
    void destroyVoice(
        VoiceId voice) override;  ///< marks the record dead, drops its clip, forgets old dead ones
    void setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) override;  ///< stops and rewinds
    void setLoop(VoiceId voice, bool loop) override;                              ///< recorded
    void setGain(VoiceId voice, float gain) override;                             ///< recorded
    void setPitch(VoiceId voice, float pitch) override;  ///< recorded; scales how fast time runs
    void play(VoiceId voice) override;                   ///< rewinds, plays and appends a PlayRecord
    void pause(VoiceId voice) override;                  ///< counted; holds a playing voice
    void resume(VoiceId voice) override;                 ///< counted; lets a held voice go on
    void stop(VoiceId voice) override;                   ///< counted; stops and rewinds
    bool isPlaying(VoiceId voice) const override;        ///< state is Playing
    void setSuspended(bool suspended) override { suspended_ = suspended; }  ///< holds `update`'s clock
    void update(float dt) override;  ///< advances playing voices by dt × pitch; ends clips that ran out

    /// The record of `voice` (also after it was destroyed, for the last `kDeadVoices` destroyed), or
    /// nullptr for an id never handed out or long forgotten.
    const VoiceRecord* voice(VoiceId voice) const;
    /// The most recent starts of any voice (at most `kRecentPlays`), in call order.
    const std::deque<PlayRecord>& plays() const { return plays_; }
    /// Every start since the backend was made, including those `plays()` no longer holds.
    int64_t totalPlays() const { return totalPlays_; }
    /// Number of starts of voices playing the clip named `clip`, over the whole run.
    int playsOf(std::string_view clip) const;
    /// Voices created and not destroyed.
    int liveVoices() const;
    /// Voices playing now.
    int playingVoices() const;
    /// Whether `setSuspended(true)` is in force.
    bool suspended() const { return suspended_; }

private:
    VoiceRecord* live(VoiceId voice);
    std::map<VoiceId, VoiceRecord> voices_;
    std::deque<VoiceId> dead_;  // destroyed voices whose record is still kept, oldest first
    std::deque<PlayRecord> plays_;
    std::map<std::string, int, std::less<>> playCounts_;  // one entry per clip name ever played
    int64_t totalPlays_ = 0;
    VoiceId next_ = 1;
    bool suspended_ = false;
};

}  // namespace bw
