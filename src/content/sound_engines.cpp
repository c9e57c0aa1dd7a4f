// The engine clips: an acceleration sweep and a top-speed loop for each engine family.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "content/sound_clips.h"

namespace brak::content::clips {

using namespace synth;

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

namespace {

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

}  // namespace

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

}  // namespace brak::content::clips
