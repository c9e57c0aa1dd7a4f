// The one-shot clips: the run's effects (turbo, exhaust, crash, pickups, hits, geese) and the
// interface sounds (clicks, note runs, bells, the roulette's ratchet).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/sound_clips.h"

namespace brak::content::clips {

using namespace synth;

// ---- effects --------------------------------------------------------------------------------

// Blow-off valve: a hiss that falls in pitch, with the flutter of the valve and a faint whistle.
Buffer turboBlowSound() {
  const int n = samplesFor(0.8);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(101);
  Svf f;
  Osc whistle;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    if ((i & 15) == 0) f.set(3800.0f * std::exp(-t * 1.6f) + 900.0f, 1.4f);
    f.process(rng.white());
    const float env = std::min(1.0f, t / 0.012f) * std::exp(-t * 4.5f);
    const float flutter = 0.65f + 0.35f * sine(t * (28.0f - 10.0f * t));
    const float w = 0.08f * whistle.next(Wave::Sine, 2900.0f - 900.0f * t) * std::exp(-t * 6.0f);
    b[static_cast<std::size_t>(i)] = env * (f.bp * flutter + w);
  }
  normalise(b, 0.75f);
  fadeEnds(b, 0.002f, 0.05f);
  return b;
}

// Exhaust pops: a few short bursts, each a low thump with a crackle on top.
float exhaustPopSeconds(int variant) { return 0.35f + 0.05f * static_cast<float>(variant); }
Buffer exhaustPop(int variant) {
  const float seconds = exhaustPopSeconds(variant);
  const int n = samplesFor(seconds);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(200 + static_cast<std::uint64_t>(variant));
  const int pops = 1 + variant;
  for (int p = 0; p < pops; ++p) {
    const int start = p == 0 ? 0 : samplesFor(rng.range(0.04f, 0.09f) * static_cast<float>(p) + 0.02f);
    const float amp = p == 0 ? 1.0f : rng.range(0.45f, 0.8f);
    const float thumpHz = rng.range(55.0f, 85.0f);
    OnePole lp;
    lp.setCutoff(rng.range(1500.0f, 3200.0f));
    Osc o;
    const int len = samplesFor(0.18);
    for (int i = 0; i < len && start + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float thump =
          o.next(Wave::Sine, thumpHz * (1.0f + 2.0f * std::exp(-t * 60.0f))) * std::exp(-t * 30.0f);
      const float crackle = lp.low(rng.white() * (rng.unit() < 0.3f ? 3.0f : 0.6f)) * std::exp(-t * 45.0f);
      b[static_cast<std::size_t>(start) + static_cast<std::size_t>(i)] +=
          amp * (0.9f * thump + 1.2f * crackle);
    }
  }
  normalise(b, 0.8f);
  fadeEnds(b, 0.001f, 0.03f);
  return b;
}

// A crash: a heavy impact, a second smaller one, bent metal ringing and glass falling.
Buffer crashSound() {
  const int n = samplesFor(1.8);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(300);
  OnePole lp, lp2;
  lp.setCutoff(1800);
  lp2.setCutoff(900);
  Osc thump, thump2;
  const float metalHz[5] = {417, 1133, 1871, 2731, 3390};
  Osc metal[5];
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float x = thump.next(Wave::Sine, 45.0f + 90.0f * std::exp(-t * 25.0f)) * std::exp(-t * 7.0f);
    x += 0.9f * lp.low(rng.white()) * std::exp(-t * 5.0f);
    const float t2 = t - 0.22f;
    if (t2 > 0) {
      x += 0.6f * thump2.next(Wave::Sine, 70.0f + 60.0f * std::exp(-t2 * 30.0f)) * std::exp(-t2 * 12.0f);
      x += 0.5f * lp2.low(rng.white()) * std::exp(-t2 * 9.0f);
    }
    for (int k = 0; k < 5; ++k)
      x += 0.12f * metal[k].next(Wave::Sine, metalHz[k] * (1.0f + 0.01f * sine(t * 7.0f))) *
           std::exp(-t * (2.2f + static_cast<float>(k)));
    b[static_cast<std::size_t>(i)] = x;
  }
  // Glass: short bright pings scattered over the first second.
  for (int k = 0; k < 28; ++k) {
    const int start = samplesFor(rng.range(0.05f, 1.1f));
    const float hz = rng.range(2500.0f, 5200.0f);
    const float amp = rng.range(0.05f, 0.15f);
    Osc o;
    for (int i = 0, len = samplesFor(0.08); i < len && start + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      b[static_cast<std::size_t>(start) + static_cast<std::size_t>(i)] +=
          amp * o.next(Wave::Sine, hz) * std::exp(-t * 60.0f);
    }
  }
  for (float& x : b) x = softClip(1.4f * x);
  normalise(b, 0.85f);
  fadeEnds(b, 0.001f, 0.2f);
  return b;
}

namespace {

// A run of short notes (MIDI numbers) of one waveform, each decaying; used by several sounds.
void addNotes(Buffer& b, const std::vector<float>& notes, float step, float noteSeconds, Wave w,
              float decayPerSecond, float gain, float start = 0) {
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const int s = samplesFor(start + step * static_cast<float>(k));
    const int len = samplesFor(noteSeconds);
    Osc o;
    const float hz = midiToHz(notes[k]);
    for (int i = 0; i < len && s + i < static_cast<int>(b.size()); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float env = std::min(1.0f, t / 0.004f) * std::exp(-t * decayPerSecond);
      b[static_cast<std::size_t>(s) + static_cast<std::size_t>(i)] += gain * env * o.next(w, hz);
    }
  }
}

}  // namespace

// A coin: two quick bright notes, the second ringing.
Buffer coinSoundClip() {
  Buffer b(static_cast<std::size_t>(samplesFor(0.4)));
  addNotes(b, {83}, 0, 0.075f, Wave::Pulse25, 8, 0.5f);
  addNotes(b, {88}, 0, 0.33f, Wave::Pulse25, 9, 0.5f, 0.07f);
  normalise(b, 0.7f);
  fadeEnds(b, 0.001f, 0.03f);
  return b;
}

// A power-up: a rising arpeggio over a sweeping shimmer.
Buffer powerUpClip() {
  Buffer b(static_cast<std::size_t>(samplesFor(0.7)));
  addNotes(b, {72, 76, 79, 84, 88, 91}, 0.055f, 0.25f, Wave::Square, 10, 0.3f);
  Osc o;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    b[i] += 0.15f * o.next(Wave::Triangle, 400.0f + 1800.0f * t) * std::exp(-t * 3.0f);
  }
  normalise(b, 0.7f);
  fadeEnds(b, 0.002f, 0.08f);
  return b;
}

// A zombie hit: a dull thud and a wet squelch that falls in pitch.
Buffer zombieHitClip() {
  const int n = samplesFor(0.5);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(500);
  Svf f;
  Osc o, growl;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    if ((i & 15) == 0) f.set(900.0f * std::exp(-t * 5.0f) + 150.0f, 5.0f);
    f.process(rng.white());
    float x = o.next(Wave::Sine, 40.0f + 70.0f * std::exp(-t * 20.0f)) * std::exp(-t * 14.0f);
    x += 1.4f * f.bp * std::min(1.0f, t / 0.01f) * std::exp(-t * 7.0f);
    x += 0.25f * growl.next(Wave::Saw, 95.0f - 40.0f * t) * std::exp(-t * 6.0f) * std::min(1.0f, t / 0.05f);
    b[static_cast<std::size_t>(i)] = softClip(1.5f * x);
  }
  normalise(b, 0.8f);
  fadeEnds(b, 0.001f, 0.05f);
  return b;
}

// A turn 360: a whoosh that sweeps up and back down (a full circle) over a rising tone.
Buffer turn360Clip() {
  const int n = samplesFor(0.9);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(600);
  Svf f;
  Osc o;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(n);
    if ((i & 15) == 0) f.set(350.0f + 2800.0f * std::sin(kPi * x), 2.0f);
    f.process(rng.white());
    const float env = std::sin(kPi * x);
    b[static_cast<std::size_t>(i)] = env * (0.9f * f.bp + 0.2f * o.next(Wave::Triangle, 300.0f + 600.0f * x));
  }
  normalise(b, 0.7f);
  return b;
}

// A ball kick: a short thump with a leathery slap.
Buffer ballHitClip() {
  const int n = samplesFor(0.3);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(700);
  OnePole lp;
  lp.setCutoff(2500);
  Osc o;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float x = o.next(Wave::Sine, 70.0f + 160.0f * std::exp(-t * 35.0f)) * std::exp(-t * 18.0f);
    x += 0.7f * lp.low(rng.white()) * std::exp(-t * 70.0f);
    b[static_cast<std::size_t>(i)] = x;
  }
  normalise(b, 0.8f);
  fadeEnds(b, 0.001f, 0.03f);
  return b;
}

// Goose honks: a nasal buzz through two formants, each honk gliding up and down.
float gooseCackleSeconds(int variant) { return 0.7f + 0.15f * static_cast<float>(variant); }
Buffer gooseCackle(int variant) {
  const float seconds = gooseCackleSeconds(variant);
  const int n = samplesFor(seconds);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(800 + static_cast<std::uint64_t>(variant));
  const int honks = 2 + variant;
  float at = 0.01f;
  for (int h = 0; h < honks; ++h) {
    const float len = rng.range(0.09f, 0.16f);
    const float base = rng.range(300.0f, 420.0f);
    const int s = samplesFor(at);
    const int m = samplesFor(len);
    Osc o;
    Svf f1, f2;
    f1.set(rng.range(650.0f, 800.0f), 6.0f);
    f2.set(rng.range(1200.0f, 1500.0f), 8.0f);
    for (int i = 0; i < m && s + i < n; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(m);
      const float hz = base * (1.0f + 0.25f * std::sin(kPi * x) - 0.1f * x);
      const float src = o.next(Wave::Saw, hz) + 0.2f * rng.white();
      f1.process(src);
      f2.process(src);
      const float env = std::sin(kPi * std::min(1.0f, x * 1.2f));
      b[static_cast<std::size_t>(s) + static_cast<std::size_t>(i)] += env * (f1.bp + 0.7f * f2.bp);
    }
    at += len + rng.range(0.04f, 0.1f);
    if (at > seconds - 0.1f) break;
  }
  for (float& x : b) x = softClip(2.0f * x);
  normalise(b, 0.75f);
  fadeEnds(b, 0.002f, 0.03f);
  return b;
}

// A camera hit: a flat smack and a crack of glass.
Buffer cameraHitClip() {
  const int n = samplesFor(0.6);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(900);
  OnePole hp;
  hp.setCutoff(2500);
  Osc o;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float x = o.next(Wave::Sine, 90.0f + 120.0f * std::exp(-t * 40.0f)) * std::exp(-t * 25.0f);
    x += 0.8f * hp.high(rng.white()) * std::exp(-t * 12.0f) * (rng.unit() < 0.15f ? 2.0f : 0.5f);
    b[static_cast<std::size_t>(i)] = x;
  }
  normalise(b, 0.8f);
  fadeEnds(b, 0.0005f, 0.05f);
  return b;
}

// ---- interface sounds -----------------------------------------------------------------------

// A short click: a bright blip with a tick of noise.
Buffer clickClip(float hz, float seconds, std::uint64_t seed) {
  const int n = samplesFor(seconds);
  Buffer b(static_cast<std::size_t>(n));
  Noise rng(seed);
  Osc o;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    b[static_cast<std::size_t>(i)] =
        o.next(Wave::Sine, hz * (1.0f + 0.5f * std::exp(-t * 200.0f))) * std::exp(-t * 45.0f) +
        0.3f * rng.white() * std::exp(-t * 400.0f);
  }
  normalise(b, 0.6f);
  fadeEnds(b, 0.0005f, 0.01f);
  return b;
}

Buffer notesClip(float seconds, const std::vector<float>& notes, float step, float noteSeconds, Wave w,
                 float decay, float peak) {
  Buffer b(static_cast<std::size_t>(samplesFor(seconds)));
  addNotes(b, notes, step, noteSeconds, w, decay, 0.4f);
  normalise(b, peak);
  fadeEnds(b, 0.001f, 0.02f);
  return b;
}

// A bell: two-operator frequency modulation with a decaying index.
Buffer bellClip(float seconds, float note, float peak) {
  const int n = samplesFor(seconds);
  Buffer b(static_cast<std::size_t>(n));
  const float hz = midiToHz(note);
  Osc car, mod;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float index = 2.5f * std::exp(-t * 8.0f);  // brightness, falling as the bell rings
    const float m = index * mod.next(Wave::Sine, hz * 3.5f);
    const float s = sine(car.phase + m / kTwoPi);
    car.next(Wave::Sine, hz);
    b[static_cast<std::size_t>(i)] = s * std::min(1.0f, t / 0.002f) * std::exp(-t * 7.0f);
  }
  normalise(b, peak);
  fadeEnds(b, 0.0f, 0.03f);
  return b;
}

// The roulette starting: a ratchet whose clicks speed up.
Buffer startSpinClip() {
  const int n = samplesFor(0.9);
  Buffer b(static_cast<std::size_t>(n));
  float at = 0;
  float gap = 0.09f;
  while (at < 0.85f) {
    const int s = samplesFor(at);
    Osc o;
    for (int i = 0, len = samplesFor(0.02); i < len && s + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      b[static_cast<std::size_t>(s) + static_cast<std::size_t>(i)] +=
          o.next(Wave::Square, 1500.0f + 800.0f * at) * std::exp(-t * 250.0f);
    }
    at += gap;
    gap = std::max(0.025f, gap * 0.85f);
  }
  normalise(b, 0.55f);
  fadeEnds(b, 0.0f, 0.02f);
  return b;
}

}  // namespace brak::content::clips
