// The synthesised clips.
//
// Sections: engines (acceleration sweeps and top-speed loops), effects (turbo, exhaust, crash,
// pickups, geese), interface sounds, music (one loop per level and one for the menus), the bank.
#include "content/sounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "content/sound_cache.h"
#include "content/sound_synth.h"
#include "platform/log.h"

namespace brak::content {
namespace {

using namespace synth;

// Writes `b` onto the 16-bit grid, as the device will play it.
AudioClip toClip(std::string name, Buffer b) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = kRate;
  c.length = static_cast<float>(b.size()) / kRate;
  c.samples = std::move(b);
  for (float& x : c.samples)
    x = static_cast<float>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f)) / 32767.0f;
  return c;
}

// ---- engines --------------------------------------------------------------------------------

// One engine family. The firing pulses excite an exhaust resonance (the body of the sound) and a
// higher rasp; uneven pulse strengths between cylinders give each family its character.
struct EngineVoice {
  int cylinders;
  std::array<int, 8> bank;  // which exhaust bank each firing in order feeds (0 or 1)
  float bodyHz[2];          // exhaust resonance per bank
  float raspHz;             // rasp resonance at top revs
  float pulseTau;           // seconds a firing pulse lasts
  float drive;              // saturation
  float jitter;             // pulse strength variation between firings
  float raspMix;
  float loRpm, hiRpm, loopRpm;
  float sweepSeconds;  // the acceleration sweep: its length sets the engine pitch at run start
  std::uint64_t seed;
};

// Inline four: bright and raspy, high revs.
const EngineVoice kL4{
    4, {0, 0, 0, 0, 0, 0, 0, 0}, {240, 240}, 1900, 0.0012f, 2.6f, 0.06f, 0.55f, 2400, 7400, 7000, 2.8f, 41};
// Inline six: smooth, even and silky.
const EngineVoice kL6{
    6, {0, 0, 0, 0, 0, 0, 0, 0}, {190, 190}, 1350, 0.0016f, 1.5f, 0.02f, 0.35f, 2100, 6900, 6600, 2.9f, 61};
// Cross-plane V8: each bank fires unevenly (left right right left right left left right), which
// gives the burble; low and heavy.
const EngineVoice kV8{
    8, {0, 1, 1, 0, 1, 0, 0, 1}, {105, 132}, 900, 0.0024f, 3.2f, 0.10f, 0.30f, 1600, 6200, 5900, 2.7f, 81};

// Renders an engine whose crank position (in 720-degree cycles) at sample i is cyclePos(i), for
// i from -warm to n-1; the first `warm` samples let the resonances settle and are dropped.
// `noise` is read with its index modulo its size, so a periodic run stays periodic.
template <class CyclePos, class RevsNorm>
Buffer renderEngine(const EngineVoice& e, int n, int warm, CyclePos cyclePos, RevsNorm revs,
                    const Buffer& noise, int loopCycles) {
  Buffer out(static_cast<std::size_t>(n));
  Svf body[2], rasp[2];
  OnePole hiss;
  hiss.setCutoff(3000);
  DcBlock dc;
  float env[2] = {0, 0};
  const float envK = std::exp(-1.0f / (e.pulseTau * kRate));
  long long lastEvent = static_cast<long long>(std::floor(cyclePos(-warm - 1) * e.cylinders));
  const auto ns = static_cast<long long>(noise.size());
  for (int i = -warm; i < n; ++i) {
    const float r = revs(i);  // 0 at low revs, 1 at the top
    if (((i + warm) & 31) == 0) {
      for (int k = 0; k < 2; ++k) {
        body[k].set(e.bodyHz[k] * (0.85f + 0.3f * r), 2.2f);
        rasp[k].set(e.raspHz * (0.7f + 0.3f * r), 3.5f);
      }
    }
    const long long event = static_cast<long long>(std::floor(cyclePos(i) * e.cylinders));
    while (lastEvent < event) {
      ++lastEvent;
      const long long cyl = ((lastEvent % e.cylinders) + e.cylinders) % e.cylinders;
      long long cycle =
          lastEvent >= 0 ? lastEvent / e.cylinders : -((-lastEvent + e.cylinders - 1) / e.cylinders);
      if (loopCycles > 0) cycle = ((cycle % loopCycles) + loopCycles) % loopCycles;
      // A fixed per-cylinder strength plus a per-cycle variation, both from a hash (no state).
      std::uint64_t h = static_cast<std::uint64_t>(cycle) * 0x9E3779B97F4A7C15ull ^
                        static_cast<std::uint64_t>(cyl + 1) * 0xBF58476D1CE4E5B9ull ^ e.seed;
      h ^= h >> 31;
      h *= 0x94D049BB133111EBull;
      h ^= h >> 29;
      const float var = static_cast<float>(h & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
      const float perCyl = 1.0f + 0.5f * e.jitter * static_cast<float>((cyl * 7) % 5 - 2) / 2.0f;
      const int b = e.bank[static_cast<std::size_t>(cyl)];
      env[b] = std::max(env[b], perCyl * (1.0f + e.jitter * var));
    }
    const float nz = noise[static_cast<std::size_t>(((i % ns) + ns) % ns)];
    float y = 0;
    for (int k = 0; k < 2; ++k) {
      const float x = env[k] * (0.75f + 0.25f * nz);
      env[k] *= envK;
      body[k].process(x);
      rasp[k].process(x);
      y += body[k].bp + e.raspMix * rasp[k].bp;
    }
    y = softClip(e.drive * dc(y));
    y += 0.04f * (0.3f + r) * hiss.high(nz);
    if (i >= 0) out[static_cast<std::size_t>(i)] = y;
  }
  return out;
}

// The engine drones under everything else, so it stays below the one-shots.
constexpr float kEnginePeak = 0.5f;

Buffer noiseTable(int n, std::uint64_t seed) {
  Buffer t(static_cast<std::size_t>(n));
  Noise rng(seed);
  for (float& x : t) x = rng.white();
  return t;
}

// Revs rise from low to high over the clip, quickly at first and then more slowly; the car
// replays it once per gear. It fades at both ends, so the repeat is a clean shift.
Buffer engineSweep(const EngineVoice& e) {
  const int n = samplesFor(e.sweepSeconds);
  const int warm = samplesFor(0.25);
  // Crank position and revs per sample, from -warm - 1 on.
  std::vector<double> pos(static_cast<std::size_t>(n + warm + 1));
  std::vector<float> revs(pos.size());
  const auto slot = [warm](int i) {  // of sample i in pos and revs
    const int k = i + warm + 1;
    return static_cast<std::size_t>(k);
  };
  double p = 0;
  for (int i = -warm - 1; i < n; ++i) {
    const double x = std::clamp(static_cast<double>(i) / n, 0.0, 1.0);
    const double shape = std::pow(x, 0.75);
    const std::size_t k = slot(i);
    pos[k] = p;
    revs[k] = static_cast<float>(shape);
    p += (e.loRpm + (e.hiRpm - e.loRpm) * shape) / 120.0 / kRate;
  }
  const Buffer noise = noiseTable(n, e.seed);
  Buffer b = renderEngine(
      e, n, warm, [&](int i) { return pos[slot(i)]; }, [&](int i) { return revs[slot(i)]; }, noise, 0);
  normalise(b, kEnginePeak);
  fadeEnds(b, 0.012f, 0.012f);
  return b;
}

// Steady top revs with a slow waver. The revs are rounded so that a whole number of engine
// cycles fits the loop, and the waver and noise repeat with it: the loop is exactly periodic.
Buffer engineLoop(const EngineVoice& e, double seconds) {
  const int n = samplesFor(seconds);
  const int cycles = static_cast<int>(std::lround(e.loopRpm / 120.0 * n / kRate));
  const double waver = 0.012 * cycles / (2.0 * 2.0 * std::numbers::pi);
  auto pos = [&](int i) {
    const double x = static_cast<double>(i) / n;
    return cycles * x + waver * std::sin(2.0 * 2.0 * std::numbers::pi * x);
  };
  const Buffer noise = noiseTable(n, e.seed + 7);
  Buffer b = renderEngine(
      e, n, n / 4, pos, [](int) { return 1.0f; }, noise, cycles);
  normalise(b, kEnginePeak);
  startAtZeroCrossing(b, n);
  return b;
}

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

// ---- music ----------------------------------------------------------------------------------

using Scale = std::array<int, 7>;
constexpr Scale kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr Scale kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr Scale kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr Scale kPhrygianDominant{0, 1, 4, 5, 7, 8, 10};
constexpr Scale kHarmonicMinor{0, 2, 3, 5, 7, 8, 11};
constexpr Scale kLydian{0, 2, 4, 6, 7, 9, 11};
constexpr Scale kDoubleHarmonic{0, 1, 4, 5, 7, 8, 11};

// Drum patterns over one bar of 16 steps: kick, snare, hat ('x' hit, 'o' soft hit).
struct Drums {
  const char* kick;
  const char* snare;
  const char* hat;
};
constexpr Drums kFourFloor{"x...x...x...x...", "....x.......x...", "..x...x...x...x."};
constexpr Drums kRock{"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."};
constexpr Drums kHalfTime{"x.........x.....", "........x.......", "x...x...x...x..."};
constexpr Drums kBreak{"x.....x...x.....", "....x..o.o..x...", "x.xox.x.x.xox.x."};
constexpr Drums kOneDrop{"........x.......", "........x.......", "..x...x...x...x."};
constexpr Drums kTechno{"x...x...x...x...", "....x.......x...", "oxoxoxoxoxoxoxox"};
constexpr Drums kSparse{"x.......x.......", "................", "....x.......x..."};
constexpr Drums kShuffle{"x.....x...x.....", "....x.......x..o", "x.ox.ox.ox.ox.ox"};

struct MusicStyle {
  int bpm;
  int root;  // MIDI note of the bass root
  Scale scale;
  std::array<int, 4> chords;  // scale degree of each bar's chord
  Wave lead, bass;
  Drums drums;
  const char* bassLine;  // 16 steps: 'x' root, 'o' octave, '5' fifth, '.' rest
  bool pad, arp, pentatonic;
  float density;  // chance of a melody note on a strong step
  std::uint64_t seed;
};

// One style per level, by Levels value, then the menus.
const std::array<MusicStyle, kLevelCount + 1> kMusic{{
    {118,
     45,
     kMinor,
     {0, 5, 2, 6},
     Wave::Square,
     Wave::Saw,
     kFourFloor,
     "x.o.x.o.x.o.x.o.",
     true,
     false,
     false,
     0.55f,
     1},  // City
    {128,
     40,
     kMinor,
     {0, 3, 5, 4},
     Wave::Saw,
     Wave::Square,
     kRock,
     "xxxxxxxxxxxxxxxx",
     false,
     true,
     false,
     0.5f,
     2},  // Bridge
    {112,
     43,
     kMajor,
     {0, 3, 0, 4},
     Wave::Triangle,
     Wave::Triangle,
     kRock,
     "x...5...x...5...",
     false,
     false,
     true,
     0.6f,
     3},  // Farmland
    {150,
     42,
     kMinor,
     {5, 6, 0, 4},
     Wave::Saw,
     Wave::Saw,
     kFourFloor,
     "xoxoxoxoxoxoxoxo",
     true,
     true,
     false,
     0.6f,
     4},  // Touge
    {100,
     38,
     kPhrygianDominant,
     {0, 1, 0, 6},
     Wave::Organ,
     Wave::Square,
     kHalfTime,
     "x..x..x...x..x..",
     false,
     false,
     false,
     0.45f,
     5},  // Wardesert
    {96,
     41,
     kHarmonicMinor,
     {0, 3, 4, 0},
     Wave::Organ,
     Wave::Sine,
     kShuffle,
     "x.....x.x.....x.",
     true,
     false,
     false,
     0.4f,
     6},  // Zombieland
    {108,
     39,
     kDoubleHarmonic,
     {0, 1, 6, 0},
     Wave::Pulse25,
     Wave::Triangle,
     kBreak,
     "x..x..x.x..x..x.",
     false,
     false,
     false,
     0.55f,
     7},  // Desert
    {140,
     40,
     kMixolydian,
     {0, 6, 3, 0},
     Wave::Saw,
     Wave::Saw,
     kRock,
     "x.x.x.x.x.x.5.o.",
     false,
     false,
     true,
     0.5f,
     8},  // Rally
    {90,
     43,
     kMajor,
     {0, 3, 4, 3},
     Wave::Organ,
     Wave::Sine,
     kOneDrop,
     "x..x..5.....x.o.",
     true,
     false,
     true,
     0.45f,
     9},  // Port
    {132,
     45,
     kMajor,
     {0, 5, 3, 4},
     Wave::Square,
     Wave::Square,
     kRock,
     "x.xox.xox.xox.xo",
     false,
     false,
     true,
     0.55f,
     10},  // AuBeach
    {104,
     38,
     kMinor,
     {0, 3, 6, 2},
     Wave::Triangle,
     Wave::Sine,
     kSparse,
     "x.......5.......",
     true,
     true,
     false,
     0.45f,
     11},  // RusWinter
    {100,
     41,
     kLydian,
     {0, 3, 1, 4},
     Wave::Triangle,
     Wave::Sine,
     kHalfTime,
     "x.....x...5.....",
     true,
     false,
     true,
     0.4f,
     12},  // SurfSpot
    {160,
     45,
     kMinor,
     {0, 0, 5, 6},
     Wave::Pulse25,
     Wave::Saw,
     kTechno,
     "xxoxxxoxxxoxxxox",
     false,
     true,
     false,
     0.5f,
     13},  // Formula1
    {120,
     44,
     kLydian,
     {0, 1, 0, 4},
     Wave::Sine,
     Wave::Triangle,
     kSparse,
     "x.......x...5...",
     true,
     true,
     false,
     0.45f,
     14},  // SkyRocks
    {110,
     48,
     kMajor,
     {0, 5, 3, 4},
     Wave::Pulse25,
     Wave::Triangle,
     kFourFloor,
     "x...x.o.x...x.o.",
     true,
     false,
     true,
     0.5f,
     15},  // menus
}};

constexpr int kBars = 4;
constexpr int kStepsPerBar = 16;

int stepSamples(const MusicStyle& s) { return static_cast<int>(std::lround(kRate * 15.0 / s.bpm)); }

float degreeNote(const MusicStyle& s, int degree, int octave) {
  const int oct = (degree >= 0 ? degree / 7 : -((-degree + 6) / 7)) + octave;
  const int d = ((degree % 7) + 7) % 7;
  return static_cast<float>(s.root + 12 * oct + s.scale[static_cast<std::size_t>(d)]);
}

// A pitched voice into a loop buffer, wrapping.
void loopTone(Buffer& b, int start, float seconds, float hz, Wave w, const Adsr& env, float gain,
              float cutoff, float detune = 0) {
  const int n = samplesFor(env.total(seconds));
  const std::size_t size = b.size();
  std::size_t at = static_cast<std::size_t>(start) % size;
  withWave(w, [&]<Wave W>() {
    Osc o1, o2;
    o2.phase = 0.37f;
    OnePole lp;
    lp.setCutoff(cutoff);
    const float inv = 1.0f / kRate;
    const float hz2 = hz * (1.0f + detune);
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) * inv;
      float s = o1.tick<W>(hz);
      if (detune != 0) s = 0.5f * (s + o2.tick<W>(hz2));
      b[at] += gain * env.at(t, seconds) * lp.low(s);
      if (++at == size) at = 0;
    }
  });
}

// Adds samples into a loop buffer from `start` on, wrapping past the end.
class LoopWriter {
 public:
  LoopWriter(Buffer& b, int start) : b_(b), at_(static_cast<std::size_t>(start) % b.size()) {}
  void add(float x) {
    b_[at_] += x;
    if (++at_ == b_.size()) at_ = 0;
  }

 private:
  Buffer& b_;
  std::size_t at_;
};

void kick(Buffer& b, int start, float gain) {
  Osc o;
  LoopWriter w(b, start);
  Decay pitch(110.0f, 1.0f / 35.0f), amp(gain, 1.0f / 11.0f);
  for (int i = 0, len = samplesFor(0.3); i < len; ++i)
    w.add(amp.next() * o.tick<Wave::Sine>(45.0f + pitch.next()));
}

void snare(Buffer& b, int start, float gain, Noise& rng) {
  Svf f;
  f.set(1900, 0.8f);
  Osc o;
  LoopWriter w(b, start);
  Decay noise(0.8f * gain, 1.0f / 18.0f), tone(0.4f * gain, 1.0f / 30.0f);
  for (int i = 0, len = samplesFor(0.2); i < len; ++i) {
    f.process(rng.white());
    w.add(noise.next() * f.bp + tone.next() * o.tick<Wave::Sine>(185.0f));
  }
}

void hat(Buffer& b, int start, float gain, Noise& rng) {
  OnePole lp;
  lp.setCutoff(6000);
  LoopWriter w(b, start);
  Decay amp(gain, 1.0f / 90.0f);
  for (int i = 0, len = samplesFor(0.05); i < len; ++i) {
    const float x = rng.white();
    w.add(amp.next() * (x - lp.low(x)));
  }
}

// A feedback echo on a loop buffer; two passes let the echoes that cross the end settle at the
// beginning.
void loopEcho(Buffer& b, int delay, float feedback, float wet) {
  const std::size_t n = b.size();
  const auto d = static_cast<std::size_t>(delay) % n;
  Buffer y = b;
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t from = n - d;
    for (std::size_t i = 0; i < n; ++i) {
      y[i] = b[i] + feedback * y[from];
      if (++from == n) from = 0;
    }
  }
  for (std::size_t i = 0; i < n; ++i) b[i] = (1.0f - wet) * b[i] + wet * y[i];
}

// Four bars: drums, a bass line on each bar's chord, an optional pad and arpeggio, and a
// two-bar melody drawn from the chord and the scale, played twice with a changed ending.
Buffer musicLoop(const MusicStyle& s) {
  const int step = stepSamples(s);
  const int steps = kBars * kStepsPerBar;
  Buffer b(static_cast<std::size_t>(step * steps));
  Buffer lead(b.size());
  Noise rng(0xC0FFEEull + s.seed * 7919);
  const float stepSeconds = static_cast<float>(step) / kRate;

  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = s.chords[static_cast<std::size_t>(bar)];
    const int barStart = bar * kStepsPerBar * step;
    for (int k = 0; k < kStepsPerBar; ++k) {
      const int at = barStart + k * step;
      const auto idx = static_cast<std::size_t>(k);
      if (s.drums.kick[idx] != '.') kick(b, at, s.drums.kick[idx] == 'x' ? 0.55f : 0.3f);
      if (s.drums.snare[idx] != '.') snare(b, at, s.drums.snare[idx] == 'x' ? 0.4f : 0.2f, rng);
      if (s.drums.hat[idx] != '.') hat(b, at, s.drums.hat[idx] == 'x' ? 0.16f : 0.08f, rng);
      const char bl = s.bassLine[idx];
      if (bl != '.') {
        const float note = degreeNote(s, chord, 0) + (bl == 'o' ? 12.0f : 0.0f) + (bl == '5' ? 7.0f : 0.0f);
        int len = 1;
        while (k + len < kStepsPerBar && s.bassLine[idx + static_cast<std::size_t>(len)] == '.' && len < 4)
          ++len;
        loopTone(b, at, stepSeconds * static_cast<float>(len) * 0.9f, midiToHz(note), s.bass,
                 Adsr{0.004f, 0.08f, 0.6f, 0.03f}, 0.32f, 700.0f);
      }
      if (s.arp) {
        const int tone = (k % 4 == 3) ? 4 : (k % 4) * 2;  // root, third, fifth, fifth
        loopTone(lead, at, stepSeconds * 0.5f, midiToHz(degreeNote(s, chord + tone, 2)), Wave::Pulse25,
                 Adsr{0.002f, 0.05f, 0.3f, 0.03f}, 0.07f, 3500.0f);
      }
    }
    if (s.pad)
      for (int tone = 0; tone <= 4; tone += 2)
        loopTone(b, barStart, stepSeconds * kStepsPerBar, midiToHz(degreeNote(s, chord + tone, 1)), Wave::Saw,
                 Adsr{0.12f, 0.3f, 0.7f, 0.25f}, 0.07f, 1200.0f, 0.006f);
  }

  // The melody: two bars drawn once, repeated, with the last bar's second half redrawn.
  struct Note {
    int step, length, degree;
  };
  std::vector<Note> melody;
  auto draw = [&](int from, int to, int& degree) {
    for (int k = from; k < to;) {
      const int bar = k / kStepsPerBar;
      const int chord = s.chords[static_cast<std::size_t>(bar)];
      const bool strong = k % 4 == 0;
      const float chance = strong ? s.density : s.density * (k % 2 == 0 ? 0.5f : 0.25f);
      if (rng.unit() < chance) {
        if (strong) {
          const int tones[3] = {chord, chord + 2, chord + 4};
          int best = tones[0];
          for (int t : tones)
            for (int o = -7; o <= 7; o += 7)
              if (std::abs(t + o - degree) < std::abs(best - degree)) best = t + o;
          degree = best;
        } else {
          degree += rng.range(-2, 3);
        }
        if (s.pentatonic) {
          const int d = ((degree % 7) + 7) % 7;
          if (d == 3 || d == 6) degree += 1;  // skip the fourth and the seventh
        }
        degree = std::clamp(degree, -2, 11);
        const int len = rng.range(1, 4);
        melody.push_back({k, len, degree});
        k += len;
      } else {
        ++k;
      }
    }
  };
  int degree = 4;
  draw(0, 2 * kStepsPerBar, degree);
  const std::size_t motif = melody.size();
  for (std::size_t i = 0; i < motif; ++i)
    if (melody[i].step < 3 * kStepsPerBar + 8 - 2 * kStepsPerBar)
      melody.push_back({melody[i].step + 2 * kStepsPerBar, melody[i].length, melody[i].degree});
  draw(3 * kStepsPerBar + 8, 4 * kStepsPerBar, degree);
  for (const Note& m : melody)
    loopTone(lead, m.step * step, stepSeconds * static_cast<float>(m.length) * 0.85f,
             midiToHz(degreeNote(s, m.degree, 2)), s.lead, Adsr{0.006f, 0.1f, 0.6f, 0.08f}, 0.16f, 4000.0f);

  loopEcho(lead, 3 * step, 0.3f, 0.3f);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] += lead[i];
  normalise(b, 0.8f);
  startAtZeroCrossing(b, samplesFor(0.02));  // a shift of at most 20 ms: the beat stays put
  return b;
}

// ---- the bank -------------------------------------------------------------------------------

struct Job {
  AudioClip* clip;
  const char* name;
  int samples;  // how many `make` gives: the clip's length is known without making it
  std::function<Buffer()> make;
};

void fill(std::vector<Job>& jobs, bool withSamples) {
  if (!withSamples) {
    for (const Job& j : jobs) {
      j.clip->name = j.name;
      j.clip->length = static_cast<float>(j.samples) / kRate;
    }
    return;
  }
  // The clips are independent, so they are made on a few threads; each is deterministic on its
  // own, so the order does not matter.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++)
      *jobs[i].clip = toClip(jobs[i].name, jobs[i].make());
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

}  // namespace

namespace {
// Every clip of the bank, with how it is made.
std::vector<Job> jobsFor(SoundBank& s) {
  std::vector<Job> jobs;
  auto add = [&](AudioClip& c, const char* name, int samples, std::function<Buffer()> make) {
    jobs.push_back({&c, name, samples, std::move(make)});
  };
  // The longest first, so that the threads finish together.
  for (int l = 0; l <= kLevelCount; ++l) {
    AudioClip& c = l < kLevelCount ? s.levelSounds[static_cast<std::size_t>(l)] : s.levelSound;
    add(c, l < kLevelCount ? "levelSounds" : "levelSound",
        stepSamples(kMusic[static_cast<std::size_t>(l)]) * kBars * kStepsPerBar,
        [l] { return musicLoop(kMusic[static_cast<std::size_t>(l)]); });
  }
  const EngineVoice* engines[3] = {&kL4, &kL6, &kV8};
  for (std::size_t e = 0; e < 3; ++e) {
    add(s.carEngineClips[e], "carEngineClips", samplesFor(engines[e]->sweepSeconds),
        [v = engines[e]] { return engineSweep(*v); });
    add(s.carEngineLoop[e], "carEngineLoop", samplesFor(2.0),
        [v = engines[e]] { return engineLoop(*v, 2.0); });
  }
  for (int k = 0; k < 3; ++k) {
    add(s.exhaust[static_cast<std::size_t>(k)], "exhaust", samplesFor(exhaustPopSeconds(k)),
        [k] { return exhaustPop(k); });
    add(s.gooseCackles[static_cast<std::size_t>(k)], "gooseCackles", samplesFor(gooseCackleSeconds(k)),
        [k] { return gooseCackle(k); });
  }
  add(s.crashClip, "crashClip", samplesFor(1.8), crashSound);
  add(s.turboBlow, "turboBlow", samplesFor(0.8), turboBlowSound);
  add(s.coinSound, "coinSound", samplesFor(0.4), coinSoundClip);
  add(s.zombieHitSound, "zombieHitSound", samplesFor(0.5), zombieHitClip);
  add(s.powerUpSound, "powerUpSound", samplesFor(0.7), powerUpClip);
  add(s.turn360Sound, "turn360Sound", samplesFor(0.9), turn360Clip);
  add(s.ballHitSound, "ballHitSound", samplesFor(0.3), ballHitClip);
  add(s.playerCameraHitSound, "playerCameraHitSound", samplesFor(0.6), cameraHitClip);
  add(s.highScoreSound, "highScoreSound", samplesFor(1.4f), [] {
    return notesClip(1.4f, {72, 76, 79, 84, 79, 84, 88}, 0.12f, 0.6f, Wave::Square, 4, 0.7f);
  });
  add(s.newCarSound, "newCarSound", samplesFor(1.2f), [] {
    return notesClip(1.2f, {67, 72, 76, 79, 84}, 0.1f, 0.7f, Wave::Pulse25, 3.5f, 0.7f);
  });
  add(s.gotItTutorialSound, "gotItTutorialSound", samplesFor(0.45f),
      [] { return bellClip(0.45f, 84, 0.6f); });
  add(s.startSpinSound, "startSpinSound", samplesFor(0.9), startSpinClip);
  add(s.pauseTapSound, "pauseTapSound", samplesFor(0.15f), [] { return clickClip(520, 0.15f, 1001); });
  add(s.backSound, "backSound", samplesFor(0.18f), [] {
    return notesClip(0.18f, {81, 76}, 0.07f, 0.1f, Wave::Triangle, 25, 0.6f);
  });
  add(s.playSound, "playSound", samplesFor(0.3f), [] {
    return notesClip(0.3f, {76, 83}, 0.08f, 0.2f, Wave::Triangle, 15, 0.65f);
  });
  add(s.playButtonSound, "playButtonSound", samplesFor(0.3f), [] {
    return notesClip(0.3f, {76, 83}, 0.08f, 0.2f, Wave::Triangle, 15, 0.65f);
  });
  add(s.startGameSound, "startGameSound", samplesFor(0.5f), [] {
    return notesClip(0.5f, {72, 79, 84}, 0.08f, 0.35f, Wave::Square, 9, 0.65f);
  });
  add(s.groupsCarSound, "groupsCarSound", samplesFor(0.06f), [] { return clickClip(1700, 0.06f, 1002); });
  add(s.nextCarSound, "nextCarSound", samplesFor(0.12f), [] { return clickClip(1300, 0.12f, 1003); });
  add(s.likeUsSound, "likeUsSound", samplesFor(0.15f), [] {
    return notesClip(0.15f, {84, 91}, 0.05f, 0.1f, Wave::Sine, 25, 0.6f);
  });
  add(s.muteSound, "muteSound", samplesFor(0.1f), [] { return clickClip(900, 0.1f, 1004); });
  const struct {
    AudioClip* clip;
    const char* name;
  } clicks[] = {
      {&s.resultButtonSound, "resultButtonSound"},     {&s.carsButtonSound, "carsButtonSound"},
      {&s.rouletteButtonSound, "rouletteButtonSound"}, {&s.facebookButtonSound, "facebookButtonSound"},
      {&s.settingsButtonSound, "settingsButtonSound"}, {&s.creditsSound, "creditsSound"},
      {&s.soundtrackSound, "soundtrackSound"},         {&s.specialThanksSound, "specialThanksSound"}};
  for (const auto& c : clicks)
    add(*c.clip, c.name, samplesFor(0.09f), [] { return clickClip(1150, 0.09f, 1000); });
  return jobs;
}

std::vector<ExpectedClip> expected(const std::vector<Job>& jobs) {
  std::vector<ExpectedClip> list;
  list.reserve(jobs.size());
  for (const Job& j : jobs) list.push_back({j.name, j.samples, j.clip});
  return list;
}
}  // namespace

SoundBank makeSounds(bool withSamples) {
  SoundBank s;
  std::vector<Job> jobs = jobsFor(s);
  fill(jobs, withSamples);
  return s;
}

SoundBank makeSoundsCached(const std::filesystem::path& cacheDir, SoundCacheUse* use) {
  SoundBank s;
  std::vector<Job> jobs = jobsFor(s);
  const std::vector<ExpectedClip> clips = expected(jobs);
  const auto file = soundCacheFile(cacheDir, kSoundSynthVersion);
  std::string why;
  const CacheRead read = readSoundCache(file, kSoundSynthVersion, kRate, clips, why);
  if (read == CacheRead::Loaded) {
    if (use) *use = SoundCacheUse::Read;
    return s;
  }
  if (read == CacheRead::Broken)
    logLine("sounds: the cache file " + file.string() + " is broken (" + why +
            "); synthesising the clips again");
  fill(jobs, true);
  if (!writeSoundCache(file, kSoundSynthVersion, kRate, clips, why))
    logLine("sounds: the clips cannot be kept in " + file.string() + " (" + why + ")");
  if (use) *use = read == CacheRead::Broken ? SoundCacheUse::Replaced : SoundCacheUse::Made;
  return s;
}

namespace {
bool samplesWanted = true;
std::filesystem::path cacheFolder;
}  // namespace

void setSoundSamplesWanted(bool wanted) { samplesWanted = wanted; }
void setSoundCacheDir(std::filesystem::path dir) { cacheFolder = std::move(dir); }

const SoundBank& sounds() {
  static const SoundBank bank =
      samplesWanted && !cacheFolder.empty() ? makeSoundsCached(cacheFolder) : makeSounds(samplesWanted);
  return bank;
}

std::vector<const AudioClip*> SoundBank::all() const {
  std::vector<const AudioClip*> v = {
      &pauseTapSound,  &highScoreSound, &playerCameraHitSound, &resultButtonSound, &coinSound,
      &zombieHitSound, &powerUpSound,   &turn360Sound,         &ballHitSound,      &gotItTutorialSound};
  for (const auto& c : levelSounds) v.push_back(&c);
  v.push_back(&turboBlow);
  v.push_back(&crashClip);
  for (const auto* a : {&carEngineClips, &carEngineLoop, &exhaust, &gooseCackles})
    for (const auto& c : *a) v.push_back(&c);
  for (const AudioClip* c : {&groupsCarSound, &backSound, &playSound, &nextCarSound, &startSpinSound,
                             &startGameSound, &newCarSound, &levelSound, &playButtonSound, &carsButtonSound,
                             &rouletteButtonSound, &facebookButtonSound, &settingsButtonSound, &muteSound,
                             &creditsSound, &likeUsSound, &soundtrackSound, &specialThanksSound})
    v.push_back(c);
  return v;
}

bool isLoopClip(const SoundBank& bank, const AudioClip& clip) {
  auto in = [&](const auto& a) {
    for (const auto& c : a)
      if (&c == &clip) return true;
    return false;
  };
  return in(bank.levelSounds) || in(bank.carEngineClips) || in(bank.carEngineLoop) ||
         &clip == &bank.levelSound;
}

}  // namespace brak::content
