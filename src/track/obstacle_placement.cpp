// The placement ladder shared by the spawners.
#include "track/obstacle_placement.h"

#include "platform/random.h"

namespace brak {

// Both limits are strict: at exactly startOffset the next segment does not count yet. With next 1,
// current -1, start 100 and finish 120, a distance of 100 gives -1 and 110 gives 1.
int wallTapWindowSide(int nextSide, int currentSide, float travelled, float startOffset, float finishOffset) {
  const int next = travelled > startOffset ? nextSide : 0;
  const int current = travelled < finishOffset ? currentSide : 0;
  if (next > 0) return 1;
  if (next < 0) return -1;
  if (current > 0) return 1;
  if (current < 0) return -1;
  return 0;
}

ObstaclePlacement chooseObstacleRow(const PlacementLadder& ladder, int windowSide, PlacementStretch stretch,
                                    const ObstacleRow& freeRow) {
  // A window's row is the side away from the wall the car rides: mirrored onto the other edge
  // it would lie on that wall, so within a window a turn-360 stretch keeps the window's row.
  if (windowSide > 0) return {ladder.leftWindow, false};
  if (windowSide < 0) return {ladder.rightWindow, false};
  const bool edges = stretch.is360;
  if (stretch.is360) {
    if (++stretch.limitObstaclesCount >= ladder.turn360Rows) {
      stretch.is360 = false;
      stretch.limitObstaclesCount = 0;
    }
    return {ladder.turn360, edges};
  }
  if (stretch.isPillar) {
    if (++stretch.limitObstaclesCount >= ladder.pillarRows) {
      stretch.isPillar = false;
      stretch.limitObstaclesCount = 0;
    }
    return {{stretch.pillarSide != 0 ? 1 : 0, stretch.pillarSide == 0 ? 1 : 0, ladder.bound, ladder.bound},
            edges};
  }
  return {freeRow, edges};
}

float drawObstacleX(Random& rnd, const ObstaclePlacement& placement) {
  const ObstacleRow& row = placement.row;
  float lower = -(static_cast<float>(row.leftPosition) * row.leftBound);
  float upper = static_cast<float>(row.rightPosition) * row.rightBound;
  // With both sides open and bounds 14 left and 10 right, x falls in -14 to -10 or 10 to 14.
  if (placement.edges) {
    if (rnd.value() < 0.5f) {
      upper = -upper;
    } else {
      lower = static_cast<float>(row.leftPosition) * row.rightBound;
      upper = static_cast<float>(row.rightPosition) * row.leftBound;
    }
  }
  return rnd.range(lower, upper);
}

}  // namespace brak
