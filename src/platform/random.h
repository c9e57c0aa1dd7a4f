// The one source of random draws. Every draw of the game comes from here, so a seed replays a
// run exactly. The generator is xoshiro128** seeded through splitmix64, with our own mapping to
// ranges (the standard distributions differ between library versions).
#pragma once

#include <array>
#include <cstdint>

namespace brak {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  // An integer from a to b - 1, each equally likely. Gives a when b <= a.
  int range(int a, int b);
  // A real from a to b, both ends included.
  float range(float a, float b);
  // A real from 0 to 1, both ends included.
  float value();

  std::uint32_t next();

  // The generator's whole state: a run saved with it draws the same numbers when put back.
  using State = std::array<std::uint32_t, 4>;
  State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
  void setState(const State& s) {
    for (std::size_t i = 0; i < 4; ++i) s_[i] = s[i];
  }

 private:
  std::uint32_t s_[4];
};

}  // namespace brak
