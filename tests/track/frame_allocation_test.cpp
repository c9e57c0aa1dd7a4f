// The spawner's every-frame step allocates nothing: every object and list is made at scene
// start. Counts heap allocations made by this test program while the step runs. (Snowmen stand
// in for zombies: starting a zombie's walk is the animator's work, not the spawner's.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "track/spawner_fixture.h"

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

using SpawnerFrameAllocation = SpawnerTest;

struct Track {
  const char* name;
  std::vector<std::string> obstacles;
};

TEST_F(SpawnerFrameAllocation, RunningTheTrackAllocatesNothing) {
  for (const Track& t :
       {Track{"avoidance", {"obstacle/cone"}}, Track{"collect", {"obstacle/snowman", "obstacle/iceblock"}}}) {
    SCOPED_TRACE(t.name);
    world_.reset();
    templates = TemplateLibrary();
    scenes = SceneRegistry();
    start(testCar(t.obstacles));
    gm->isGameStarted = true;
    float z = 0;
    auto step = [&] {
      z += 1.5f;  // faster than any car, so every branch of the ring and the rows is met
      Vec3 p = container->position();
      p.z = z;
      container->setPosition(p);
      spawner->OnFrame();
    };
    for (int i = 0; i < 200; ++i) step();  // every obstacle recycled once
    gm->isHideObstacle = true;
    const long before = allocations.load();
    for (int i = 0; i < 3000; ++i) {
      if (i == 1500) gm->isHideObstacle = false;
      step();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(spawner->begin, 4000);
  }
}

}  // namespace
}  // namespace brak::test
