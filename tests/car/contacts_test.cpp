// The car's contacts: the tag table, the crash, the shield, the wall-tap border, balls, and the
// manoeuvres they start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "car_fixture.h"

namespace brak::test {
namespace {

TEST_F(CarTest, UntaggedOrUnknownThingsCrashTheCarEvenWithAShield) {
  for (const char* tag : {"", "obstacle", "Wall Tap Left", "MainRoad", "Scenery"}) {
    load("City");
    gm->hasShield = true;
    thing(tag);
    steps(1);
    SCOPED_TRACE(tag);
    EXPECT_FALSE(touch().enabled());
    EXPECT_FALSE(car->activeSelf());
    EXPECT_TRUE(gm->hasShield);
  }
}

TEST_F(CarTest, OneShieldAbsorbsOneObstacleAndTheNextOneCrashes) {
  load("City");
  store.setInt(keys::kHasShield, 0);
  touch().shieldEffect->setActive(true);
  gm->hasShield = true;
  GameObject& first = thing("Obstacle");
  steps(1);
  EXPECT_TRUE(touch().enabled());
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(gm->hasShield);
  EXPECT_FALSE(touch().shieldEffect->activeSelf());

  thing("Obstacle", {0.5f, 0.5f, 1});
  steps(1);
  EXPECT_FALSE(touch().enabled());
  EXPECT_FALSE(car->activeSelf());
}

TEST_F(CarTest, NothingCountsAfterACrash) {
  load("City");
  thing("Obstacle");
  GameObject& coin = thing("Coin", {0, 0.5f, 1.5f});
  steps(1);  // both met in the same step: the obstacle first
  EXPECT_FALSE(touch().enabled());
  EXPECT_EQ(gm->coins, 0);
  EXPECT_TRUE(coin.activeSelf());
  // Shown again, the crashed car still counts nothing, and hears no run event.
  car->setActive(true);
  thing("Coin", {0, 0.5f, -1.5f});
  thing("Zombie", {0.3f, 0.5f, 0});
  steps(3);
  EXPECT_EQ(gm->coins, 0);
  EXPECT_EQ(gm->score, 0);
  EXPECT_EQ(gm->OnActivateExhaust.subscriberCount(), 0u);
  EXPECT_EQ(gm->OnCheckShield.subscriberCount(), 0u);
  EXPECT_EQ(activeCarController(*car), &touch());  // still the one that drove
}

TEST_F(CarTest, CoinsZombiesSnowmenAndShieldsAreCollectedAndHidden) {
  load("City");
  struct Case {
    const char* tag;
    int coins, score;
    bool shield;
  } cases[] = {
      {"Coin", 1, 0, false}, {"Zombie", 0, 1, false}, {"Snowman", 0, 1, false}, {"Shield", 0, 0, true}};
  for (const Case& c : cases) {
    const int coins = gm->coins, score = gm->score;
    gm->hasShield = false;
    GameObject& o = thing(c.tag, {0.2f, 0.5f, 0.5f});
    steps(1);
    SCOPED_TRACE(c.tag);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(gm->coins - coins, c.coins);
    EXPECT_EQ(gm->score - score, c.score);
    EXPECT_EQ(gm->hasShield, c.shield);
    EXPECT_TRUE(touch().enabled());
  }
  EXPECT_TRUE(touch().shieldEffect->activeSelf());
  // A second shield does not stack: the next obstacle still uses it up.
  thing("Shield", {0.2f, 0.5f, -0.5f});
  steps(1);
  thing("Obstacle", {0.2f, 0.5f, -1});
  steps(1);
  EXPECT_TRUE(touch().enabled());
  EXPECT_FALSE(gm->hasShield);
}

TEST_F(CarTest, ACoinStayingInsideTheCarCountsOnce) {
  load("City");
  GameObject& coin = thing("Coin");
  steps(1);
  coin.setActive(true);  // shown again while still inside: no new contact start
  steps(50);
  EXPECT_EQ(gm->coins, 1);
}

TEST_F(CarTest, TheHidingPickupRunsTheObstacleHidingOnTheCar) {
  load("City");
  thing("Hiding");
  steps(1);
  EXPECT_TRUE(gm->isHideObstacle);
  frames(60 * 5);
  EXPECT_FALSE(gm->isHideObstacle);
}

TEST_F(CarTest, ATurn360SpinsOnceInHalfASecondAndGivesTheCarBack) {
  load("City");
  gm->isGameStarted = true;
  GameObject& pickup = thing("Turn360");
  steps(1);
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_TRUE(touch().smokes[0]->activeSelf());  // smoke while it spins
  EXPECT_TRUE(touch().isLockWheels);
  EXPECT_FALSE(touch().isMayMove);
  const float speed = touch().carSpeed;
  frames(10);
  EXPECT_FALSE(touch().isMayMove);
  EXPECT_FLOAT_EQ(touch().carSpeed, speed);  // no acceleration while it spins
  frames(30);
  EXPECT_TRUE(touch().isMayMove);
  EXPECT_FALSE(touch().isLockWheels);
  EXPECT_FALSE(touch().smokes[0]->activeSelf());
  EXPECT_EQ(car->transform().localRotation(), Quat::identity());
}

TEST_F(CarTest, AWallTapBorderMovesTheCarOntoTheWallUntilTheStageIsFinished) {
  load("City");
  gm->isGameStarted = true;
  car->transform().setPosition({1, 0, 0});
  thing("Wall Tap", {1, 0.5f, 0});
  steps(1);
  EXPECT_TRUE(gm->isWallTapStage);
  EXPECT_FALSE(touch().isMayMove);
  frames(90);
  EXPECT_NEAR(car->transform().position().x, 11.9f, 0.6f);  // on the left wall
  EXPECT_NEAR(world().findWithTag("MainCamera")->transform().position().x, 7.18f, 1e-4);
  EXPECT_TRUE(touch().enabled());

  gm->isWallTapStageFinished = true;
  thing("Wall Tap", car->transform().position() + Vec3{0, 0.5f, 0});
  steps(1);
  EXPECT_FALSE(touch().enabled());
}

TEST_F(CarTest, MovingOffAWallReturnsBesideTheRoadAndGivesSteeringBack) {
  load("City");
  car->transform().setPosition({0, 0, 0});  // x exactly 0 goes to the right
  auto& c = touch();
  c.start(c.TranslateToWall(c.leftBorder, c.rightBorder));
  frames(70);
  EXPECT_LT(car->transform().position().x, -10.5f);
  c.start(c.TranslateFromWall());
  frames(120);
  EXPECT_NEAR(car->transform().position().x, -2.5f, 0.051f);
  EXPECT_TRUE(c.isMayMove);
  EXPECT_GE(c.carRotation.y, 0.1f);
  EXPECT_LE(c.carRotation.y, 0.2f);
}

TEST_F(CarTest, TheWallTapRayFromTheRearStopsTheCarAtATriggerWithin027) {
  // The car's forward (+z) is its rear; its box is 4.2 deep, so the ray leaves 1.6 behind the
  // middle. The car's own volume is switched off here so that only the ray meets the wall.
  struct Case {
    float gap;  // from the ray's origin to the wall's face
    bool trigger;
    bool stops;
  } cases[] = {{0.2f, true, true}, {0.26f, true, true}, {0.3f, true, false}, {0.2f, false, false}};
  for (const Case& c : cases) {
    load("City");
    gm->isWallTapStage = true;
    touch().carCollider->setEnabled(false);
    GameObject& wall = thing("Wall Tap", {0, 0, 1.6f + c.gap + 0.5f});
    wall.get<BoxVolume>()->size = {10, 2, 1};
    wall.get<BoxVolume>()->isTrigger = c.trigger;
    world().frame(1.0f / 60);
    SCOPED_TRACE(c.gap);
    EXPECT_NEAR(touch().rayOrigin.z, 1.6f, 1e-5);
    EXPECT_EQ(touch().isMayMove, !c.stops);
  }
}

TEST_F(CarTest, AStruckBallFliesOffAndItsHolderGoesAfterASecond) {
  load("City");
  GameObject& holder = world().create("BallHolder");
  GameObject& ball = holder.createChild("ball");
  ball.setTag("Ball");
  ball.transform().setPosition({0, 0.5f, -2.2f});
  ball.add<BoxVolume>();
  auto& body = ball.add<RigidBody>();
  steps(1);
  EXPECT_EQ(body.velocity, (Vec3{0, 0, -70}));
  EXPECT_TRUE(touch().enabled());  // a solid contact never crashes
  const Ref<GameObject> kept(&holder);
  frames(30);
  EXPECT_TRUE(kept);
  frames(40);
  EXPECT_FALSE(kept);  // destroyed and gone at the end of its frame
}

TEST_F(CarTest, ACrashSoonAfterABallKickLeavesTheHolder) {
  load("City");
  GameObject& holder = world().create("BallHolder");
  GameObject& ball = holder.createChild("ball");
  ball.setTag("Ball");
  ball.transform().setPosition({0, 0.5f, -2.2f});
  ball.add<BoxVolume>();
  ball.add<RigidBody>();
  steps(1);
  thing("Obstacle");
  steps(1);
  EXPECT_FALSE(touch().enabled());
  const Ref<GameObject> kept(&holder);
  frames(120);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->isDestroyed());
}

}  // namespace
}  // namespace brak::test
