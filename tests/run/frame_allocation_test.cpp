// The run controller's work in the frames of a running level allocates nothing: its every-frame
// checks, points, coins, the Rally counter and a running wall-tap timer. Counts heap allocations
// made by this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "run_fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    const long before = allocations.load();
    for (int f = 0; f < 60; ++f) {
      gm.OnFrame();
      gm.IncreaseScore();
      if (f % 3 == 0) gm.IncreaseCoin();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    // A count-up's sequence frame is made once; a second one reuses it.
    gm.IncScoreAnim(5, gm.defaultIncScorePanelPosition);
    frames(300);
    const long afterFirst = allocations.load();
    gm.IncScoreAnim(5, gm.defaultIncScorePanelPosition);
    frames(300);
    EXPECT_EQ(allocations.load() - afterFirst, 0);
  }
}

}  // namespace
}  // namespace brak::test
