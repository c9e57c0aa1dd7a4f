// The placement ladder that every spawner shares: which wall-tap window applies, how stretches
// count down and end, and where the x is drawn.
#include "track/obstacle_placement.h"

#include <gtest/gtest.h>

#include "platform/random.h"

namespace brak {
namespace {

TEST(PlacementLadder, TheWallTapWindowLooksAtTheNextSegmentFirstAndLeftBeforeRight) {
  struct Case {
    int next, current;
    float travelled;
    int side;
  };
  // Window: the next segment from 100 on, the current one until 150.
  constexpr Case kCases[] = {
      {1, 0, 101, 1},  {-1, 0, 101, -1}, {1, 0, 100, 0}, {0, 1, 149, 1}, {0, -1, 149, -1},
      {0, -1, 150, 0}, {-1, 1, 120, -1}, {-1, 1, 99, 1}, {0, 0, 120, 0}, {1, -1, 160, 1},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(wallTapWindowSide(c.next, c.current, c.travelled, 100, 150), c.side)
        << "next " << c.next << " current " << c.current << " at " << c.travelled;
}

PlacementLadder testLadder() {
  PlacementLadder l;
  l.leftWindow = {1, 0, 9, 9};
  l.rightWindow = {0, 1, 9, 9};
  l.turn360 = {1, 1, 9, 8};
  l.turn360Rows = 3;
  l.pillarRows = 4;
  l.bound = 9;
  return l;
}

TEST(PlacementLadder, AStretchLastsItsRowsAndItsLastRowStillKeepsToTheEdges) {
  const PlacementLadder l = testLadder();
  const ObstacleRow free{1, 1, 5, 5};
  bool is360 = true, isPillar = false;
  int count = 0;
  for (int row = 1; row <= 3; ++row) {
    const ObstaclePlacement p = chooseObstacleRow(l, 0, {is360, isPillar, count, 0}, free);
    EXPECT_TRUE(p.edges) << row;
    EXPECT_EQ(p.row.rightBound, 8) << row;
    EXPECT_EQ(is360, row < 3) << row;
  }
  EXPECT_EQ(count, 0);
  const ObstaclePlacement after = chooseObstacleRow(l, 0, {is360, isPillar, count, 0}, free);
  EXPECT_FALSE(after.edges);
  EXPECT_EQ(after.row.leftBound, 5);

  // A pillar stretch keeps to the side away from the pillar: after a left one (1), x <= 0.
  isPillar = true;
  for (int row = 1; row <= 4; ++row) {
    const ObstaclePlacement p = chooseObstacleRow(l, 0, {is360, isPillar, count, 1}, free);
    EXPECT_EQ(p.row.leftPosition, 1);
    EXPECT_EQ(p.row.rightPosition, 0);
  }
  EXPECT_FALSE(isPillar);
}

TEST(PlacementLadder, AWindowWinsOverAStretchWithoutCountingItOrMirroringItsRow) {
  const PlacementLadder l = testLadder();
  bool is360 = true, isPillar = false;
  int count = 0;
  for (int side : {-1, 1}) {
    const ObstaclePlacement p = chooseObstacleRow(l, side, {is360, isPillar, count, 0}, {});
    EXPECT_EQ(p.row.leftPosition, side > 0 ? 1 : 0) << side;
    // Mirrored onto its other edge the window's row would lie along the wall the car rides.
    EXPECT_FALSE(p.edges) << side;
  }
  EXPECT_TRUE(is360);
  EXPECT_EQ(count, 0);
}

TEST(PlacementLadder, EdgesPutTheObstacleOnOneEdgeAndAFreeRowAnywhereBetween) {
  Random rnd(7);
  int left = 0, right = 0;
  for (int i = 0; i < 200; ++i) {
    // Equal bounds: exactly on an edge.
    const float x = drawObstacleX(rnd, {{1, 1, 9, 9}, true});
    ASSERT_TRUE(x == -9 || x == 9) << x;
    (x > 0 ? left : right) += 1;
    // Unequal bounds: between the two bounds on either side.
    const float y = drawObstacleX(rnd, {{1, 1, 9, 8}, true});
    EXPECT_TRUE((y >= -9 && y <= -8) || (y >= 8 && y <= 9)) << y;
    const float free = drawObstacleX(rnd, {{1, 1, 9, 8}, false});
    EXPECT_GE(free, -9);
    EXPECT_LE(free, 8);
  }
  EXPECT_GT(left, 50);
  EXPECT_GT(right, 50);
}

}  // namespace
}  // namespace brak
