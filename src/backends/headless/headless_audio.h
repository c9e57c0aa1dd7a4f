// The headless audio device: plays nothing, but keeps every voice's state as a real device
// would (clip, loop, playing or paused, volume, pitch, mute) and reports each clip it starts,
// named after the clip, to a listener (the trace's "sound:CLIP").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace brak {

class HeadlessAudio final : public Audio {
 public:
  // What a voice holds, as a device would.
  struct VoiceState {
    std::string name;
    bool open = false;
    const AudioClip* clip = nullptr;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    std::uint32_t started = 0;  // clips started on this voice, one-shots included
  };

  // Called with "sound:CLIP" for every clip started, muted or not.
  using Listener = std::function<void(std::string_view)>;
  explicit HeadlessAudio(Listener onClipStarted = {}) : listener_(std::move(onClipStarted)) {
    event_.reserve(64);  // "sound:" and a clip's name, without allocating when a clip starts
  }

  Voice openVoice(std::string_view name) override;
  void closeVoice(Voice v) override;
  void play(Voice v, const AudioClip& clip, bool loop) override;
  void playOneShot(Voice v, const AudioClip& clip) override;
  void pause(Voice v) override;
  void resume(Voice v) override;
  void stop(Voice v) override;
  void setVolume(Voice v, float volume) override;
  void setPitch(Voice v, float pitch) override;
  void setMute(Voice v, bool mute) override;

  // A voice's state, or null for an unknown or closed voice.
  const VoiceState* voice(Voice v) const;
  // The open voice whose output is named `name`, or null.
  const VoiceState* voiceNamed(std::string_view name) const;
  std::uint32_t startedCount() const { return started_; }
  // Values handed to setPitch that were out of range or not finite (a device would reject them).
  std::uint32_t badPitchCount() const { return badPitches_; }

 private:
  VoiceState* find(Voice v);
  void started(const AudioClip& clip);

  Listener listener_;
  std::vector<VoiceState> voices_;  // voice v is voices_[v - 1]
  std::uint32_t started_ = 0;
  std::uint32_t badPitches_ = 0;
  std::string event_;  // reused, so that reporting a clip does not allocate once warmed up
};

}  // namespace brak
