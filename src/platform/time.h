// The frame loop's clocks, as game code reads them.
#pragma once

#include <cstdint>

namespace brak {

struct Time {
  // The physics step, in scaled seconds.
  static constexpr float fixedDeltaTime = 0.02f;

  float deltaTime = 0;          // scaled seconds of this frame; the physics step inside physics steps
  float unscaledDeltaTime = 0;  // real seconds of this frame
  double time = 0;              // scaled seconds since boot
  double realtimeSinceStartup = 0;
  std::uint64_t frameCount = 0;
};

}  // namespace brak
