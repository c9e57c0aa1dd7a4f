/*
 * Turns calls on numbered voices into OpenAL source and buffer operations. The constructor opens
 * the device and fills the one-shot pool; openVoice then gives a voice its own source, and
 * starting a clip looks the voice up, tells the listener, fetches or uploads the clip's buffer and
 * copies the voice's settings to the source that plays it. Volume, pitch and mute live in the
 * voice's record, so they hold without a device and carry over to later clips. Device work is
 * gated by use(), which is false when the constructor got no context.
 */
#include "backends/sdl/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace brak {
namespace {

// The header keeps both handles as void*, so it needs no OpenAL types; these two cast them back.
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Every source plays straight to the listener: no position, no distance fall-off.
void setUpSource(ALuint s) {
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0);
}

// The state starts as AL_STOPPED, so a query that fails and writes nothing reads as stopped.
ALint sourceState(ALuint s) {
  ALint st = AL_STOPPED;
  alGetSourcei(s, AL_SOURCE_STATE, &st);
  return st;
}

// NaN is caught first because std::clamp would pass it through: its comparisons with NaN are all
// false.
float clampedPitch(float p) {
  if (std::isnan(p)) return 1;
  return std::clamp(p, Audio::kMinPitch, Audio::kMaxPitch);
}

// With no sound card, libasound writes its own reports to stderr, several lines per attempt. While
// the device opens they are dropped, so that a missing device stays the one line we log. The
// library is loaded at run time, as OpenAL Soft itself loads it; without it there is nothing to
// quieten.
void dropAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// Silences ALSA for the lifetime of the object: the constructor installs the empty handler and the
// destructor takes it out, on every way out of the scope.
class QuietAlsa {
 public:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  QuietAlsa() {
    lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (lib_) set_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(dropAlsaReport);
  }
  ~QuietAlsa() {
    // Must come before dlclose, since set_ points into the library.
    if (set_) set_(nullptr);  // its own reporting again
    if (lib_) dlclose(lib_);
  }
  // A copy would reset the handler and close the library a second time.
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  void* lib_ = nullptr;
  SetHandler set_ = nullptr;
};

}  // namespace

OpenAlAudio::OpenAlAudio(const char* device, Listener onClipStarted) : listener_(std::move(onClipStarted)) {
  event_.reserve(64);
  ALCdevice* d = nullptr;
  ALCcontext* c = nullptr;
  {
    // OpenAL Soft's own error lines too (read once, at its first call; a caller's setting stands).
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    QuietAlsa quiet;
    d = alcOpenDevice(device);
    c = d ? alcCreateContext(d, nullptr) : nullptr;
  }
  // Either step can fail, so what was opened is undone here, context before device. The members
  // stay null, which makes available() and use() false and leaves the destructor nothing to do.
  if (!c || !alcMakeContextCurrent(c)) {
    if (c) alcDestroyContext(c);
    if (d) alcCloseDevice(d);
    logLine(d ? "audio: the sound device could not be started; the game runs silent"
              : "audio: no sound device; the game runs silent");
    return;
  }
  device_ = d;
  context_ = c;
  alDistanceModel(AL_NONE);
  alListenerf(AL_GAIN, 1);
  for (int k = 0; k < kOneShotSources; ++k) {
    ALuint s = 0;
    alGenSources(1, &s);
    // alGetError also clears the error, so a short pool is not blamed on a later call. The pool
    // may even end up empty, which playOneShot checks for.
    if (alGetError() != AL_NO_ERROR) break;  // fewer sources: fewer overlapping one-shots
    setUpSource(s);
    oneShots_.push_back({s, 0, 0});
  }
  buffers_.reserve(128);
}

OpenAlAudio::~OpenAlAudio() {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached to
  // a source.
  for (auto& v : voices_)
    if (v.source) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
  for (auto& o : oneShots_) {
    alSourceStop(o.source);
    alDeleteSources(1, &o.source);
  }
  // An entry of 0 marks a clip that stays silent and owns no buffer.
  for (auto& [clip, b] : buffers_)
    if (b) alDeleteBuffers(1, &b);
  // The context is released first, as it should not be current while it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx(context_));
  alcCloseDevice(dev(device_));
}

// The al* calls act on whichever context is current, so each method that touches the device asks
// here first, in case another one was made current in between.
bool OpenAlAudio::use() const {
  if (!context_) return false;
  if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
  return true;
}

// OpenAL holds an error until it is read, so the one logged may come from an earlier unchecked
// call than `what` names. Reading clears it even when nothing is logged.
bool OpenAlAudio::checkError(const char* what) {
  const ALenum e = alGetError();
  if (e == AL_NO_ERROR) return true;
  if (!errorLogged_) {
    // Once per device: a fault that repeats every frame must not flood the log.
    char line[96];
    std::snprintf(line, sizeof line, "audio: OpenAL error 0x%x in %s", static_cast<unsigned>(e), what);
    logLine(line);
    errorLogged_ = true;
  }
  return false;
}

// Voice numbers start at 1 and 0 means none: with three voices, 3 gives voices_[2] and 4 gives
// null, as does a closed voice. The pointer lasts until openVoice next grows the vector.
OpenAlAudio::VoiceState* OpenAlAudio::find(Voice v) {
  if (v == 0 || v > voices_.size() || !voices_[v - 1].open) return nullptr;
  return &voices_[v - 1];
}

const OpenAlAudio::VoiceState* OpenAlAudio::find(Voice v) const {
  return const_cast<OpenAlAudio*>(this)->find(v);
}

// Callers report before they check the device, so the listener hears of clip starts in a silent
// run too. The view it gets points into event_ and is overwritten by the next start.
void OpenAlAudio::started(const AudioClip& clip) {
  if (!listener_) return;
  // Built in a kept buffer: once it has grown to the longest name, a clip start allocates nothing.
  event_.assign("sound:");
  event_ += clip.name;
  listener_(event_);
}

// Mute is a gain of 0 on the source, while the record keeps its volume for unmuting.
void OpenAlAudio::apply(const VoiceState& s, std::uint32_t source) const {
  alSourcef(source, AL_GAIN, s.mute ? 0.0f : s.volume);
  alSourcef(source, AL_PITCH, clampedPitch(s.pitch));
}

// The cache is keyed by the clip's address, not its contents: a clip must stay in place while this
// device lives, and samples changed after the upload are not heard. Returns 0 for a silent clip.
std::uint32_t OpenAlAudio::buffer(const AudioClip& clip) {
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  ALuint b = 0;
  if (!clip.samples.empty() && clip.sampleRate > 0) {
    scratch_.resize(clip.samples.size());
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
      // Clamping keeps the product within -32767..32767, so the 16-bit cast cannot overflow; 2.0
      // becomes 32767, and NaN becomes silence.
      const float x = std::isnan(clip.samples[i]) ? 0.0f : std::clamp(clip.samples[i], -1.0f, 1.0f);
      scratch_[i] = static_cast<std::int16_t>(std::lrint(x * 32767.0f));
    }
    alGenBuffers(1, &b);
    if (checkError("alGenBuffers")) {
      alBufferData(b, AL_FORMAT_MONO16, scratch_.data(),
                   static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), clip.sampleRate);
      if (!checkError("alBufferData")) {
        alDeleteBuffers(1, &b);
        b = 0;
      }
    } else {
      b = 0;
    }
  }
  // A clip without samples (or one the device refused) stays silent, and is not tried again.
  buffers_.emplace(&clip, b);
  return b;
}

void OpenAlAudio::preload(const std::vector<const AudioClip*>& clips) {
  if (!use()) return;
  for (const AudioClip* c : clips)
    if (c) buffer(*c);
  // Frees the conversion space, sized by the longest clip; a clip first met later grows it again.
  scratch_.clear();
  scratch_.shrink_to_fit();
}

// Hands out a number even when there is no device or no source left: such a voice keeps its
// settings and reports its starts, but its main clip is silent.
Audio::Voice OpenAlAudio::openVoice(std::string_view name) {
  VoiceState s;
  s.open = true;
  s.name = std::string(name);
  if (use()) {
    ALuint src = 0;
    alGenSources(1, &src);
    if (checkError("alGenSources")) {
      setUpSource(src);
      s.source = src;
      apply(s, src);
    }
  }
  voices_.push_back(std::move(s));
  return static_cast<Voice>(voices_.size());
}

// The slot stays in voices_, closed, so the other voices' numbers remain valid and this one is not
// handed out again. stop comes first because it finds open voices only.
void OpenAlAudio::closeVoice(Voice v) {
  VoiceState* s = find(v);
  if (!s) return;
  stop(v);
  if (s->source && use()) alDeleteSources(1, &s->source);
  s->source = 0;
  s->open = false;
  for (auto& o : oneShots_)
    if (o.owner == v) o.owner = 0;
}

void OpenAlAudio::play(Voice v, const AudioClip& clip, bool loop) {
  VoiceState* s = find(v);
  if (!s) return;
  started(clip);
  if (!s->source || !use()) return;
  // A source takes a new buffer only when it is not playing or paused. Detaching the old one also
  // leaves the source empty if the new clip has no buffer.
  alSourceStop(s->source);
  alSourcei(s->source, AL_BUFFER, 0);
  const ALuint b = buffer(clip);
  if (!b) return;
  alSourcei(s->source, AL_BUFFER, static_cast<ALint>(b));
  alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  apply(*s, s->source);
  alSourcePlay(s->source);
  checkError("play");
}

void OpenAlAudio::playOneShot(Voice v, const AudioClip& clip) {
  VoiceState* s = find(v);
  if (!s) return;
  started(clip);
  if (oneShots_.empty() || !use()) return;
  const ALuint b = buffer(clip);
  if (!b) return;
  // A free source, or else the one that started first.
  OneShot* pick = nullptr;
  // Any source that is not playing counts as free, whoever owned it last.
  for (auto& o : oneShots_)
    if (sourceState(o.source) != AL_PLAYING) {
      pick = &o;
      break;
    }
  if (!pick)
    pick = &*std::min_element(oneShots_.begin(), oneShots_.end(),
                              [](const OneShot& a, const OneShot& c) { return a.startedAt < c.startedAt; });
  alSourceStop(pick->source);
  alSourcei(pick->source, AL_BUFFER, static_cast<ALint>(b));
  alSourcei(pick->source, AL_LOOPING, AL_FALSE);
  apply(*s, pick->source);
  alSourcePlay(pick->source);
  pick->owner = v;
  // A running count instead of a time: with starts 17, 2 and 3 all playing, 2 is the oldest and
  // gives way.
  pick->startedAt = ++oneShotCount_;
  checkError("playOneShot");
}

// Acts on the main clip alone; one-shots already started play on.
void OpenAlAudio::pause(Voice v) {
  VoiceState* s = find(v);
  if (!s || !s->source || !use()) return;
  if (sourceState(s->source) == AL_PLAYING) alSourcePause(s->source);
}

void OpenAlAudio::resume(Voice v) {
  VoiceState* s = find(v);
  if (!s || !s->source || !use()) return;
  // The check matters: alSourcePlay on a stopped source would start its clip again from the
  // beginning.
  if (sourceState(s->source) == AL_PAUSED) alSourcePlay(s->source);
}

void OpenAlAudio::stop(Voice v) {
  VoiceState* s = find(v);
  if (!s || !use()) return;
  if (s->source) alSourceStop(s->source);
  for (auto& o : oneShots_)
    if (o.owner == v) {
      alSourceStop(o.source);
      // No voice has number 0, so the source no longer follows this one.
      o.owner = 0;
    }
}

void OpenAlAudio::setVolume(Voice v, float volume) {
  VoiceState* s = find(v);
  if (!s) return;
  // NaN leaves the former volume in place.
  if (!std::isnan(volume)) s->volume = std::clamp(volume, 0.0f, 1.0f);
  applyAll(v);
}

void OpenAlAudio::setPitch(Voice v, float pitch) {
  VoiceState* s = find(v);
  if (!s) return;
  if (!std::isnan(pitch)) s->pitch = clampedPitch(pitch);
  applyAll(v);
}

void OpenAlAudio::setMute(Voice v, bool mute) {
  VoiceState* s = find(v);
  if (!s) return;
  s->mute = mute;
  applyAll(v);
}

// The main source and the voice's one-shots that still sound take the voice's settings.
void OpenAlAudio::applyAll(Voice v) {
  VoiceState* s = find(v);
  if (!s || !use()) return;
  if (s->source) apply(*s, s->source);
  // Finished one-shots are skipped, as playOneShot applies the settings anew when it takes their
  // source.
  for (auto& o : oneShots_)
    if (o.owner == v && sourceState(o.source) == AL_PLAYING) apply(*s, o.source);
}

OpenAlAudio::SourceState OpenAlAudio::state(Voice v) const {
  const VoiceState* s = find(v);
  if (!s || !s->source || !use()) return SourceState::Stopped;
  switch (sourceState(s->source)) {
    case AL_PLAYING:
      return SourceState::Playing;
    case AL_PAUSED:
      return SourceState::Paused;
    // Includes AL_INITIAL, the state of a source that has not played yet.
    default:
      return SourceState::Stopped;
  }
}

float OpenAlAudio::offsetSeconds(Voice v) const {
  const VoiceState* s = find(v);
  if (!s || !s->source || !use()) return 0;
  ALfloat t = 0;
  alGetSourcef(s->source, AL_SEC_OFFSET, &t);
  return t;
}

int OpenAlAudio::playingOneShots(Voice v) const {
  if (!find(v) || !use()) return 0;
  int n = 0;
  for (const auto& o : oneShots_)
    if (o.owner == v && sourceState(o.source) == AL_PLAYING) ++n;
  return n;
}

float OpenAlAudio::clipLength(const AudioClip& clip) const {
  if (!use()) return 0;
  const auto it = buffers_.find(&clip);
  if (it == buffers_.end() || !it->second) return 0;
  ALint size = 0, bits = 0, channels = 0, freq = 0;
  alGetBufferi(it->second, AL_SIZE, &size);
  alGetBufferi(it->second, AL_BITS, &bits);
  alGetBufferi(it->second, AL_CHANNELS, &channels);
  alGetBufferi(it->second, AL_FREQUENCY, &freq);
  // Rules out a division by zero if a query failed and left its 0.
  if (bits <= 0 || channels <= 0 || freq <= 0) return 0;
  // For 16-bit mono this is 2, so 88200 bytes at 44100 Hz last 88200 / 2 / 44100 = 1 second.
  const int frameBytes = bits / 8 * channels;  // whole bytes: 8 or 16 bits a sample
  return static_cast<float>(size) / static_cast<float>(frameBytes) / static_cast<float>(freq);
}

float OpenAlAudio::gain(Voice v) const {
  const VoiceState* s = find(v);
  if (!s || !s->source || !use()) return 0;
  ALfloat g = 0;
  alGetSourcef(s->source, AL_GAIN, &g);
  return g;
}

float OpenAlAudio::sourcePitch(Voice v) const {
  const VoiceState* s = find(v);
  if (!s || !s->source || !use()) return 0;
  ALfloat p = 0;
  alGetSourcef(s->source, AL_PITCH, &p);
  return p;
}

std::unique_ptr<OpenAlAudio> openSpeakers(const std::vector<const AudioClip*>& clips,
                                          OpenAlAudio::Listener onClipStarted) {
  auto audio = std::make_unique<OpenAlAudio>(nullptr, std::move(onClipStarted));
  // Checked before the preload; the silent object is dropped here together with the listener moved
  // into it.
  if (!audio->available()) return nullptr;
  audio->preload(clips);
  return audio;
}

}  // namespace brak
