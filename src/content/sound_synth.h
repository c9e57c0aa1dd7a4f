// Small synthesis kit for the game's clips: seeded noise, oscillators, envelopes and filters
// that write float samples at one fixed rate. Everything is deterministic: the same call gives
// the same samples, bit for bit, on the same build.
//
// Sections: rate and buffers, noise, oscillators, filters, envelopes, buffer helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace brak::synth {

// ---- rate and buffers -----------------------------------------------------------------------

inline constexpr int kRate = 22050;  // samples per second, every clip
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

inline int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// ---- noise ----------------------------------------------------------------------------------

// xorshift64*: cheap, seeded, the same everywhere.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {
    if (s_ == 0) s_ = 1;
  }
  std::uint32_t bits() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return static_cast<std::uint32_t>((s_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // Uniform in [-1, 1).
  float white() { return static_cast<float>(static_cast<std::int32_t>(bits())) * (1.0f / 2147483648.0f); }
  // Uniform in [0, 1).
  float unit() { return static_cast<float>(bits() >> 8) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * unit(); }
  int range(int a, int b) {
    return b <= a ? a : a + static_cast<int>(bits() % static_cast<std::uint32_t>(b - a));
  }

 private:
  std::uint64_t s_;
};

// ---- oscillators ----------------------------------------------------------------------------

// Sine of a phase in cycles, through a table with linear interpolation (error below 1e-6).
inline constexpr int kSineTableSize = 4096;
extern const float* const kSineTable;  // kSineTableSize + 1 entries
inline float sine(float phaseCycles) {
  const float p = phaseCycles - std::floor(phaseCycles);
  const float x = p * kSineTableSize;
  int i = static_cast<int>(x);
  if (i >= kSineTableSize) i = kSineTableSize - 1;
  const float f = x - static_cast<float>(i);
  return kSineTable[i] + f * (kSineTable[i + 1] - kSineTable[i]);
}

// Band-limiting correction for the step of a saw or square (phase t in [0, 1), step dt).
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Organ };

// A phase accumulator that gives one sample of a waveform per call.
struct Osc {
  float phase = 0;  // cycles, in [0, 1)

  template <Wave W>
  float tick(float hz) {
    const float dt = hz / kRate;
    const float t = phase;
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    if constexpr (W == Wave::Sine) {
      return sine(t);
    } else if constexpr (W == Wave::Triangle) {
      return t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
    } else if constexpr (W == Wave::Saw) {
      return 2.0f * t - 1.0f - polyBlep(t, dt);
    } else if constexpr (W == Wave::Square || W == Wave::Pulse25) {
      constexpr float width = W == Wave::Square ? 0.5f : 0.25f;
      float v = t < width ? 1.0f : -1.0f;
      v += polyBlep(t, dt);
      float t2 = t + 1.0f - width;
      if (t2 >= 1.0f) t2 -= 1.0f;
      return v - polyBlep(t2, dt) - (2.0f * width - 1.0f);  // zero mean
    } else {                                                // Organ: three partials
      float t2 = 2 * t, t3 = 3 * t;
      t2 -= static_cast<float>(static_cast<int>(t2));
      t3 -= static_cast<float>(static_cast<int>(t3));
      return 0.6f * sine(t) + 0.3f * sine(t2) + 0.15f * sine(t3);
    }
  }

  float next(Wave w, float hz) {
    switch (w) {
      case Wave::Sine:
        return tick<Wave::Sine>(hz);
      case Wave::Triangle:
        return tick<Wave::Triangle>(hz);
      case Wave::Saw:
        return tick<Wave::Saw>(hz);
      case Wave::Square:
        return tick<Wave::Square>(hz);
      case Wave::Pulse25:
        return tick<Wave::Pulse25>(hz);
      case Wave::Organ:
        return tick<Wave::Organ>(hz);
    }
    return 0;
  }
};

// Calls f.template operator()<W>() with the waveform as a compile-time value, so that inner
// loops need no switch per sample.
template <class F>
decltype(auto) withWave(Wave w, F&& f) {
  switch (w) {
    case Wave::Sine:
      return f.template operator()<Wave::Sine>();
    case Wave::Triangle:
      return f.template operator()<Wave::Triangle>();
    case Wave::Saw:
      return f.template operator()<Wave::Saw>();
    case Wave::Square:
      return f.template operator()<Wave::Square>();
    case Wave::Pulse25:
      return f.template operator()<Wave::Pulse25>();
    case Wave::Organ:
      break;
  }
  return f.template operator()<Wave::Organ>();
}

// ---- filters --------------------------------------------------------------------------------

// One-pole low-pass; `a` from cutoff in Hz.
struct OnePole {
  float y = 0, a = 1;
  void setCutoff(float hz) { a = 1.0f - std::exp(-kTwoPi * hz / kRate); }
  float low(float x) { return y += a * (x - y); }
  float high(float x) { return x - low(x); }
};

// Removes the constant part (a one-pole high-pass near 20 Hz).
struct DcBlock {
  float x1 = 0, y1 = 0;
  float operator()(float x) {
    const float y = x - x1 + 0.995f * y1;
    x1 = x;
    y1 = y;
    return y;
  }
};

// State-variable filter (trapezoidal), stable under fast cutoff changes.
struct Svf {
  float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  float lp = 0, bp = 0, hp = 0;
  void set(float hz, float q) {
    const float limit = 0.45f * kRate;
    const float g = std::tan(kPi * std::fmin(std::fmax(hz, 10.0f), limit) / kRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void process(float v0) {
    const float v3 = v0 - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = v0 - k * v1 - v2;
  }
};

// ---- envelopes ------------------------------------------------------------------------------

// Attack-decay-sustain-release over a note of `length` seconds; t in seconds since its start.
struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.05f;
  float at(float t, float length) const {
    float v;
    if (t < attack)
      v = t * (1.0f / attack);
    else if (t < attack + decay)
      v = 1.0f - (1.0f - sustain) * (t - attack) * (1.0f / decay);
    else
      v = sustain;
    if (t > length) v *= std::fmax(0.0f, 1.0f - (t - length) * (1.0f / release));
    return v;
  }
  float total(float length) const { return length + release; }
};

// e^(-t / tau) stepped per sample.
struct Decay {
  float v, k;
  Decay(float start, float tauSeconds) : v(start), k(std::exp(-1.0f / (tauSeconds * kRate))) {}
  float next() {
    const float r = v;
    v *= k;
    return r;
  }
};

// ---- buffer helpers -------------------------------------------------------------------------

// Scales so that the largest magnitude is `peak` (a silent buffer stays silent).
void normalise(Buffer& b, float peak);
// Linear fades at both ends, in seconds.
void fadeEnds(Buffer& b, float inSeconds, float outSeconds);
// Turns a loop round (a circular shift, so it stays seamless) to start at the zero crossing nearest
// to silence within its first `maxShift` samples: playing it from silence does not click.
void startAtZeroCrossing(Buffer& loop, int maxShift);
// Soft saturation.
inline float softClip(float x) { return x / (1.0f + std::fabs(x)); }

}  // namespace brak::synth
