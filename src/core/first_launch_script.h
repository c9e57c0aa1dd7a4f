// Puts the saved state back into the state of a first start. No game code calls it; it is an
// operation to bind to a control or a scene event (a support or test hook).
#pragma once

#include <vector>

#include "core/saved_state_init.h"
#include "core/types.h"
#include "platform/behaviour.h"
#include "platform/world.h"

namespace brak {

class FirstLaunchScript : public BehaviourOf<FirstLaunchScript> {
 public:
  int carsLength = 0;               // catalogue entries to reset
  std::vector<QuestInfo> quests;    // the quest list
  std::vector<LevelSettings> cars;  // the car catalogue

  void SetFirstStart() { setFirstStart(world().store(), carsLength, quests, cars); }
};

}  // namespace brak
