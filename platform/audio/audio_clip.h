#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw {

/// A mono sound asset: samples at `sampleRate()` frames per second, either
/// float in -1..1 or signed 16-bit. Shared through std::shared_ptr and
/// registered by name in the AssetLibrary; immutable once made, so a backend
/// may upload it once.
class AudioClip {
public:
    /// A clip of float samples, each in -1..1 (values outside are clipped on playback).
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    /// A clip of signed 16-bit samples.
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);
    /// A float clip of `frames` samples that `render` makes on first use, so a
    /// run whose backend never reads samples (headless) never pays for them.
    AudioClip(std::string name, int sampleRate, int64_t frames, std::function<std::vector<float>()> render);

    /// The name scene files know it by.
    const std::string& name() const { return name_; }
    /// Frames per second (one sample per frame: mono).
    int sampleRate() const { return rate_; }
    /// True when the samples are float (`floatSamples()`), false for 16-bit (`pcm16()`).
    bool isFloat() const { return isFloat_; }
    /// The float samples (empty for a 16-bit clip).
    const std::vector<float>& floatSamples() const;
    /// The 16-bit samples (empty for a float clip).
    const std::vector<int16_t>& pcm16() const { return pcm_; }
    /// Number of sample frames.
    int64_t frames() const { return isFloat_ ? frames_ : int64_t(pcm_.size()); }
    /// Duration in seconds at pitch 1.
    double length() const { return rate_ > 0 ? double(frames()) / rate_ : 0.0; }
    /// Sample `i` as a float in -1..1, whatever the storage; `i` must be in range.
    float sample(int64_t i) const;

private:
    std::string name_;
    int rate_;
    bool isFloat_;
    int64_t frames_ = 0;  // float clips: known before the samples are made
    mutable std::vector<float> float_;
    mutable std::function<std::vector<float>()> render_;  // pending samples
    std::vector<int16_t> pcm_;
};

/// A named output group of audio sources with a shared volume (music,
/// effects). Shared asset; the volume multiplies every member source's own.
class AudioMixerGroup {
public:
    /// A group named `name` at `volume` (0..1).
    explicit AudioMixerGroup(std::string name, float volume = 1.f) : name(std::move(name)), volume(volume) {}
    std::string name;    ///< the name scene files know it by
    float volume = 1.f;  ///< 0..1, applied on top of each source's volume (within a frame of a change)
};

}  // namespace bw
