// The track's frames allocate nothing: every object and list is made at scene start. Counts heap
// allocations made by this test program while whole frames of the world run: the road ring,
// obstacle rows, coins and their spin, pillars, turn-360 pickups, power-ups, the secret car, the
// magnet, bobbing pickups, and wall-tap stages with their banners and losses. (Snowmen stand in
// for zombies: starting a zombie's walk is the animator's work, not the spawner's.)
#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "track/spawner_fixture.h"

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
    store.setInt(keys::kTempMagnet, 1);
    configure = [](SpawnManagerCity& s) {
      s.coinChance = 101;
      s.ballDelay = 0;
      s.turn360Delay = 0;
    };
    LevelSettings car = testCar(t.obstacles);
    car.turn360 = "pickup/turn360";
    car.shield = "pickup/shield";
    car.hideObstaclesPowerUp = "pickup/hide";
    car.pillarLeft = "pillar/city-left";
    car.pillarRight = "pillar/city-right";
    car.hasJymkhana = true;
    start(car);
    gm->isGameStarted = true;
    gm->HideTimer();  // the run controller's banner and timer steps begin at its scene start
    float z = 0;
    auto step = [&] {
      z += 1.5f;  // faster than any car, so every branch of the ring and the rows is met
      Vec3 p = container->position();
      p.z = z;
      container->setPosition(p);
      frames(1);
    };
    for (int i = 0; i < 200; ++i) step();  // every obstacle recycled once
    gm->isHideObstacle = true;
    int lostFrames = 0;
    const long before = allAllocations();
    for (int i = 0; i < 7000; ++i) {
      if (i == 1500) gm->isHideObstacle = false;
      if (i == 3000) gm->OnHide.raise();  // the hiding coins
      step();
      lostFrames += gm->IsWallTapFinished() ? 1 : 0;
    }
    EXPECT_EQ(allAllocations() - before, 0);
    // What the frames went through.
    EXPECT_GT(spawner->begin, 10000);
    EXPECT_TRUE(spawner->setFirstPowerUp && spawner->setSecondPowerUp && spawner->setSectetCarObstacle);
    EXPECT_GT(spawner->ratio, 0.5f);
    EXPECT_GT(lostFrames, 0);
  }
}

}  // namespace
}  // namespace brak::test
