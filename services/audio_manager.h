#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/single_instance.h"
#include "platform/core/type_registry.h"

namespace bw {

class AudioClip;
class AudioMixerGroup;
class AudioSource;

/// One named entry of the audio manager: a clip with its base volume and
/// pitch, how much each play varies them, and the one source that plays it.
struct Sound {
    std::string name;
    std::shared_ptr<AudioClip> clip;
    float volume = 0.75f;
    float volumeVariance = 0.1f;
    float pitch = 1.0f;
    float pitchVariance = 0.1f;
    bool loop = false;
    std::shared_ptr<AudioMixerGroup> mixerGroup;  ///< carried along; every source uses the manager's group
    Ref<AudioSource> source;                      ///< made by the manager at creation

    static void describe(StructBuilder<Sound>& b);
};

/// Plays the game's named sounds. The first manager of a run registers itself,
/// survives scene loads and keeps its sources; later ones remove themselves.
class AudioManager final : public Component {
public:
    /// The one registered manager of the run.
    static SingleInstance<AudioManager> instance;

    std::shared_ptr<AudioMixerGroup> mixerGroup;  ///< output group of every source
    std::vector<Sound> sounds;                    ///< the named entries, in list order
    /// The player's settings (SoundSettings): looping entries are music, the
    /// others effects. A muted entry still plays, silently, so turning it back
    /// on mid-level brings the music in where it is.
    bool musicOn = true;
    bool effectsOn = true;

    static void describe(TypeBuilder<AudioManager>& b);
    void awake() override;

    /// Varies the entry's volume and pitch, then starts its source.
    void Play(std::string_view sound);
    /// Pauses the entry's source.
    void Pause(std::string_view sound);
    /// Applies `musicOn` and `effectsOn` to the sources now (a setting changed while they sound).
    void applyMute();

private:
    Sound* lookup(std::string_view sound);
};

}  // namespace bw
