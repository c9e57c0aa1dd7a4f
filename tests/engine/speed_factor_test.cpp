// The scene's speed factor: it slows scaled time and the physics steps with it, leaves real time
// alone, refuses a factor that would stop or reverse time, and lasts only until the next scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world_fixture.h"

namespace brak::test {
namespace {

class StepCounter : public BehaviourOf<StepCounter> {
 public:
  int* steps = nullptr;
  void OnPhysicsStep() override { ++*steps; }
};

class SpeedFactorTest : public WorldTest {
 protected:
  int steps = 0;
  void SetUp() override {
    WorldTest::SetUp();
    scenes.add("S", [this](World& w) { w.create("c").add<StepCounter>().steps = &steps; });
    ASSERT_TRUE(world().loadSceneNow("S"));
  }
};

TEST_F(SpeedFactorTest, AFactorSlowsScaledTimeAndPhysicsButNotRealTime) {
  world().setSpeedFactor(0.75f);
  frames(60);  // one real second
  EXPECT_NEAR(world().time().time, 0.75, 1e-4);
  EXPECT_NEAR(world().time().realtimeSinceStartup, 1.0, 1e-4);
  EXPECT_NEAR(world().time().deltaTime, 0.75f / 60.0f, 1e-6);
  // 0.75 scaled seconds hold 37 or 38 steps of 0.02 s, against 50 at full speed.
  EXPECT_GE(steps, 37);
  EXPECT_LE(steps, 38);
  // The factor multiplies the time scale rather than replacing it.
  world().setTimeScale(0);
  const double before = world().time().time;
  frames(10);
  EXPECT_EQ(world().time().time, before);
}

TEST_F(SpeedFactorTest, AFactorThatWouldStopOrReverseTimeKeepsFullSpeed) {
  for (float bad :
       {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    world().setSpeedFactor(0.5f);
    world().setSpeedFactor(bad);
    EXPECT_EQ(world().speedFactor(), 1.0f) << bad;
  }
}

TEST_F(SpeedFactorTest, TheNextSceneRunsAtFullSpeedAgain) {
  world().setSpeedFactor(0.5f);
  EXPECT_EQ(world().speedFactor(), 0.5f);
  ASSERT_TRUE(world().loadSceneNow("S"));
  EXPECT_EQ(world().speedFactor(), 1.0f);
  world().setSpeedFactor(0.5f);
  world().loadScene("S");
  frames(1);  // a direct load replaces the scene at the end of the frame
  EXPECT_EQ(world().speedFactor(), 1.0f);
}

}  // namespace
}  // namespace brak::test
