// Waits in unscaled (real) seconds: they keep running while the global time scale is 0, so the
// finish and pause panels, the fader and the menus animate with the game frozen.
#pragma once

#include "platform/sequence.h"

namespace brak {

struct TimeScaleIndependentWait {
  // Finishes on the first frame at which the real time has reached its start plus `time`.
  static Sequence WaitForRealSeconds(float time) { co_await Wait::RealSeconds(time); }
};

}  // namespace brak
