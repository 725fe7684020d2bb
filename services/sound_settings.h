#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Text;

/// Progress-store keys of the player's sound settings: 1 on (also when never
/// set), 0 off.
namespace keys {
inline constexpr const char* kMusicOn = "settings.music";
inline constexpr const char* kSoundOn = "settings.sound";
}  // namespace keys

/// The start screen's settings control: music and sound effects on or off,
/// kept in the progress store. Applies the stored settings when its scene
/// starts, to the audio manager and to the scene's own sources (the coin
/// burst's), and shows them on its labels.
class SoundSettings final : public Component {
public:
    Ref<Node> panel;       ///< the settings panel, opened and closed by the buttons
    Ref<Text> musicLabel;  ///< shows "Music: On" / "Music: Off"
    Ref<Text> soundLabel;  ///< shows "Sound: On" / "Sound: Off"

    static void describe(TypeBuilder<SoundSettings>& b);
    void start() override;

    void OpenSettings();
    void CloseSettings();
    void ToggleMusic();
    void ToggleSound();

    /// Whether the stored setting is on.
    bool musicOn() const;
    bool soundOn() const;

private:
    void apply();
};

}  // namespace bw
