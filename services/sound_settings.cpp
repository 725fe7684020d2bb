/*
 * Treats the store as the one source of the music and sound settings. A toggle writes the flipped
 * value, then apply reads both settings back and hands them to the audio manager, the scene's
 * sources and the labels. The same step runs at start, so a new scene matches what was stored.
 */
#include "services/sound_settings.h"

#include "platform/audio/audio_source.h"
#include "platform/core/node.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/services/events.h"
#include "platform/ui/text.h"
#include "services/audio_manager.h"

namespace bw {

void SoundSettings::describe(TypeBuilder<SoundSettings>& b) {
    b.name("SoundSettings")
        .field("panel", &SoundSettings::panel)
        .field("musicLabel", &SoundSettings::musicLabel)
        .field("soundLabel", &SoundSettings::soundLabel)
        .operation("OpenSettings", &SoundSettings::OpenSettings)
        .operation("CloseSettings", &SoundSettings::CloseSettings)
        .operation("ToggleMusic", &SoundSettings::ToggleMusic)
        .operation("ToggleSound", &SoundSettings::ToggleSound);
}

bool SoundSettings::musicOn() const {
    return engine().store().read(keys::kMusicOn, 1) != 0;
}
bool SoundSettings::soundOn() const {
    return engine().store().read(keys::kSoundOn, 1) != 0;
}

void SoundSettings::start() {
    apply();
}

void SoundSettings::OpenSettings() {
    if (panel) panel->setActive(true);
}

void SoundSettings::CloseSettings() {
    if (panel) panel->setActive(false);
}

void SoundSettings::ToggleMusic() {
    engine().store().write(keys::kMusicOn, musicOn() ? 0 : 1);
    apply();
    // Sent after the write, so `on` reports the new state: the first toggle on an empty store
    // reads 1, writes 0 and sends on = false.
    sendEvent(context(), "sound_change", {{"channel", "music"}, {"on", musicOn()}});
}

void SoundSettings::ToggleSound() {
    engine().store().write(keys::kSoundOn, soundOn() ? 0 : 1);
    apply();
    sendEvent(context(), "sound_change", {{"channel", "effects"}, {"on", soundOn()}});
}

void SoundSettings::apply() {
    const bool music = musicOn(), sound = soundOn();
    AudioManager* manager = AudioManager::instance.get();
    if (manager) {
        manager->musicOn = music;
        manager->effectsOn = sound;
        // Takes no arguments, so both flags have to be set before this call.
        manager->applyMute();
    }
    // The scene's own sources (the coin burst's) are effects too.
    world().visit([&](Node& n) {
        // Sources on the manager's own node are left to applyMute: with music on and sound off,
        // the loop below would set them to 0 as well.
        if (manager && &n == &manager->node()) return true;
        for (const auto& c : n.components())
            if (auto* src = dynamic_cast<AudioSource*>(c.get())) src->setVolume(sound ? 1.f : 0.f);
        return true;
    });
    if (musicLabel) musicLabel->text = music ? "Music: On" : "Music: Off";
    if (soundLabel) soundLabel->text = sound ? "Sound: On" : "Sound: Off";
}

}  // namespace bw
