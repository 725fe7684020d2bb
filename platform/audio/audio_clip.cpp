/*
 * Holds a mono clip as float or 16-bit samples and reads either as floats; a float clip's samples
 * may come from a callback that runs on the first read.
 */
#include "platform/audio/audio_clip.h"

#include "platform/core/assert.h"

namespace bw {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      rate_(sampleRate),
      isFloat_(true),
      frames_(int64_t(samples.size())),
      float_(std::move(samples)) {
    BW_ASSERT(sampleRate > 0, "audio clip needs a positive sample rate");
}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), rate_(sampleRate), isFloat_(false), pcm_(std::move(samples)) {
    BW_ASSERT(sampleRate > 0, "audio clip needs a positive sample rate");
}

AudioClip::AudioClip(std::string name, int sampleRate, int64_t frames,
                     std::function<std::vector<float>()> render)
    : name_(std::move(name)), rate_(sampleRate), isFloat_(true), frames_(frames), render_(std::move(render)) {
    BW_ASSERT(sampleRate > 0, "audio clip needs a positive sample rate");
}

const std::vector<float>& AudioClip::floatSamples() const {
    if (render_) {
        float_ = render_();
        // The frame count given at construction wins: with 100 frames, 90 rendered samples get ten
        // zeros added and 110 lose their last ten. Otherwise sample() could pass its range check
        // and read past the end.
        float_.resize(size_t(frames_), 0.f);
        render_ = nullptr;
    }
    return float_;
}

float AudioClip::sample(int64_t i) const {
    BW_ASSERT(i >= 0 && i < frames(), "audio sample index out of range");
    // Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5.
    return isFloat_ ? floatSamples()[size_t(i)] : float(pcm_[size_t(i)]) / 32768.f;
}

}  // namespace bw
