// Coins, pillars and pickups on the track: the nine coin slots and their rules, bonus-coin
// chances, pillars and their balls, the turn-360 pickup and its first-game tutorial, the two
// power-ups, the secret car, the magnet and the bobbing of pickups.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics.h"
#include "track/spawner_fixture.h"

namespace brak::test {
namespace {

// Builds the level record for these tests and checks where and when the spawner puts things on the
// track. Each test starts a scene with that record, then either sets the spawner's counters and
// ring fields and calls one placement method, or drives the container forward and lets frames do
// the work. Settings that the scene reads while starting, such as configure, the stored flags and
// the random seed, have to be in place before start, while isGameStarted is set after it. A
// counter that falls back to 0 marks an occasion that was taken.
LevelSettings pickupCar(std::vector<std::string> obstacles = {"obstacle/cone"}) {
  LevelSettings car = testCar(std::move(obstacles));
  car.turn360 = "pickup/turn360";
  car.shield = "pickup/shield";
  car.hideObstaclesPowerUp = "pickup/hide";
  car.pillarLeft = "pillar/city-left";
  car.pillarRight = "pillar/city-right";
  car.hasJymkhana = true;
  return car;
}

// Placed objects hang under the moving container, so their local position stays put while the
// world position travels. In this frame y runs along the road, x across it with left positive, and
// z is height.
Vec3 local(const GameObject* o) { return o->transform().localPosition(); }

class Pickups : public SpawnerTest {
 protected:
  // Makes the segment in `slot` the next one, in place after the current one.
  void makeNext(int slot) {
    // This moves the index and the segment together because placement rules read both: the
    // wall-tap coins take their y from the next segment. It leaves currentRoad alone and does not
    // show the segment.
    spawner->nextRoad = slot;
    spawner->roads[static_cast<std::size_t>(slot)].road->transform().setLocalPosition(
        {0, spawner->begin + SpawnManagerCity::kRoadLength, 0});
  }
  // Slots have fixed roles: 0 and 1 are wall-tap coins, 2 follows the turn-360 pickup, 3 the
  // pillar, 4 is the lone coin, and 5 to 8 are laid when hiding starts.
  GameObject* coin(int slot) { return spawner->coins[static_cast<std::size_t>(slot)]; }
};

TEST_F(Pickups, NineCoinsAreMadeHiddenUnderTheRoadAndSpinTenDegreesAFrame) {
  start(pickupCar());
  ASSERT_EQ(spawner->coins.size(), 9u);
  for (GameObject* c : spawner->coins) {
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->transform().parent(), container);
    // Local y is distance along the road, so -100 parks a coin 100 units behind the road's zero
    // point.
    EXPECT_EQ(local(c), (Vec3{0, -100, 0}));
    EXPECT_TRUE(c->compareTag("Coin"));
    ASSERT_NE(c->get<BoxVolume>(), nullptr);
    EXPECT_TRUE(c->get<BoxVolume>()->isTrigger);
  }
  // The spin is per frame: a long frame turns it no further than a short one.
  const Quat before = coin(0)->transform().localRotation();
  // The coins are still inactive here, so the turn has to be applied whether or not a coin is
  // shown.
  frames(1, 0.2f);
  const Quat turned = coin(0)->transform().localRotation();
  // Multiplying on the right turns the coin about its own y axis. The checks compare component by
  // component, which also requires the same sign, since q and -q are the same rotation.
  const Quat expected = (before * Quat::euler(0, 10, 0)).normalized();
  EXPECT_NEAR(turned.x, expected.x, 1e-5);
  EXPECT_NEAR(turned.y, expected.y, 1e-5);
  EXPECT_NEAR(turned.z, expected.z, 1e-5);
  EXPECT_NEAR(turned.w, expected.w, 1e-5);
}

struct ChanceCase {
  // Counts winning values out of 101, so 0 never gives a coin and 101 gives one every time.
  int coinChance;
  double low, high;  // share of placements that get a bonus coin
};

class BonusCoinChance : public Pickups, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(BonusCoinChance, PillarTurn360AndWallTapCoinsFollowTheChance) {
  const ChanceCase c = GetParam();
  configure = [&](SpawnManagerCity& s) { s.coinChance = c.coinChance; };
  start(pickupCar());
  // At a share of 0.495, 2000 tries give about 990 coins with a standard deviation near 22. The
  // bounds of 920 and 1060 are therefore roughly three deviations away on each side.
  constexpr int kTries = 2000;
  int pillar = 0, turn = 0, wallTap = 0;
  for (int i = 0; i < kTries; ++i) {
    // A placed coin stays active, so the four slots are cleared each round; otherwise one hit
    // would be counted again in later rounds.
    for (int slot : {0, 1, 2, 3}) coin(slot)->setActive(false);
    // Slot 1 is a normal segment. A wall-tap segment left over from the previous round would block
    // UpdateTurn360.
    makeNext(1);
    spawner->RespawnPillar();
    // These three lines make each round a turn-360 occasion: the counter is far enough along, no
    // pillar stretch is running, and the delay counter is full. The chance of 101 relies on it, as
    // it expects a coin in all 2000 rounds.
    spawner->beginTurn360 = 15;
    spawner->isPillar = false;
    spawner->currentTurn360Delay = spawner->turn360Delay;
    spawner->UpdateTurn360();
    makeNext(i % 2 ? 3 : 4);  // a left or a right wall-tap segment
    spawner->RespawnWallTapCoins();
    pillar += coin(3)->activeSelf();
    turn += coin(2)->activeSelf();
    wallTap += coin(0)->activeSelf() + coin(1)->activeSelf();
  }
  EXPECT_GE(pillar, c.low * kTries);
  EXPECT_LE(pillar, c.high * kTries);
  EXPECT_GE(turn, c.low * kTries);
  EXPECT_LE(turn, c.high * kTries);
  // Two coins are tried per round, so the bounds are scaled to 4000 tries; a chance of 50 must
  // land between 1840 and 2120.
  EXPECT_GE(wallTap, c.low * 2 * kTries);
  EXPECT_LE(wallTap, c.high * 2 * kTries);
}

// 50 in 101 is 0.495.
INSTANTIATE_TEST_SUITE_P(Track, BonusCoinChance,
                         ::testing::Values(ChanceCase{0, 0, 0}, ChanceCase{50, 0.46, 0.53},
                                           ChanceCase{101, 1, 1}));

TEST_F(Pickups, BonusCoinsLieTwoRowsBeyondTheirPickupAndBesideThePillar) {
  // A chance of 101 makes the bonus coins certain, so the test can look at positions without
  // depending on luck.
  configure = [](SpawnManagerCity& s) { s.coinChance = 101; };
  start(pickupCar());
  const float d = static_cast<float>(spawner->obstacleDistance);
  spawner->RespawnPillar();
  // After RespawnPillar, random holds the index of the side it picked: 1 is the left pillar, at
  // positive x, and 0 the right one.
  const GameObject* p = spawner->pillars[static_cast<std::size_t>(spawner->random)];
  const float side = spawner->random == 1 ? 10.0f : -10.0f;
  EXPECT_NEAR(local(coin(3)).x, side, 1.5f);
  EXPECT_FLOAT_EQ(local(coin(3)).y, local(p).y + 2 * d);
  spawner->RespawnTurn360();
  // The arguments are the position to start from, whether this is a wall-tap coin, and the slot to
  // place.
  spawner->RespawnCoin(local(spawner->turn360), false, 2);
  EXPECT_NEAR(local(coin(2)).x, local(spawner->turn360).x, 1.5f);
  EXPECT_FLOAT_EQ(local(coin(2)).y, local(spawner->turn360).y + 2 * d);
}

TEST_F(Pickups, WallTapCoinsComeOnlyWhenTheSegmentBecomesTheNextOne) {
  configure = [](SpawnManagerCity& s) { s.coinChance = 101; };
  start(pickupCar());
  gm->isGameStarted = true;
  int wallTapSegments = 0;
  Vec3 lastCoin0 = local(coin(0));
  for (int respawn = 0; respawn < 60; ++respawn) {
    // The ring moves once the distance is more than 205 past begin, and begin grows by 230 each
    // time, so the stops at 205.5, 435.5, 665.5 and so on give one respawn per pass.
    driveTo(spawner->begin + 205.5f);
    // Looked up after driveTo, because the respawn has just changed nextRoad.
    const Roads& next = spawner->roads[static_cast<std::size_t>(spawner->nextRoad)];
    const float y = next.road->transform().localPosition().y;
    SCOPED_TRACE(respawn);
    if (next.isWallTap()) {
      ++wallTapSegments;
      for (int slot : {0, 1}) {
        const Vec3 p = local(coin(slot));
        EXPECT_TRUE(coin(slot)->activeSelf());
        // Slot 0 lies 20 units into the segment and slot 1 at 120.
        EXPECT_FLOAT_EQ(p.y, y + 20 + 100.0f * static_cast<float>(slot));
        // Both ranges are one unit wide and run upward from their base, 12 or -12, so they are not
        // mirror images of each other.
        if (next.isWallTapLeft()) {
          EXPECT_GE(p.x, 12);
          EXPECT_LE(p.x, 13);
        } else {
          EXPECT_GE(p.x, -12);
          EXPECT_LE(p.x, -11);
        }
      }
    } else {
      EXPECT_EQ(local(coin(0)), lastCoin0);  // a normal segment leaves them where they were
    }
    lastCoin0 = local(coin(0));
  }
  // Guards against a run in which the wall-tap branch was hardly entered and its checks proved
  // nothing.
  EXPECT_GE(wallTapSegments, 3);
  // Asked for with a normal next segment, the wall-tap coin stays put.
  makeNext(0);
  // Switched off first so that a placement would show. With the chance at 101, a refusal can only
  // come from the segment rule.
  coin(0)->setActive(false);
  spawner->RespawnCoin({0, 500, 0}, true, 0);
  EXPECT_FALSE(coin(0)->activeSelf());
}

TEST_F(Pickups, TheLoneCoinComesAfterTwentyCountedRecyclesInTheMiddleGap) {
  start(pickupCar());
  // 19 and 20 sit on either side of the limit, so the pair pins the exact count at which the coin
  // appears.
  spawner->beginCoin = 19;
  spawner->UpdateLoneCoin();
  EXPECT_FALSE(coin(4)->activeSelf());
  spawner->beginCoin = 20;
  const float d = static_cast<float>(spawner->obstacleDistance);
  // Halfway between the fifth and sixth obstacle rows. It is worked out before the update, so
  // nothing the call does to beginObstacle can shift the expected value.
  const float gap = spawner->beginObstacle + d * 5 + d / 2;
  spawner->UpdateLoneCoin();
  EXPECT_TRUE(coin(4)->activeSelf());
  EXPECT_FLOAT_EQ(spawner->beginCoin, 0);
  EXPECT_FLOAT_EQ(local(coin(4)).y, gap + 2 * d);
  EXPECT_LE(std::abs(local(coin(4)).x), 10.5f);
}

struct HidingCase {
  std::vector<std::string> obstacles;
  // Row counts beyond the middle gap for slots 5 to 8, in units of obstacleDistance.
  int m[4];
};

TEST_F(Pickups, HidingLaysFourCoinsFurtherOnAvoidanceLevelsThanOnCollectLevels) {
  for (const HidingCase& c : {HidingCase{{"obstacle/cone"}, {10, 12, 14, 16}},
                              HidingCase{{"obstacle/snowman", "obstacle/iceblock"}, {5, 6, 7, 8}}}) {
    // The scene is started twice in one test, so the first pass's world, templates and scenes are
    // dropped before the second is built.
    world_.reset();
    templates = TemplateLibrary();
    scenes = SceneRegistry();
    start(pickupCar(c.obstacles));
    const float d = static_cast<float>(spawner->obstacleDistance);
    const float gap = spawner->beginObstacle + d * 5 + d / 2;
    gm->OnHide.raise();  // as the run controller does when hiding starts
    for (int slot = 5; slot <= 8; ++slot) {
      SCOPED_TRACE(slot);
      EXPECT_TRUE(coin(slot)->activeSelf());
      // With the cone record slot 5 lies 10 rows past the gap and slot 8 lies 16, two rows apart;
      // the collect record uses rows 5 to 8, one apart.
      EXPECT_FLOAT_EQ(local(coin(slot)).y, gap + static_cast<float>(c.m[slot - 5]) * d);
      EXPECT_LE(std::abs(local(coin(slot)).x), 9);
    }
    // Hiding must also clear the obstacles, not just add coins.
    for (GameObject* o : spawner->obstacles) EXPECT_FALSE(o->activeSelf());
  }
}

// ---- pillars ----------------------------------------------------------------------------------

TEST_F(Pickups, PillarsStartParkedAndCarryASolidBallOnTheirSideOfTheRoad) {
  start(pickupCar());
  ASSERT_EQ(spawner->pillars.size(), 2u);
  // The order matters beyond this test: random is used as an index into pillars, and the side and
  // x of a placement follow from it.
  EXPECT_EQ(spawner->pillars[0]->name(), "pillar/city-right");
  EXPECT_EQ(spawner->pillars[1]->name(), "pillar/city-left");
  for (GameObject* p : spawner->pillars) {
    // Local z is height, so a parked pillar hangs 100 units above the road until it is placed.
    EXPECT_EQ(local(p), (Vec3{6, 0, 100}));
    EXPECT_EQ(p->transform().parent(), container);
  }
  for (int slot : {0, 1}) {
    // Placed as the rule places it, the ball stands on the road on the pillar's side.
    spawner->pillars[static_cast<std::size_t>(slot)]->transform().setLocalPosition(
        {slot == 1 ? 8.7f : -20.2f, 300, -4.6f});
    GameObject* ball = spawner->pillars[static_cast<std::size_t>(slot)]->child("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->compareTag("Ball"));
    ASSERT_NE(ball->get<BoxVolume>(), nullptr);
    // Unlike a coin's trigger box, the ball's box is solid, and its rigid body lets a hit move it.
    EXPECT_FALSE(ball->get<BoxVolume>()->isTrigger);
    EXPECT_NE(ball->get<RigidBody>(), nullptr);
    const Vec3 w = ball->transform().position();
    SCOPED_TRACE(slot);
    EXPECT_NEAR(w.y, 0.5f, 1e-3);
    // The pillars' x values, 8.7 and -20.2, are not mirrored but the balls' are, so each ball
    // needs its own offset from its pillar.
    EXPECT_NEAR(w.x, slot == 1 ? 5.0f : -5.0f, 1e-3);
    // Road distance runs toward negative world z, hence the minus sign.
    EXPECT_NEAR(w.z, container->position().z - 300, 1e-3);
  }
}

struct BallDelayCase {
  int ballDelay;
  int placements;  // out of 6 occasions
};

class BallDelay : public Pickups, public ::testing::WithParamInterface<BallDelayCase> {};

TEST_P(BallDelay, EveryBallDelayPlusOnethOccasionPlacesAPillar) {
  configure = [](SpawnManagerCity& s) { s.ballDelay = GetParam().ballDelay; };
  start(pickupCar());
  int placed = 0;
  for (int occasion = 0; occasion < 6; ++occasion) {
    // Putting the counter at its limit makes each pass an occasion. Clearing isPillar lifts the
    // block from the previous pass and lets the flag show whether this one placed a pillar.
    spawner->beginPillar = static_cast<float>(spawner->limitPillarCount);
    spawner->isPillar = false;
    spawner->UpdatePillars();
    // The counter restarts even when the delay skips the occasion, so a skipped pillar waits for a
    // full new count.
    EXPECT_FLOAT_EQ(spawner->beginPillar, 0);
    if (spawner->isPillar) {
      ++placed;
      const GameObject* p = spawner->pillars[static_cast<std::size_t>(spawner->random)];
      EXPECT_TRUE(p->activeSelf());
      // At most one pillar is shown at a time; 1 - random is the other side.
      EXPECT_FALSE(spawner->pillars[static_cast<std::size_t>(1 - spawner->random)]->activeSelf());
      EXPECT_FLOAT_EQ(local(p).x, spawner->random == 1 ? 8.7f : -20.2f);
      EXPECT_FLOAT_EQ(local(p).z, -4.6f);
      EXPECT_FLOAT_EQ(local(p).y, spawner->beginObstacle + 20 * 10 + 10);
    }
  }
  EXPECT_EQ(placed, GetParam().placements);
}

// A delay of 0 places on all 6 occasions; a delay of 1 skips every other one and leaves 3.
INSTANTIATE_TEST_SUITE_P(Track, BallDelay, ::testing::Values(BallDelayCase{0, 6}, BallDelayCase{1, 3}));

TEST_F(Pickups, APillarDestroyedByItsBallKickIsMadeAgainAtTheNextPlacement) {
  start(pickupCar());
  GameObject* old[2] = {spawner->pillars[0], spawner->pillars[1]};
  // RespawnPillar picks its side at random, so both are destroyed to be sure the picked one is
  // missing. The saved pointers must not be followed once the frame has ended.
  old[0]->destroy();
  old[1]->destroy();
  frames(1);  // gone at the end of the frame
  spawner->RespawnPillar();
  GameObject* made = spawner->pillars[static_cast<std::size_t>(spawner->random)];
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->activeSelf());
  EXPECT_EQ(made->transform().parent(), container);
  EXPECT_FLOAT_EQ(local(made).y, spawner->beginObstacle + 210);
  EXPECT_NE(made->child("Ball"), nullptr);
}

// ---- turn 360 ----------------------------------------------------------------------------------

TEST_F(Pickups, TurnAndPillarStretchesExcludeEachOtherAndWallTapSegments) {
  start(pickupCar());
  auto pillarOccasion = [&] {
    spawner->beginPillar = 100;
    // Filling the delay counter rules out a skipped occasion, so a false result points to one of
    // the exclusion rules.
    spawner->currentBallDelay = spawner->ballDelay;
    spawner->UpdatePillars();
    return spawner->beginPillar == 0;
  };
  auto turnOccasion = [&] {
    spawner->beginTurn360 = 100;
    spawner->currentTurn360Delay = spawner->turn360Delay;
    spawner->UpdateTurn360();
    return spawner->beginTurn360 == 0;
  };
  spawner->is360 = true;
  EXPECT_FALSE(pillarOccasion());
  spawner->is360 = false;
  spawner->isPillar = true;
  EXPECT_FALSE(turnOccasion());
  spawner->isPillar = false;
  makeNext(4);  // a right wall-tap segment next
  EXPECT_FALSE(pillarOccasion());
  EXPECT_FALSE(turnOccasion());
  makeNext(2);
  // The rule looks at the segment under the car as well as the next one, so slot 2 coming next
  // does not help here.
  spawner->currentRoad = 9;  // a wall-tap segment under the car
  EXPECT_FALSE(pillarOccasion());
  EXPECT_FALSE(turnOccasion());
  spawner->currentRoad = 0;
  // The same call now succeeds with the blockers lifted, which shows that the refusals above came
  // from them.
  EXPECT_TRUE(turnOccasion());
  EXPECT_TRUE(spawner->is360);
  EXPECT_TRUE(spawner->turn360->activeSelf());
  EXPECT_FLOAT_EQ(local(spawner->turn360).y, spawner->beginObstacle + 210);
  EXPECT_LE(std::abs(local(spawner->turn360).x), 9);
  EXPECT_FALSE(pillarOccasion());  // the turn-360 stretch is under way
}

TEST_F(Pickups, TheTurn360PickupStandsUprightAndBobsBetween125And2) {
  start(pickupCar());
  GameObject* t = spawner->turn360;
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->compareTag("Turn360"));
  EXPECT_NEAR(t->transform().up().y, 1, 1e-4);
  spawner->RespawnTurn360();
  float lowest = 10, highest = -10;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const float z = local(t).z;
    const double time = world().time().time;
    // A triangle wave with a period of half a second: at time 0.25 m is 0.75 and z is 2, at time
    // 0.5 m is back to 0 and z is 1.25.
    const double m = std::fmod(3 * time, 1.5);
    EXPECT_NEAR(z, 1.25 + (0.75 - std::fabs(m - 0.75)), 1e-3);
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
  }
  // The formula check alone would not show that the samples covered the whole swing; these two
  // bounds do.
  EXPECT_LT(lowest, 1.3f);
  EXPECT_GT(highest, 1.95f);
}

TEST_F(Pickups, TheFirstGameGetsATurn360RightAfterTheStartAndItsTutorialNearIt) {
  // Stored before start, because the spawner takes its first-game state from the store when the
  // scene starts.
  store.setInt(keys::kGameStartedFirstTime, 1);
  start(pickupCar());
  EXPECT_FALSE(spawner->turn360->activeSelf());  // not before the start tap
  gm->isGameStarted = true;
  spawner->currentRoad = 3;  // even on a wall-tap segment
  frames(1);
  EXPECT_TRUE(spawner->turn360->activeSelf());
  EXPECT_TRUE(spawner->is360);
  EXPECT_FALSE(spawner->isShowntutorial360);
  // Within 20 of the car, the turn-360 tutorial pauses the run.
  Vec3 p = local(spawner->turn360);
  // The car's world position is converted to container coordinates so that 19 is measured along
  // the road, just inside the limit of 20.
  p.y = container->inverseTransformPoint(spawner->currentCar->transform().position()).y + 19;
  spawner->turn360->transform().setLocalPosition(p);
  // Brings the pickup in line with the car. Measured in a straight line, a sideways offset of 9 at
  // 19 ahead would be about 21, out of reach. No frame runs between the two moves, so only this
  // one counts.
  p.x = 0;
  spawner->turn360->transform().setLocalPosition(p);
  frames(1);
  EXPECT_TRUE(spawner->isShowntutorial360);
  EXPECT_EQ(world().timeScale(), 0);
  EXPECT_EQ(store.getInt(keys::kShown360Tutorial), 1);
}

// ---- power-ups and the secret car --------------------------------------------------------------

TEST_F(Pickups, TheTwoPowerUpsComeInRandomOrderAtTheirDistances) {
  bool sawShieldFirst = false, sawHidingFirst = false;
  for (int seed = 1; seed <= 12; ++seed) {
    world_.reset();
    templates = TemplateLibrary();
    scenes = SceneRegistry();
    // Replaced before start, since the order and the two distances are already drawn when start
    // returns. Fixed seeds make the outcome repeatable.
    random = Random(static_cast<std::uint64_t>(seed));
    start(pickupCar());
    SCOPED_TRACE(seed);
    ASSERT_EQ(spawner->powerUps.size(), 2u);
    EXPECT_TRUE(spawner->powerUps[0]->compareTag("Shield"));
    EXPECT_TRUE(spawner->powerUps[1]->compareTag("Hiding"));
    EXPECT_NE(spawner->firstPowerUp, spawner->secondPowerUp);
    (spawner->firstPowerUp == 0 ? sawShieldFirst : sawHidingFirst) = true;
    // The two ranges do not overlap, so the first power-up is always placed before the second.
    EXPECT_GE(spawner->firstPowerUpPosition, 1700);
    EXPECT_LE(spawner->firstPowerUpPosition, 3199);
    EXPECT_GE(spawner->secondPowerUpPosition, 5000);
    EXPECT_LE(spawner->secondPowerUpPosition, 6499);

    gm->isGameStarted = true;
    // Distances count from where the run began. A position of 1700 means nothing at 1800 and a
    // pickup at 1800.5.
    gm->startRoadPosition = 100;
    GameObject* first = spawner->powerUps[static_cast<std::size_t>(spawner->firstPowerUp)];
    GameObject* second = spawner->powerUps[static_cast<std::size_t>(spawner->secondPowerUp)];
    const float f = 100.0f + static_cast<float>(spawner->firstPowerUpPosition);
    driveTo(f);
    EXPECT_FALSE(first->activeSelf());
    driveTo(f + 0.5f);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_FLOAT_EQ(local(first).y, spawner->beginObstacle + 210);
    driveTo(100.5f + static_cast<float>(spawner->secondPowerUpPosition));
    EXPECT_TRUE(second->activeSelf());
    // Each is placed once a run.
    first->setActive(false);
    driveTo(9000);
    EXPECT_FALSE(first->activeSelf());
  }
  EXPECT_TRUE(sawShieldFirst);
  EXPECT_TRUE(sawHidingFirst);
}

TEST_F(Pickups, CollectLevelsHaveTheShieldOnly) {
  start(pickupCar({"obstacle/snowman", "obstacle/iceblock"}));
  ASSERT_EQ(spawner->powerUps.size(), 1u);
  EXPECT_TRUE(spawner->powerUps[0]->compareTag("Shield"));
  EXPECT_EQ(spawner->firstPowerUp, 0);
  // The list has no second entry, so the second placement counts as done from the start.
  EXPECT_TRUE(spawner->setSecondPowerUp);
}

TEST_F(Pickups, TheSecretCarComesOnceAfterTenThousandUnits) {
  start(pickupCar());
  gm->isGameStarted = true;
  GameObject* secret = spawner->secretCarObstacle;
  ASSERT_NE(secret, nullptr);
  EXPECT_FALSE(secret->activeSelf());
  // Steps of 100 are shorter than a segment, so the ring, which moves at most one segment per
  // frame, keeps up with the car.
  for (float z = 100; z <= 10000; z += 100) driveTo(z);
  EXPECT_FALSE(secret->activeSelf());
  driveTo(10000.5f);
  EXPECT_TRUE(secret->activeSelf());
  EXPECT_FLOAT_EQ(local(secret).z, 1.25f);
  EXPECT_FLOAT_EQ(local(secret).y, spawner->beginObstacle + 210);
  EXPECT_NEAR(secret->get<BoxVolume>()->worldCenter().y, 0.8f, 1e-3);  // on the road
}

// ---- the magnet ----------------------------------------------------------------------------------

TEST_F(Pickups, TheMagnetPullsCoinsWithin50AndItsPullKeepsGrowing) {
  store.setInt(keys::kTempMagnet, 1);
  start(pickupCar());
  ASSERT_TRUE(spawner->hasMagnet);
  const Vec3 car = spawner->currentCar->transform().position();
  GameObject* near = coin(4);
  GameObject* far = coin(5);
  near->setActive(true);
  far->setActive(true);
  // One coin on each side of the reach of 50, ahead of the car in world space.
  near->transform().setPosition(car + Vec3{0, 0, -49});
  far->transform().setPosition(car + Vec3{0, 0, -51});
  // The fraction grows by the frame time over 130, so one frame of 1/60 second brings it to 0.5
  // and halves the near coin's 49 units to 24.5.
  spawner->ratio = 0.5f - 1.0f / 60 / 130;
  frames(1);
  EXPECT_NEAR(spawner->ratio, 0.5f, 1e-5);
  EXPECT_NEAR(distance(near->transform().position(), car), 24.5f, 1e-2);
  EXPECT_NEAR(distance(far->transform().position(), car), 51, 1e-3);
  // The fraction keeps growing; from 1 on a coin in reach lands on the car.
  spawner->ratio = 0.99f;
  // Two seconds add 2/130, about 0.015, which takes 0.99 past 1. The coin must then stop at the
  // car and not overshoot it.
  frames(120);
  EXPECT_GT(spawner->ratio, 1);
  EXPECT_NEAR(distance(near->transform().position(), car), 0, 1e-3);
}

TEST_F(Pickups, NoMagnetWithoutItsSavedFlags) {
  start(pickupCar());
  EXPECT_FALSE(spawner->hasMagnet);
  // This is a different flag from kTempMagnet; either one is enough. CheckMagnet reads the store
  // again, so no new scene is needed.
  store.setInt(keys::kHasMagnet, 1);
  spawner->CheckMagnet();
  EXPECT_TRUE(spawner->hasMagnet);
}

}  // namespace
}  // namespace brak::test
