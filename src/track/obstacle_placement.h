// Where across the road a recycled obstacle goes: the placement ladder that every spawner shares
// (wall-tap windows, then a turn-360 stretch, then a pillar stretch, then the free row), with the
// rows and stretch lengths that differ between spawners passed in, and the draw of its x.
#pragma once

namespace brak {

class Random;

// An x range in the form the spawners pass it: which sides are open (0 or 1) and how far, in
// road units. The range runs from -(leftPosition x leftBound) to rightPosition x rightBound.
struct ObstacleRow {
  int leftPosition = 1;
  int rightPosition = 1;
  float leftBound = 0;
  float rightBound = 0;
};

// The side of the wall-tap window the distance travelled lies in: +1 left, -1 right, 0 none. The
// next segment counts once past `startOffset`, the current one while before `finishOffset`; the
// next segment is looked at first, and a left segment before a right one. Sides are +1 for a
// "Wall Tap Left" segment, -1 for "Wall Tap Right", 0 for a plain one.
int wallTapWindowSide(int nextSide, int currentSide, float travelled, float startOffset, float finishOffset);

// What differs between spawners in the ladder.
struct PlacementLadder {
  ObstacleRow leftWindow;   // in a left wall-tap window
  ObstacleRow rightWindow;  // in a right one
  ObstacleRow turn360;      // during a turn-360 stretch
  int turn360Rows = 5;      // recycled obstacles a turn-360 stretch lasts
  int pillarRows = 4;       // and a pillar stretch
  float bound = 14;         // B: a pillar stretch keeps to one side, this far
};

// The stretch state the ladder reads and counts down (the spawner's own fields).
struct PlacementStretch {
  bool& is360;
  bool& isPillar;
  int& limitObstaclesCount;
  int pillarSide;  // `random`: 1 after a left pillar, 0 after a right one
};

// Where the obstacle being recycled goes: its row, and whether it keeps to the row's edges (a
// turn-360 stretch was under way when it was recycled outside a wall-tap window; inside one the
// window's row keeps the wall's side clear, stretch or not).
struct ObstaclePlacement {
  ObstacleRow row;
  bool edges = false;
};

// The placement of the obstacle being recycled; a stretch's row also counts it, and the last row
// of a stretch ends it. A wall-tap window wins over a stretch and does not count it. `freeRow` is taken when
// no window or stretch applies.
ObstaclePlacement chooseObstacleRow(const PlacementLadder& ladder, int windowSide, PlacementStretch stretch,
                                    const ObstacleRow& freeRow);

// Draws the obstacle's x. With `edges` the x lies on one edge of the row or the other, each with
// probability one half, so that the middle stays free for the turn-360 manoeuvre.
float drawObstacleX(Random& rnd, const ObstaclePlacement& placement);

}  // namespace brak
