// Farmland's choice between a tractor level and the field obstacles.
#include "track/spawn_manager_farmland.h"

namespace brak {

void SpawnManagerFarmland::InitObstacles() {
  isTractorLevel = levelSettings.obstacles.size() <= 1;
  if (isTractorLevel) {
    tuning.obstacleTemplate = 0;
    tuning.spin = ObstacleSpin{true, false, true, {0, 0, 0}};  // (0, 0, random)
  } else {
    tuning.obstacleTemplate = 2;
    tuning.spin = ObstacleSpin{};  // (random, 90, 90)
  }
  SpawnManagerCity::InitObstacles();
}

}  // namespace brak
