// The autopilot steers the touch car around obstacles through the steering buttons alone.
#include <gtest/gtest.h>

#include "autopilot/autopilot.h"
#include "car_fixture.h"

namespace brak::test {
namespace {

class AutopilotTest : public CarTest {
 protected:
  // Runs frames with the autopilot driving before each one, as the game loop does.
  void drive(Autopilot& pilot, int n) {
    for (int i = 0; i < n; ++i) {
      pilot.drive(world());
      world().frame(1.0f / 60);
    }
  }
  GameObject& obstacle(Vec3 at) {
    GameObject& o = thing("Obstacle", at);
    o.transform().setParent(road);  // it comes toward the car with the road
    o.get<BoxVolume>()->size = {2, 1, 1};
    return o;
  }
};

TEST_F(AutopilotTest, ItDodgesToTheFreeSideAndPassesTheObstacle) {
  struct Case {
    float obstacleX;
    bool goesRight;  // toward -x
  } cases[] = {{0.6f, true}, {-0.6f, false}};
  for (const Case& c : cases) {
    load("City");
    gm->isGameStarted = true;
    obstacle({c.obstacleX, 0, -40});
    Autopilot pilot(true);
    drive(pilot, 150);  // 2.5 s: the road passes 40 units in well under that
    SCOPED_TRACE(c.obstacleX);
    EXPECT_TRUE(touch().enabled()) << "crashed";
    EXPECT_EQ(car->transform().position().x < -1, c.goesRight);
    EXPECT_EQ(car->transform().position().x > 1, !c.goesRight);
  }
}

TEST_F(AutopilotTest, WithNothingAheadItHoldsNoButtonAndTheCarGoesStraight) {
  load("City");
  gm->isGameStarted = true;
  Autopilot pilot(true);
  drive(pilot, 120);
  EXPECT_FALSE(touch().moveLeft);
  EXPECT_FALSE(touch().moveRight);
  EXPECT_EQ(car->transform().position().x, 0);
}

TEST_F(AutopilotTest, TheAutopilotKeySwitchesItOffAndLetsGoOfTheButtons) {
  load("City");
  gm->isGameStarted = true;
  obstacle({0.3f, 0, -60});
  Autopilot pilot(true);
  drive(pilot, 30);
  ASSERT_TRUE(touch().moveLeft || touch().moveRight);
  world().input().queueKey(Key::Autopilot, true);
  drive(pilot, 2);
  EXPECT_FALSE(pilot.enabled());
  EXPECT_FALSE(touch().isLeftHolding);
  EXPECT_FALSE(touch().isRightHolding);
}

TEST_F(AutopilotTest, ItOnlyGivesInput) {
  // Reading the world and queuing input is all it does: with no car and no road it asks nothing.
  scenes.add("Menu", [](World&) {});
  world().loadSceneNow("Menu");
  Autopilot pilot(true);
  drive(pilot, 5);
  EXPECT_TRUE(world().input().pendingPointers().empty());
}

}  // namespace
}  // namespace brak::test
