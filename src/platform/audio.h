// Audio: clips, the device service that plays them, and the audio outputs that behaviours hold.
// A clip is an asset with a name (the field that holds it, such as "coinSound") and a length in
// seconds. An AudioOutput is a behaviour on a scene object, like a loudspeaker: it plays one
// clip at a time (once or looped) plus any number of overlapping one-shots, and can pause,
// continue, stop, mute, and take a volume and a pitch. Its group gain (the player's volume for
// music or for effects) scales its own volume: the device plays the product of the two. The Audio service
// (world().service<Audio>()) is the device behind the outputs; with no service the outputs keep their state
// and stay silent.
//
// Sections: AudioClip, Audio (the device service), AudioOutput (the behaviour).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace brak {

// ---- AudioClip ------------------------------------------------------------------------------

// A sound asset. Clips live as long as the program (content makes them once), so outputs and
// behaviours hold them by plain pointer.
struct AudioClip {
  std::string name;            // the field that holds it; the trace names started clips by it
  float length = 0;            // seconds at pitch 1
  int sampleRate = 0;          // samples per second of `samples`; 0 when there are none
  std::vector<float> samples;  // mono, -1 to 1; may be empty (a device then plays silence)
};

// ---- Audio ----------------------------------------------------------------------------------

// The device. One voice per AudioOutput; the output tells it every change. Calls with voice 0
// or an unknown voice do nothing.
class Audio {
 public:
  using Voice = std::uint32_t;

  // The pitch range a voice accepts; AudioOutput clamps to it before the device sees a value.
  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 3.0f;

  virtual ~Audio() = default;

  // A new voice, silent and stopped, with volume 1, pitch 1 and not muted. `name` is the
  // output's object name, for diagnostics.
  virtual Voice openVoice(std::string_view name) = 0;
  virtual void closeVoice(Voice v) = 0;

  // Starts `clip` from its beginning, replacing what the voice played (one-shots go on).
  virtual void play(Voice v, const AudioClip& clip, bool loop) = 0;
  // Plays `clip` once over whatever the voice plays; several may overlap.
  virtual void playOneShot(Voice v, const AudioClip& clip) = 0;
  // Holds the voice's main clip where it stands, and continues it from there.
  virtual void pause(Voice v) = 0;
  virtual void resume(Voice v) = 0;
  // Ends the main clip and every one-shot of the voice.
  virtual void stop(Voice v) = 0;

  virtual void setVolume(Voice v, float volume) = 0;  // 0 to 1
  virtual void setPitch(Voice v, float pitch) = 0;    // within [kMinPitch, kMaxPitch]
  // A muted voice goes on playing, silently: sounds started while muted stay silent.
  virtual void setMute(Voice v, bool mute) = 0;
};

// ---- AudioOutput ----------------------------------------------------------------------------

// The loudspeaker behaviour. Its settings are editor values: set them on the template or the
// scene object; they reach the device when the output is created and whenever they change.
class AudioOutput : public BehaviourOf<AudioOutput> {
 public:
  enum class State : std::uint8_t { Stopped, Playing, Paused };

  AudioOutput() = default;
  AudioOutput(const AudioOutput& o);  // a copy opens its own voice

  const AudioClip* clip() const { return clip_; }
  // Changing the clip stops what was playing; the new clip waits for Play.
  void setClip(const AudioClip* clip);
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1; NaN is ignored
  float groupGain() const { return groupGain_; }
  void setGroupGain(float gain);  // clamped to 0..1; NaN is ignored
  float pitch() const { return pitch_; }
  // Clamped to [Audio::kMinPitch, Audio::kMaxPitch]; +inf gives the top, -inf the bottom, and
  // NaN leaves the pitch as it is.
  void setPitch(float pitch);
  bool mute() const { return mute_; }
  void setMute(bool mute);

  // Starts the clip from its beginning (looped when `loop`). Without a clip nothing happens.
  void Play();
  // Plays `clip` once over the main clip, at this output's volume, pitch and mute.
  void PlayOneShot(const AudioClip* clip);
  // Pause holds a playing clip; UnPause continues a paused one. Otherwise they do nothing.
  void Pause();
  void UnPause();
  void Stop();

  // The state that the last call left: a clip that ended by itself still reads Playing.
  State state() const { return state_; }
  bool isPaused() const { return state_ == State::Paused; }
  // Clips started on this output since it was created, one-shots included.
  std::uint32_t startedCount() const { return started_; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Audio* device() const;
  const AudioClip* clip_ = nullptr;
  bool loop_ = false;
  float volume_ = 1;
  float groupGain_ = 1;
  float pitch_ = 1;
  bool mute_ = false;
  State state_ = State::Stopped;
  std::uint32_t started_ = 0;
  Audio::Voice voice_ = 0;
  Audio* device_ = nullptr;  // the service the voice came from
};

}  // namespace brak
