// The desktop sound device, through OpenAL Soft. Every voice (one per AudioOutput) owns one
// source for its main clip; one-shots come from a small shared pool of sources, so several can
// overlap, and each follows the volume, pitch and mute of the voice that started it. Clips become
// 16-bit mono buffers, uploaded once (preload them at start so that a running level allocates
// nothing). With no device the game runs silent: construction logs one line and every call
// then does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace brak {

class OpenAlAudio final : public Audio {
 public:
  // How many one-shots may sound at once, over all voices; a further one replaces the oldest.
  static constexpr int kOneShotSources = 16;

  // Called with "sound:CLIP" for every clip started, as the headless device does.
  using Listener = std::function<void(std::string_view)>;

  // Opens `device` (null: the default device). ALSOFT_DRIVERS=null gives a silent device that
  // still plays in real time, which the tests use.
  explicit OpenAlAudio(const char* device = nullptr, Listener onClipStarted = {});
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  // False when no device could be opened: the game then runs silent.
  bool available() const { return context_ != nullptr; }

  // Uploads clips now instead of on their first play.
  void preload(const std::vector<const AudioClip*>& clips);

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

  // What the device reports, for tests and diagnostics.
  enum class SourceState { Stopped, Playing, Paused };
  SourceState state(Voice v) const;    // the voice's main clip
  float offsetSeconds(Voice v) const;  // playing position in the main clip, in clip seconds
  int playingOneShots(Voice v) const;  // one-shots of the voice still sounding
  // Seconds of a clip as the device holds it (from its buffer), 0 before it is uploaded or with
  // no device.
  float clipLength(const AudioClip& clip) const;
  float gain(Voice v) const;  // the main source's gain: 0 when muted
  float sourcePitch(Voice v) const;

 private:
  struct VoiceState {
    bool open = false;
    std::uint32_t source = 0;
    float volume = 1, pitch = 1;
    bool mute = false;
    std::string name;
  };
  struct OneShot {
    std::uint32_t source = 0;
    Voice owner = 0;
    std::uint64_t startedAt = 0;  // order of starting, to find the oldest
  };

  VoiceState* find(Voice v);
  const VoiceState* find(Voice v) const;
  bool use() const;  // makes this device's context current; false with no device
  void applyAll(Voice v);
  std::uint32_t buffer(const AudioClip& clip);
  void apply(const VoiceState& s, std::uint32_t source) const;
  void started(const AudioClip& clip);
  bool checkError(const char* what);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  Listener listener_;
  std::vector<VoiceState> voices_;  // voice v is voices_[v - 1]
  std::vector<OneShot> oneShots_;
  std::uint64_t oneShotCount_ = 0;
  std::unordered_map<const AudioClip*, std::uint32_t> buffers_;
  std::vector<std::int16_t> scratch_;  // 16-bit samples on their way to a buffer
  std::string event_;                  // the last "sound:CLIP" reported
  bool errorLogged_ = false;
};

// The sound device of a windowed run, with `clips` uploaded so that no clip is converted while a
// level runs; null when there is no device (the constructor has logged the one line), and the
// caller keeps its silent device.
std::unique_ptr<OpenAlAudio> openSpeakers(const std::vector<const AudioClip*>& clips,
                                          OpenAlAudio::Listener onClipStarted = {});

}  // namespace brak
