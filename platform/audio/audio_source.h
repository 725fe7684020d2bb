#pragma once
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// Plays one clip through one voice of the engine's audio backend. A source
/// never overlaps itself: `play` while it sounds starts the clip again from
/// the beginning. The voice is taken on the first play and given back when the
/// component ends; a source whose node goes inactive stops. Settings made
/// before the first play are kept and applied then.
class AudioSource final : public Component {
public:
    /// Starts the clip when the source becomes active (scene data; off by default).
    bool playOnAwake = false;

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<AudioSource>& b);
    /// Plays when `playOnAwake`.
    void onEnable() override;
    /// Stops the voice: a hidden source is silent.
    void onDisable() override;
    /// Gives the voice back to the backend.
    void onDestroy() override;
    /// Follows changes of the mixer group's volume.
    void update() override;

    /// Plays the clip from the beginning, restarting it if it is playing or
    /// paused. Nothing happens without a clip or while the node is inactive.
    void play();
    /// Holds the clip where it is; `unPause` goes on from there, `play` starts over.
    void pause();
    /// Continues a paused clip.
    void unPause();
    /// Stops and rewinds.
    void stop();
    /// True while the clip sounds (not paused, not finished).
    bool isPlaying() const;

    /// The clip played (shared asset, may be null).
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// The clip to play (a shared asset; null silences the source). Stops the source.
    void setClip(std::shared_ptr<AudioClip> clip);
    /// Whether the clip repeats.
    bool loop() const { return loop_; }
    /// Whether the clip starts again when it ends; applies at once.
    void setLoop(bool loop);
    /// The output group (shared asset, may be null).
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
    /// The group whose volume scales this source (null: none); applies at once.
    void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);
    /// The source's own volume, 0..1.
    float volume() const { return volume_; }
    /// The source's own volume, clamped to 0..1; applies at once.
    void setVolume(float volume);
    /// The playback rate factor.
    float pitch() const { return pitch_; }
    /// Playback rate factor (1 is the clip's own pitch), kept at 0.01 or more; applies at once.
    void setPitch(float pitch);

    /// The gain the backend gets: volume × the group's volume, 0..1.
    float effectiveGain() const;
    /// The backend voice, 0 before the first play (tests, diagnostics).
    VoiceId voice() const { return voice_; }

private:
    AudioBackend& backend() const;
    void ensureVoice();
    void pushGain();
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    std::shared_ptr<AudioMixerGroup> group_;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    VoiceId voice_ = 0;
    float pushedGain_ = -1.f;
};

}  // namespace bw
