// The road ring: its layout at scene start, one respawn per passed segment, the wall-tap draw
// rules, and which run events the spawner listens to.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/log.h"
#include "platform/physics.h"
#include "track/spawner_fixture.h"

namespace brak::test {
namespace {

using RoadRing = SpawnerTest;

TEST_F(RoadRing, SceneStartLaysThirteenSegmentsAndShowsTheFirstTwo) {
  start();
  ASSERT_EQ(spawner->roads.size(), 13u);
  std::vector<int> all(13);
  std::iota(all.begin(), all.end(), 0);
  // The draw pool begins with every slot in order, including the two that are already shown.
  EXPECT_EQ(spawner->roadIndexes, all);
  EXPECT_EQ(spawner->currentRoad, 0);
  EXPECT_EQ(spawner->nextRoad, 1);
  EXPECT_EQ(spawner->begin, 0);
  EXPECT_EQ(shownRoads(), 2);
  EXPECT_TRUE(spawner->roads[0].road->activeSelf());
  EXPECT_TRUE(spawner->roads[1].road->activeSelf());
  EXPECT_FLOAT_EQ(spawner->roads[0].road->transform().localPosition().y, 0);
  EXPECT_FLOAT_EQ(spawner->roads[1].road->transform().localPosition().y, 230);
  // Local y = d comes to the car when the container has travelled d toward +z.
  EXPECT_NEAR(spawner->roads[1].road->transform().position().z, -230, 1e-3);

  for (int slot = 0; slot < 13; ++slot) {
    const Roads& r = spawner->roads[static_cast<std::size_t>(slot)];
    SCOPED_TRACE(slot);
    ASSERT_TRUE(r.leftArrow && r.rightArrow && r.leftBorder && r.rightBorder);
    EXPECT_EQ(r.road->parent(), &container->gameObject());
    // Other tests rely on these slot numbers: 3 and 8 tap on the left, 4 and 9 on the right, and
    // the other nine are normal.
    const bool left = slot == 3 || slot == 8;
    const bool right = slot == 4 || slot == 9;
    EXPECT_EQ(r.isWallTapLeft(), left);
    EXPECT_EQ(r.isWallTapRight(), right);
    EXPECT_EQ(r.leftArrow->activeSelf(), left);
    EXPECT_EQ(r.rightArrow->activeSelf(), right);
    // The tag goes on the border of the tap side alone; the opposite border of the same segment
    // stays an ordinary wall.
    EXPECT_EQ(r.leftBorder->compareTag("Wall Tap"), left);
    EXPECT_EQ(r.rightBorder->compareTag("Wall Tap"), right);
    // The walls are what the car meets on a segment.
    EXPECT_NE(r.leftBorder->get<BoxVolume>(), nullptr);
    EXPECT_NE(r.rightBorder->get<BoxVolume>(), nullptr);
    // The segment's root has no box of its own, so hits come from its borders.
    EXPECT_EQ(r.road->get<BoxVolume>(), nullptr);
  }
}

TEST_F(RoadRing, SceneStartCreatesTheCarFromTheRecordsTemplate) {
  start();
  ASSERT_NE(spawner->currentCar, nullptr);
  EXPECT_EQ(spawner->currentCar->name(), "car/Tester");
  const Vec3 p = spawner->currentCar->transform().position();
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 0.53f);
  EXPECT_FLOAT_EQ(p.z, 0);
  EXPECT_EQ(spawner->currentCar->transform().localScale(), Vec3::one());
}

TEST_F(RoadRing, OneRespawnWhenTheDistancePassesBeginPlus205) {
  start();
  // Exactly 205 is not enough; the distance has to be greater than begin plus 205.
  driveTo(205);
  EXPECT_EQ(spawner->begin, 0);
  EXPECT_EQ(spawner->currentRoad, 0);

  driveTo(205.5f);
  EXPECT_EQ(spawner->begin, 230);
  EXPECT_EQ(spawner->currentRoad, 1);
  // Slot 1 has just become the current segment, so drawing it again would move the road from under
  // the car.
  EXPECT_NE(spawner->nextRoad, 1);
  EXPECT_FALSE(spawner->roads[0].road->activeSelf());
  const Roads& next = spawner->roads[static_cast<std::size_t>(spawner->nextRoad)];
  EXPECT_TRUE(next.road->activeSelf());
  // The new segment goes one length past the new begin: 230 + 230.
  EXPECT_FLOAT_EQ(next.road->transform().localPosition().y, 460);
  EXPECT_EQ(shownRoads(), 2);
  // The pool must be back to its full size after a draw, or the ring would run out of segments
  // over a long run.
  EXPECT_EQ(spawner->roadIndexes.size(), 13u);

  // A long jump still moves the ring by one segment per frame.
  driveTo(2000);
  EXPECT_EQ(spawner->begin, 460);
  frames(1);
  EXPECT_EQ(spawner->begin, 690);
  EXPECT_EQ(shownRoads(), 2);
}

// Whether a shown segment's walls reach along the road over world z `z`, with `margin` to spare.
bool wallsCover(const SpawnManagerCity& s, float z, float margin) {
  for (const Roads& r : s.roads) {
    // Hidden segments keep their old position in the ring and could seem to cover a place where
    // nothing is shown.
    if (!r.road->activeInHierarchy()) continue;
    const BoxVolume* wall = r.leftBorder->get<BoxVolume>();
    const float c = wall->worldCenter().z;
    // The wall runs along the road: its longest half extent is along world z.
    const Vec3 h = wall->worldHalfExtents();
    const float half = std::max({h.x, h.y, h.z});
    if (z > c - half + margin && z < c + half - margin) return true;
  }
  return false;
}

TEST_F(RoadRing, TheCarAlwaysDrivesBetweenShownWalls) {
  start();
  gm->isGameStarted = true;
  // 4000 small steps cover about 13 segment lengths, so the moments just before and after each
  // respawn are sampled closely.
  for (float z = 0; z < 3000; z += 0.75f) {
    driveTo(z);
    // The car's nose and rear (it is about 4.2 long).
    ASSERT_TRUE(wallsCover(*spawner, -2.1f, 0) && wallsCover(*spawner, 2.1f, 0)) << "at distance " << z;
    // The stage-loss point of the segment under the car still lies on it.
    ASSERT_TRUE(wallsCover(*spawner, z - (spawner->begin + 170), 0)) << "at distance " << z;
  }
}

TEST_F(RoadRing, NoWallTapBeforeTheStartTapAndNeverTwoInARow) {
  start();
  float z = 0;
  for (int i = 0; i < 40; ++i) {
    // One segment length per step gives one respawn each time. The distance carries on into the
    // second loop, so that stays true there.
    z += 230;
    driveTo(z);
    EXPECT_FALSE(spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].isWallTap()) << "respawn " << i;
  }
  gm->isGameStarted = true;
  int wallTaps = 0;
  bool previousWallTap = false;
  for (int i = 0; i < 200; ++i) {
    z += 230;
    driveTo(z);
    ASSERT_NE(spawner->nextRoad, spawner->currentRoad);
    const bool wallTap = spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].isWallTap();
    EXPECT_FALSE(wallTap && previousWallTap) << "respawn " << i;
    wallTaps += wallTap ? 1 : 0;
    previousWallTap = wallTap;
  }
  // Without a fair number of wall taps, the check for two in a row would pass without testing
  // much.
  EXPECT_GT(wallTaps, 10);
}

// Counts the draws RandomizeRoads makes from a pool that holds wall-tap slots only.
struct WallTapDelayCase {
  int delay;
  int counterBefore;
  // Draws needed, including the accepted one: delay minus counterBefore, plus 1. With delay 2 and
  // counter 0, two draws are refused while the counter climbs to 2, and the third is taken.
  int draws;
};

class WallTapDelay : public SpawnerTest, public ::testing::WithParamInterface<WallTapDelayCase> {};

TEST_P(WallTapDelay, EveryDelayPlusOnethWallTapDrawIsAccepted) {
  const WallTapDelayCase c = GetParam();
  start();
  gm->isGameStarted = true;
  spawner->wallTapRandomDelay = c.delay;
  spawner->currentWallTapRandomDelay = c.counterBefore;
  // With no normal slot in the pool, a refused draw can only lead to another draw, so the delay
  // alone decides how many there are.
  spawner->roadIndexes = {3, 4, 8, 9};
  // A copy of the generator taken just before the call. Advancing it by the expected number of
  // draws must bring it level with the real one, so it has to be copied after start, which may use
  // the generator too.
  Random expected = random;
  const int position = spawner->RandomizeRoads(0);
  // The result is a position in roadIndexes, not a slot: position 2 in this pool means slot 8.
  EXPECT_TRUE(
      spawner->roads[static_cast<std::size_t>(spawner->roadIndexes[static_cast<std::size_t>(position)])]
          .isWallTap());
  EXPECT_EQ(spawner->currentWallTapRandomDelay, 0);
  for (int i = 0; i < c.draws; ++i) expected.next();
  EXPECT_EQ(expected.next(), random.next()) << "the draw count differs from " << c.draws;
}

INSTANTIATE_TEST_SUITE_P(Track, WallTapDelay,
                         ::testing::Values(WallTapDelayCase{0, 0, 1}, WallTapDelayCase{2, 0, 3},
                                           WallTapDelayCase{2, 1, 2}, WallTapDelayCase{2, 2, 1}));

TEST_F(RoadRing, AfterAWallTapSegmentOnlyNormalSegmentsAreDrawn) {
  start();
  gm->isGameStarted = true;
  for (int i = 0; i < 50; ++i) {
    // The argument is the slot to follow, here a left wall tap. The drawn entry stays in the pool,
    // so it can be read back by position and the pool does not shrink over the 50 draws.
    const int p = spawner->RandomizeRoads(3);
    EXPECT_FALSE(spawner->roads[static_cast<std::size_t>(spawner->roadIndexes[static_cast<std::size_t>(p)])]
                     .isWallTap());
  }
}

TEST_F(RoadRing, FirstGameForcesAWallTapRightAfterTheStartTap) {
  store.setInt(keys::kGameStartedFirstTime, 1);
  start();
  ASSERT_TRUE(spawner->isGameStartedFirstTime);
  ASSERT_FALSE(spawner->isFirstWallTap);
  gm->isGameStarted = true;
  // Just past 205, so this is the first draw of the run and leaves no room for a lucky wall tap
  // later.
  driveTo(206);
  EXPECT_TRUE(spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].isWallTap());
  EXPECT_TRUE(spawner->isFirstWallTap);
}

TEST_F(RoadRing, FirstGameDrawBeforeTheStartTapIsNormalAndEndsTheForcedWallTap) {
  store.setInt(keys::kGameStartedFirstTime, 1);
  start();
  driveTo(206);
  EXPECT_FALSE(spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].isWallTap());
  // The flag means the forced wall tap is no longer owed, not that one was drawn: a normal draw
  // before the start tap uses it up.
  EXPECT_TRUE(spawner->isFirstWallTap);
}

TEST_F(RoadRing, ShownWallTapTutorialMeansNoForcedWallTap) {
  store.setInt(keys::kGameStartedFirstTime, 1);
  store.setInt(keys::kShownWallTapTutorial, 1);
  start();
  // The flag is already set when start returns, so no draw is needed to clear the forced wall tap.
  EXPECT_TRUE(spawner->isFirstWallTap);
}

struct FlagsCase {
  bool hasShield;
  bool hasHiding;
};

class Subscriptions : public SpawnerTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(Subscriptions, OnlyARecordWithBothPowerUpsListensToRunEvents) {
  const FlagsCase c = GetParam();
  start(testCar({"obstacle/cone"}, c.hasShield, c.hasHiding));
  // The subscriptions are all or nothing: with either power-up missing, even the wall-tap tutorial
  // event has no listener.
  const bool both = c.hasShield && c.hasHiding;
  EXPECT_EQ(gm->OnHide.subscriberCount(), both ? 2u : 0u);
  EXPECT_EQ(gm->OnRespawnPowerUps.subscriberCount(), both ? 1u : 0u);
  EXPECT_EQ(gm->OnTutorialWallTap.subscriberCount(), both ? 1u : 0u);
  EXPECT_EQ(gm->OnCheckShield.subscriberCount(), 0u);  // City does not re-read the magnet
  EXPECT_EQ(gm->OnActivateSmokes.subscriberCount(), 0u);

  // Disabling the spawner must remove its handlers, so that later events do not reach it.
  spawner->setEnabled(false);
  EXPECT_FALSE(gm->OnHide.hasSubscribers());
  EXPECT_FALSE(gm->OnRespawnPowerUps.hasSubscribers());
  EXPECT_FALSE(gm->OnTutorialWallTap.hasSubscribers());
}

INSTANTIATE_TEST_SUITE_P(Track, Subscriptions,
                         ::testing::Values(FlagsCase{true, true}, FlagsCase{true, false},
                                           FlagsCase{false, true}, FlagsCase{false, false}));

TEST_F(RoadRing, TemporaryGiftChoosesTheLentCar) {
  LevelSettings owned = testCar({"obstacle/cone"});
  LevelSettings lent = testCar({"obstacle/taxi"});
  lent.carName = "Lent";
  // The saved car is index 0, the owned one, so getting the lent car shows that the gift flag and
  // kTempCar take precedence.
  store.setInt(keys::kCurrentCar, 0);
  store.setInt(keys::kTemporaryGift, 1);
  store.setInt(keys::kTempCar, 1);
  startCars({owned, lent});
  EXPECT_EQ(spawner->levelSettings.carName, "Lent");
  EXPECT_EQ(spawner->levelObstacles.front()->name(), "obstacle/taxi");
}

TEST_F(RoadRing, CarIndexOutOfRangeFallsBackToTheFirstCarWithOneLogLine) {
  std::vector<std::string> lines;
  const LogSink previous = setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  store.setInt(keys::kCurrentCar, 7);
  start();
  // The sink writes to a local vector, so the previous one is put back before the checks and
  // before that vector goes away.
  setLogSink(previous);
  EXPECT_EQ(spawner->levelSettings.carName, "Tester");
  // The fallback must give a complete track, not just a valid record.
  EXPECT_EQ(spawner->roads.size(), 13u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("car index 7") != std::string::npos; }),
            1);
}

TEST_F(RoadRing, ARecordWithoutRoadsLeavesAnEmptyTrackWithoutFailing) {
  LevelSettings car = testCar();
  car.roads.clear();
  start(car);
  EXPECT_TRUE(spawner->roads.empty());
  driveTo(500);
  driveTo(1000);
  // Both distances are well past 205, yet begin stays at 0: with no segments there is nothing to
  // draw, and the ring must not index into the empty list.
  EXPECT_EQ(spawner->begin, 0);
}

}  // namespace
}  // namespace brak::test
