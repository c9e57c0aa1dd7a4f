// AudioOutput: keeps an output's settings and state, and tells its device voice every change.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/world.h"

namespace brak {

// Copies the settings only. The voice, device, play state and start count are left out, so a copy
// gets its own voice in OnCreate.
AudioOutput::AudioOutput(const AudioOutput& o)
    : BehaviourOf<AudioOutput>(o),
      clip_(o.clip_),
      loop_(o.loop_),
      volume_(o.volume_),
      groupGain_(o.groupGain_),
      pitch_(o.pitch_),
      mute_(o.mute_) {}

// Null before OnCreate opens a voice and after OnDestroy; the setters then just store their value.
Audio* AudioOutput::device() const { return voice_ != 0 ? device_ : nullptr; }

void AudioOutput::OnCreate() {
  World* w = gameObject().world();
  device_ = w ? w->service<Audio>() : nullptr;
  if (!device_) return;
  voice_ = device_->openVoice(gameObject().name());
  // Settings made before the voice existed reach it here.
  device_->setVolume(voice_, volume_ * groupGain_);
  device_->setPitch(voice_, pitch_);
  device_->setMute(voice_, mute_);
}

void AudioOutput::OnDestroy() {
  // Must come before voice_ is zeroed, as device() reads it.
  if (Audio* d = device()) d->closeVoice(voice_);
  voice_ = 0;
  device_ = nullptr;
}

void AudioOutput::setClip(const AudioClip* clip) {
  if (clip == clip_) return;
  // The old clip is stopped before the swap; setting the same clip again leaves it playing.
  if (state_ != State::Stopped) Stop();
  clip_ = clip;
}

void AudioOutput::setVolume(float volume) {
  // std::clamp would let NaN through.
  if (std::isnan(volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // The factors are stored apart, so either can change alone: volume 0.8 with group gain 0.5 sends
  // 0.4.
  if (Audio* d = device()) d->setVolume(voice_, volume_ * groupGain_);
}

void AudioOutput::setGroupGain(float gain) {
  if (std::isnan(gain)) return;
  groupGain_ = std::clamp(gain, 0.0f, 1.0f);
  if (Audio* d = device()) d->setVolume(voice_, volume_ * groupGain_);
}

void AudioOutput::setPitch(float pitch) {
  if (std::isnan(pitch)) return;
  pitch_ = std::clamp(pitch, Audio::kMinPitch, Audio::kMaxPitch);
  if (Audio* d = device()) d->setPitch(voice_, pitch_);
}

void AudioOutput::setMute(bool mute) {
  mute_ = mute;
  if (Audio* d = device()) d->setMute(voice_, mute_);
}

void AudioOutput::Play() {
  if (!clip_) return;
  // State and count advance even without a device.
  state_ = State::Playing;
  ++started_;
  if (Audio* d = device()) d->play(voice_, *clip_, loop_);
}

void AudioOutput::PlayOneShot(const AudioClip* clip) {
  if (!clip) return;
  // Counted like Play, but state_ stays as it was, so Pause ignores a one-shot played while
  // Stopped.
  ++started_;
  if (Audio* d = device()) d->playOneShot(voice_, *clip);
}

void AudioOutput::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (Audio* d = device()) d->pause(voice_);
}

void AudioOutput::UnPause() {
  // After a Stop there is nothing to resume.
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (Audio* d = device()) d->resume(voice_);
}

void AudioOutput::Stop() {
  state_ = State::Stopped;
  if (Audio* d = device()) d->stop(voice_);
}

}  // namespace brak
