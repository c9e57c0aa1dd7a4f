// The autopilot: plays a level like a player would, so that soak tests, benchmarks and attract
// mode can run long. It looks at the obstacles ahead of the car and holds the steering button of
// the free side, through the same named-widget pointer actions a player's touches give. It only
// reads the world; it never writes game state.
#pragma once

#include <vector>

#include "platform/world.h"

namespace brak {

class Autopilot {
 public:
  // Called once per frame, before the world's frame, so that its presses land in that frame.
  void drive(World& world);
  bool enabled = true;

 private:
  enum class Side { None, Left, Right };
  void hold(World& world, Side side);
  Side held_ = Side::None;
  std::vector<GameObject*> found_;  // reused every frame
};

}  // namespace brak
