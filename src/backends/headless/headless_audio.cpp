/*
 * Keeps a record of what each voice was told to do, with no sound output. Every call on a voice
 * goes through find(), so a handle that is 0, unknown or closed makes the call do nothing. play()
 * and playOneShot() both end in started(), which counts the clip and tells the listener.
 */
#include "backends/headless/headless_audio.h"

#include <cmath>

namespace brak {

Audio::Voice HeadlessAudio::openVoice(std::string_view name) {
  VoiceState s;
  s.name = std::string(name);
  s.open = true;
  voices_.push_back(std::move(s));
  return static_cast<Voice>(voices_.size());
}

HeadlessAudio::VoiceState* HeadlessAudio::find(Voice v) {
  if (v == 0 || v > voices_.size()) return nullptr;
  // The pointer returned leads into voices_, so a later openVoice() may leave it dangling.
  VoiceState& s = voices_[v - 1];
  return s.open ? &s : nullptr;
}

const HeadlessAudio::VoiceState* HeadlessAudio::voice(Voice v) const {
  return const_cast<HeadlessAudio*>(this)->find(v);
}

const HeadlessAudio::VoiceState* HeadlessAudio::voiceNamed(std::string_view name) const {
  for (const auto& s : voices_)
    if (s.open && s.name == name) return &s;
  return nullptr;
}

void HeadlessAudio::closeVoice(Voice v) {
  // The slot is reset, not erased: erasing would shift the handles of later voices.
  if (VoiceState* s = find(v)) *s = VoiceState{};
}

void HeadlessAudio::started(const AudioClip& clip) {
  ++started_;
  if (!listener_) return;
  event_.assign("sound:");
  event_.append(clip.name);
  listener_(event_);
}

void HeadlessAudio::play(Voice v, const AudioClip& clip, bool loop) {
  VoiceState* s = find(v);
  if (!s) return;
  s->clip = &clip;
  s->loop = loop;
  s->playing = true;
  s->paused = false;
  ++s->started;
  started(clip);
}

void HeadlessAudio::playOneShot(Voice v, const AudioClip& clip) {
  VoiceState* s = find(v);
  if (!s) return;
  ++s->started;
  started(clip);
}

void HeadlessAudio::pause(Voice v) {
  if (VoiceState* s = find(v); s && s->playing) s->paused = true;
}

void HeadlessAudio::resume(Voice v) {
  if (VoiceState* s = find(v)) s->paused = false;
}

void HeadlessAudio::stop(Voice v) {
  if (VoiceState* s = find(v)) {
    s->playing = false;
    s->paused = false;
  }
}

void HeadlessAudio::setVolume(Voice v, float volume) {
  if (VoiceState* s = find(v)) s->volume = volume;
}

void HeadlessAudio::setPitch(Voice v, float pitch) {
  VoiceState* s = find(v);
  if (!s) return;
  // NaN compares false with both limits, so isfinite() is what stops it. A refused pitch leaves
  // the earlier one in place.
  if (!std::isfinite(pitch) || pitch < kMinPitch || pitch > kMaxPitch) {
    ++badPitches_;
    return;
  }
  s->pitch = pitch;
}

void HeadlessAudio::setMute(Voice v, bool mute) {
  if (VoiceState* s = find(v)) s->mute = mute;
}

}  // namespace brak
