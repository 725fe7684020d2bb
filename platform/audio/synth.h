#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bw {

/// Sample rate of generated clips, frames per second: plenty for short effects
/// and a small music loop, and half the memory of 44.1 kHz.
inline constexpr int kSynthSampleRate = 22050;

/// Waveform of a generated tone. Noise is white noise held for one period of
/// the tone's frequency, so a lower frequency gives a darker rumble.
enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// One generated tone: a waveform swept from `startHz` to `endHz` (evenly in
/// pitch), shaped by a linear attack and a smooth release that reaches
/// silence exactly at its end, so no tone clicks.
struct ToneDef {
    Wave wave = Wave::Sine;  ///< waveform
    float startHz = 440.f;   ///< frequency at the start, Hz
    float endHz = 440.f;     ///< frequency at the end, Hz (equal to startHz: a steady tone)
    float seconds = 0.1f;    ///< duration, seconds
    float attack = 0.005f;   ///< rise to full level, seconds
    float release = 0.05f;   ///< fade to silence at the end, seconds
    float level = 0.5f;      ///< peak amplitude, 0..1
    uint32_t seed = 1;       ///< noise seed (Noise only), so clips are the same on every run
};

/// A tone placed in a clip.
struct Note {
    ToneDef tone;  ///< what sounds
    float at = 0;  ///< start time in the clip, seconds
};

/// A clip `seconds` long holding `notes` mixed together (anything past the end
/// is cut); scaled down if the mix would exceed ±0.95. Owned by the caller.
std::shared_ptr<AudioClip> synthClip(std::string name, const std::vector<Note>& notes, float seconds,
                                     int sampleRate = kSynthSampleRate);

/// A clip of one tone.
std::shared_ptr<AudioClip> synthTone(std::string name, const ToneDef& tone,
                                     int sampleRate = kSynthSampleRate);

/// Frequency of MIDI note `note` in Hz (69 is A4, 440 Hz).
float midiHz(int note);

/// A tone of `wave` swept from `startHz` to `endHz` over `seconds`, peaking at
/// `level`, with the default attack and a `release` fade.
ToneDef tone(Wave wave, float startHz, float endHz, float seconds, float level, float release = 0.05f);

}  // namespace bw
