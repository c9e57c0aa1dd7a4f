/*
 * Fills the sine lookup table once and finishes clips in place: scaling to a peak, fading the ends
 * and choosing where a loop starts. The sine function in the header reads the table through
 * kSineTable, so it must not run in another file's static initialisers, which may come before the
 * table is filled.
 */
#include "content/sound_synth.h"

#include <algorithm>
#include <array>

namespace brak::synth {
namespace {

// The extra last entry lets the interpolation read i + 1 at the top index.
struct SineTable {
  std::array<float, kSineTableSize + 1> v{};
  SineTable() {
    for (int i = 0; i <= kSineTableSize; ++i)
      v[static_cast<std::size_t>(i)] =
          static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineTableSize));
  }
};

const SineTable kTable;

}  // namespace

const float* const kSineTable = kTable.v.data();

void normalise(Buffer& b, float peak) {
  float m = 0;
  for (float x : b) m = std::max(m, std::fabs(x));
  // Avoids dividing by zero on silent or empty buffers.
  if (m <= 0) return;
  const float k = peak / m;
  for (float& x : b) x *= k;
}

void fadeEnds(Buffer& b, float inSeconds, float outSeconds) {
  const int n = static_cast<int>(b.size());
  const int fi = std::min(n, samplesFor(inSeconds));
  const int fo = std::min(n, samplesFor(outSeconds));
  for (int i = 0; i < fi; ++i)
    b[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(fi);
  for (int i = 0; i < fo; ++i)
    b[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(fo);
}

void startAtZeroCrossing(Buffer& loop, int maxShift) {
  const std::size_t n = loop.size();
  if (n < 2) return;
  const std::size_t limit = std::min(n, static_cast<std::size_t>(std::max(maxShift, 1)));
  std::size_t best = 0;
  float bestLevel = std::fabs(loop[0]);
  // At k = 0 the sample before is the loop's last one. Without a quieter crossing, best stays 0
  // and nothing moves.
  for (std::size_t k = 0; k < limit; ++k) {
    const float before = loop[(k + n - 1) % n];
    if ((before < 0) != (loop[k] < 0) && std::fabs(loop[k]) < bestLevel) {
      best = k;
      bestLevel = std::fabs(loop[k]);
    }
  }
  std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
}

}  // namespace brak::synth
