/*
 * Turns a 64-bit seed into a repeatable stream of 32-bit numbers, the xoshiro128** generator, and
 * shapes it into integers and floats. Those ranged and float forms draw from next(), which moves
 * the one shared state, so the order of calls decides what each caller gets.
 */
#include "platform/random.h"

namespace brak {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = splitmix(x), b = splitmix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::next() {
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int a, int b) {
  // An empty or reversed range gives a back without a draw, so the stream does not move; otherwise
  // b itself never comes out.
  if (b <= a) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Lemire's multiply-shift with rejection: exactly uniform over the span.
  std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // The threshold is 2^32 mod span: for a span of 6 it is 4, so a low word under 4 is drawn
    // again.
    const std::uint32_t threshold = static_cast<std::uint32_t>((0x1'0000'0000ull - span) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(a + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
  // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out.
  return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) {
  const float v = value();
  // The top value returns b itself, since a + (b - a) may round to a neighbour of it.
  return v >= 1.0f ? b : a + (b - a) * v;
}

}  // namespace brak
