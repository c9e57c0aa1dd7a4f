// The autopilot steers the touch car around obstacles through the steering buttons alone.
#include <gtest/gtest.h>

#include "autopilot/autopilot.h"
#include "car_fixture.h"

#include <vector>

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

// Fixed situations and the decisions the autopilot takes in each: the target x it steers for
// and the side it holds, at a few frames. However its look-ahead is computed, it must decide
// these the same, decision for decision.
TEST_F(AutopilotTest, ItDecidesAsItAlwaysHasInFixedSituations) {
  struct Thing {
    const char* tag;
    Vec3 at;  // road-local placement, world axes
  };
  struct Case {
    const char* name;
    std::vector<Thing> things;
    // target and held side (-1 right, 0 none, +1 left) after 10, 30, 60 and 90 frames
    float target[4];
    int side[4];
  };
  const Case cases[] = {
      {"one obstacle left of middle",
       {{"Obstacle", {0.6f, 0, -40}}},
       {0, -1.5f, -1.5f, -2.25f},
       {0, -1, 1, 1}},
      {"a wall of three with a gap",
       {{"Obstacle", {-4, 0, -50}}, {"Obstacle", {0, 0, -50}}, {"Obstacle", {4, 0, -50}}},
       {0, -6.25f, -6.25f, -7},
       {0, -1, 1, -1}},
      {"coins to the right",
       {{"Coin", {-5, 0, -30}}, {"Coin", {-5, 0, -40}}, {"Coin", {-5, 0, -50}}},
       {-3.25f, -3.25f, -3.25f, -3.25f},
       {0, -1, 1, 1}},
      {"a ball behind an obstacle",
       {{"Obstacle", {3, 0, -35}}, {"Ball", {3, 0, -60}}, {"Shield", {-6, 0, -45}}},
       {0, -4.25f, -4.25f, -4.25f},
       {0, 1, -1, 1}},
      // A zombie is run over for points, as the collect levels' figures are: the car keeps to the
      // lane that takes both it and the turn 360.
      {"a zombie and a turn 360",
       {{"Zombie", {-2, 0, -30}}, {"Turn360", {-2, 0, -70}}, {"Obstacle", {6, 0, -80}}},
       {-0.25f, -0.25f, -0.25f, -0.25f},
       {0, 0, 0, 0}},
      {"staggered rows",
       {{"Obstacle", {2, 0, -30}},
        {"Obstacle", {-3, 0, -55}},
        {"Obstacle", {5, 0, -80}},
        {"Hiding", {0, 0, -90}}},
       {-0.25f, -0.25f, -5.25f, -0.75f},
       {0, 0, -1, 0}},
      // Gaps on opposite sides, one row soon after the other.
      {"gaps on opposite sides",
       {{"Obstacle", {-1.5f, 0, -26}},
        {"Obstacle", {1.5f, 0, -26}},
        {"Obstacle", {-6, 0, -26}},
        {"Obstacle", {3, 0, -38}},
        {"Obstacle", {-2, 0, -38}},
        {"Obstacle", {7, 0, -38}}},
       {-3.75f, 4.75f, 5.25f, 6},
       {0, 1, 1, 0}},
      // A crowded stretch by the right wall, coins along the left one.
      {"obstacles by one wall, coins by the other",
       {{"Obstacle", {-6, 0, -30}},
        {"Obstacle", {-2, 0, -42}},
        {"Obstacle", {-7, 0, -55}},
        {"Obstacle", {1, 0, -70}},
        {"Coin", {6, 0, -45}},
        {"Coin", {7, 0, -60}},
        {"Coin", {5, 0, -75}}},
       {0, 5.25f, 5.25f, 5.25f},
       {0, -1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load("City");
    gm->isGameStarted = true;
    for (const Thing& t : c.things) {
      GameObject& o = thing(t.tag, t.at);
      o.transform().setParent(road);
      o.get<BoxVolume>()->size = {2, 1, 1};
    }
    Autopilot pilot(true);
    int done = 0;
    const int at[4] = {10, 30, 60, 90};
    for (int k = 0; k < 4; ++k) {
      drive(pilot, at[k] - done);
      done = at[k];
      const int side = touch().moveLeft ? 1 : (touch().moveRight ? -1 : 0);
      SCOPED_TRACE(at[k]);
      EXPECT_EQ(pilot.target(), c.target[k]);
      EXPECT_EQ(side, c.side[k]);
    }
  }
}

}  // namespace
}  // namespace brak::test
