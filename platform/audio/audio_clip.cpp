#include "platform/audio/audio_clip.h"

#include "platform/core/assert.h"

namespace bw {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), rate_(sampleRate), isFloat_(true), float_(std::move(samples)) {
    BW_ASSERT(sampleRate > 0, "audio clip needs a positive sample rate");
}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), rate_(sampleRate), isFloat_(false), pcm_(std::move(samples)) {
    BW_ASSERT(sampleRate > 0, "audio clip needs a positive sample rate");
}

float AudioClip::sample(int64_t i) const {
    BW_ASSERT(i >= 0 && i < frames(), "audio sample index out of range");
    return isFloat_ ? float_[size_t(i)] : float(pcm_[size_t(i)]) / 32768.f;
}

}  // namespace bw
