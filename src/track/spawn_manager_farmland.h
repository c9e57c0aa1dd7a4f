// Farmland: a car with a single obstacle template makes a tractor level, whose one template
// cycles and spins about its own height axis only; other cars send their third template.
#pragma once

#include "track/spawn_manager_city.h"

namespace brak {

class SpawnManagerFarmland : public BehaviourOf<SpawnManagerFarmland, SpawnManagerCity> {
 public:
  bool isTractorLevel = false;

  void InitObstacles() override;
};

}  // namespace brak
