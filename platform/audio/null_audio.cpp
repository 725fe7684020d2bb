/*
 * Makes no sound but keeps each voice's state, settings and call counts, so that what was asked of
 * the audio can be read back. Calls that change a voice find it through live() and do nothing for
 * an unknown or destroyed one. Playing clips advance only in update(), so without it no voice
 * reaches the end of its clip. Play counts cover the whole run, while the log of plays and the
 * records of destroyed voices are bounded.
 */
#include "platform/audio/null_audio.h"

#include "platform/audio/audio_clip.h"

namespace bw {

VoiceId NullAudio::createVoice() {
    VoiceId id = next_++;
    voices_[id] = VoiceRecord{};
    return id;
}

VoiceRecord* NullAudio::live(VoiceId voice) {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.alive ? &it->second : nullptr;
}

void NullAudio::destroyVoice(VoiceId voice) {
    if (VoiceRecord* v = live(voice)) {
        v->alive = false;
        v->state = VoiceRecord::State::Stopped;
        // Dropping the clip mirrors a device that gives its buffer back.
        v->clip.reset();
        // The record stays readable through voice() after the voice ends; past kDeadVoices the
        // oldest is erased. live() refuses dead voices, so destroying one twice does not queue it
        // twice.
        dead_.push_back(voice);
        if (dead_.size() > kDeadVoices) {
            voices_.erase(dead_.front());
            dead_.pop_front();
        }
    }
}

void NullAudio::setClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    if (VoiceRecord* v = live(voice)) {
        v->clip = std::move(clip);
        // Setting a clip, even the same one, ends the current playback until play() is called
        // again.
        v->state = VoiceRecord::State::Stopped;
        v->cursor = 0;
    }
}

void NullAudio::setLoop(VoiceId voice, bool loop) {
    if (VoiceRecord* v = live(voice)) v->loop = loop;
}

void NullAudio::setGain(VoiceId voice, float gain) {
    if (VoiceRecord* v = live(voice)) v->gain = gain;
}

void NullAudio::setPitch(VoiceId voice, float pitch) {
    if (VoiceRecord* v = live(voice)) v->pitch = pitch;
}

void NullAudio::play(VoiceId voice) {
    VoiceRecord* v = live(voice);
    if (!v) return;
    ++v->plays;
    v->cursor = 0;
    // Without a clip the voice stays stopped, yet the call is still counted and logged.
    v->state = v->clip ? VoiceRecord::State::Playing : VoiceRecord::State::Stopped;
    std::string clip = v->clip ? v->clip->name() : std::string();
    if (auto it = playCounts_.find(clip); it != playCounts_.end())
        ++it->second;
    else
        playCounts_.emplace(clip, 1);
    ++totalPlays_;
    // The name is moved away here, so the count by name has to come first.
    plays_.push_back({voice, std::move(clip), v->gain, v->pitch, v->loop});
    if (plays_.size() > kRecentPlays) plays_.pop_front();
}

void NullAudio::pause(VoiceId voice) {
    VoiceRecord* v = live(voice);
    if (!v) return;
    ++v->pauses;
    // Only a playing voice is held, so a later resume() cannot start a stopped one.
    if (v->state == VoiceRecord::State::Playing) v->state = VoiceRecord::State::Paused;
}

void NullAudio::resume(VoiceId voice) {
    VoiceRecord* v = live(voice);
    if (!v) return;
    ++v->resumes;
    if (v->state == VoiceRecord::State::Paused) v->state = VoiceRecord::State::Playing;
}

void NullAudio::stop(VoiceId voice) {
    VoiceRecord* v = live(voice);
    if (!v) return;
    ++v->stops;
    v->state = VoiceRecord::State::Stopped;
    v->cursor = 0;
}

bool NullAudio::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.alive && it->second.state == VoiceRecord::State::Playing;
}

void NullAudio::update(float dt) {
    if (suspended_) return;
    for (auto& [id, v] : voices_) {
        if (!v.alive || v.state != VoiceRecord::State::Playing || !v.clip) continue;
        const double length = v.clip->length();
        v.cursor += double(dt) * v.pitch;
        if (v.cursor < length) continue;
        // A looping clip of zero length stops as well, which avoids a division by zero below.
        if (v.loop && length > 0) {
            // Takes off all whole passes at once, since one frame can span several: at 5 s in a 2
            // s clip, 4 s go and the cursor lands at 1 s.
            v.cursor -= length * double(int64_t(v.cursor / length));
        } else {
            v.state = VoiceRecord::State::Stopped;
            v.cursor = 0;
        }
    }
}

const VoiceRecord* NullAudio::voice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

int NullAudio::playsOf(std::string_view clip) const {
    auto it = playCounts_.find(clip);
    return it == playCounts_.end() ? 0 : it->second;
}

int NullAudio::liveVoices() const {
    int n = 0;
    for (const auto& [id, v] : voices_) n += v.alive;
    return n;
}

int NullAudio::playingVoices() const {
    int n = 0;
    for (const auto& [id, v] : voices_) n += v.alive && v.state == VoiceRecord::State::Playing;
    return n;
}

}  // namespace bw
