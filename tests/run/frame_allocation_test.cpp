// The run controller's work in the frames of a running level allocates nothing: its every-frame
// checks, points, coins, the Rally counter and a running wall-tap timer. Counts heap allocations
// made by this test program.
#include <gtest/gtest.h>

#include "run_fixture.h"
#include "support/allocation_counter.h"

namespace brak::test {
namespace {

using RunFrameAllocation = RunTest;

TEST_F(RunFrameAllocation, ScoringAndTheEveryFrameStepAllocateNothing) {
  for (const char* level : {"City", "Rally"}) {
    SCOPED_TRACE(level);
    world_.reset();
    GameManager& gm = load(level);
    click("startButton");
    gm.WallTapStage(true);
    gm.StartWallTapTimer();
    frames(10);  // warm up; the timer stays below its 1.5 s throughout
    for (int i = 0; i < 120; ++i) gm.IncreaseScore();
    const long before = allAllocations();
    for (int f = 0; f < 60; ++f) {
      gm.OnFrame();
      gm.IncreaseScore();
      if (f % 3 == 0) gm.IncreaseCoin();
    }
    EXPECT_EQ(allAllocations() - before, 0);
    // A count-up's sequence frame is made once; a second one reuses it.
    gm.IncScoreAnim(5, gm.defaultIncScorePanelPosition);
    frames(300);
    const long afterFirst = allAllocations();
    gm.IncScoreAnim(5, gm.defaultIncScorePanelPosition);
    frames(300);
    EXPECT_EQ(allAllocations() - afterFirst, 0);
  }
}

}  // namespace
}  // namespace brak::test
