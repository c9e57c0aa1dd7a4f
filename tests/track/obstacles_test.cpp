// Obstacle placement: the starting rows of both modes, recycling, placement across the road
// near wall-tap segments and in turn-360 stretches, hiding, and scoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/animator.h"
#include "platform/physics.h"
#include "support/log_capture.h"
#include "track/spawner_fixture.h"

namespace brak::test {
namespace {

using ObstaclePlacement = SpawnerTest;

// Shortest collect list: the zombie supplies the six collectable rows and the wreck the four to
// avoid.
const std::vector<std::string> kZombieTrack = {"obstacle/zombie", "obstacle/wreck"};
// Three collectable templates followed by four to avoid. CollectCase keeps pointers to both lists,
// so they must live as long as the parameterised tests.
const std::vector<std::string> kFullCollectTrack = {
    "obstacle/snowman", "obstacle/snowman", "obstacle/snowman", "obstacle/iceblock",
    "obstacle/wreck",   "obstacle/boulder", "obstacle/crate"};

// Positions are read in the container's frame, where x runs across the road, y along it and z
// upwards.
float localX(const GameObject* o) { return o->transform().localPosition().x; }
float localY(const GameObject* o) { return o->transform().localPosition().y; }

// The spin (random, 90, 90) keeps a template's up (its +y) along the container's height axis
// (+z), so a spun obstacle stands upright in the world.
void expectUpright(const GameObject* o) {
  // The first three checks are in the container's frame, where upright means +z. The last one is
  // in world space and therefore also covers the container's own rotation, which carries +z to the
  // world's +y.
  const Vec3 up = o->transform().localRotation() * Vec3::up();
  EXPECT_NEAR(up.x, 0, 1e-4);
  EXPECT_NEAR(up.y, 0, 1e-4);
  EXPECT_NEAR(up.z, 1, 1e-4);
  EXPECT_NEAR(o->transform().up().y, 1, 1e-4);
}

// firstRecycledY follows from the distance: the first of ten rows moves from 20 to 20 + 10 *
// distance, so 220 at 20 apart and 170 at 15.
struct SpacingCase {
  int races;
  int distance;
  float firstRecycledY;
};

class Spacing : public SpawnerTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(Spacing, FirstRecycleGoesBeyondTheWindow) {
  const SpacingCase c = GetParam();
  // Must be set before start, as the spacing is settled while the rows are laid.
  raceCount = c.races;
  start();
  ASSERT_TRUE(spawner->isAvoidanceLevel);
  ASSERT_EQ(spawner->obstacles.size(), 10u);
  EXPECT_EQ(spawner->obstacleDistance, c.distance);
  EXPECT_EQ(spawner->limitPillarCount, 20);
  // Rows are laid hidden, and before any recycling they stay within 9 of the middle, well inside
  // the bound used later.
  for (int i = 0; i < 10; ++i) {
    const GameObject* o = spawner->obstacles[static_cast<std::size_t>(i)];
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FLOAT_EQ(localY(o), 20.0f + static_cast<float>(i * c.distance));
    EXPECT_LE(std::abs(localX(o)), 9.0f);
    EXPECT_EQ(o->name(), "obstacle/cone");  // template 0 only
  }

  GameObject* first = spawner->obstacles[0];
  // The threshold of 5 is exclusive: at 25 the row at 20 stays put, and at 25.5 it is recycled and
  // the next row becomes current.
  driveTo(25);
  EXPECT_EQ(spawner->currentObstacle, 0);
  EXPECT_FLOAT_EQ(localY(first), 20);
  driveTo(25.5f);
  EXPECT_FLOAT_EQ(localY(first), c.firstRecycledY);
  EXPECT_EQ(spawner->currentObstacle, 1);
  EXPECT_FLOAT_EQ(spawner->beginObstacle, 20.0f + static_cast<float>(c.distance));
}

// Five and six races stand on either side of the change in spacing, while 0 and 40 show that it
// holds further out.
INSTANTIATE_TEST_SUITE_P(Track, Spacing,
                         ::testing::Values(SpacingCase{0, 20, 220}, SpacingCase{5, 20, 220},
                                           SpacingCase{6, 15, 170}, SpacingCase{40, 15, 170}));

// The saved difficulty: easy (and a save that never chose one) plays the level's own rows; normal
// and hard bring the rows closer and add as many as keep the far row as far ahead; a value that
// is no difficulty plays normal, with one log line. Desert makes copy i of template i, so the
// copies hard adds repeat its own copies rather than ask the car for templates it lacks.
struct DifficultyCase {
  Levels row;
  int races;
  int hardness;  // -1: never chosen
  int distance;
  int count;
  bool logged = false;
};
void PrintTo(const DifficultyCase& c, std::ostream* os) {
  *os << static_cast<int>(c.row) << " races " << c.races << " hardness " << c.hardness;
}

class Difficulty : public SpawnerTest, public ::testing::WithParamInterface<DifficultyCase> {
 protected:
  LogCapture log;
};

TEST_P(Difficulty, SetsTheSpacingAndCountOfTheObstacleRows) {
  const DifficultyCase c = GetParam();
  level = c.row;
  raceCount = c.races;
  if (c.hardness >= 0) store.setInt(keys::kHardness, c.hardness);
  const std::vector<std::string> six = {"obstacle/cone",   "obstacle/barrier", "obstacle/rock",
                                        "obstacle/cactus", "obstacle/barrel",  "obstacle/crate"};
  start(
      testCar(c.row == Levels::Desert ? six : std::vector<std::string>{"obstacle/cone", "obstacle/barrier"}));
  ASSERT_TRUE(spawner->isAvoidanceLevel);
  EXPECT_EQ(spawner->obstacleDistance, c.distance);
  ASSERT_EQ(static_cast<int>(spawner->obstacles.size()), c.count);
  std::vector<float> ys;
  for (const GameObject* o : spawner->obstacles) ys.push_back(localY(o));
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 1; i < ys.size(); ++i)
    EXPECT_FLOAT_EQ(ys[i] - ys[i - 1], static_cast<float>(c.distance));
  EXPECT_EQ(log.contains("is not 0, 1 or 2; playing 1"), c.logged);
  EXPECT_FALSE(log.contains("wants obstacle template"));
  if (c.row == Levels::Desert) {
    // Its own five copies are templates 0 to 4; the copies after them repeat those in order.
    std::vector<std::string> names;
    for (const GameObject* o : spawner->levelObstacles) names.push_back(o->name());
    ASSERT_EQ(static_cast<int>(names.size()), c.count);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(names[static_cast<std::size_t>(i)], six[static_cast<std::size_t>(i % 5)]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, Difficulty,
    ::testing::Values(DifficultyCase{Levels::City, 0, -1, 20, 10}, DifficultyCase{Levels::City, 0, 0, 20, 10},
                      DifficultyCase{Levels::City, 0, 1, 15, 14}, DifficultyCase{Levels::City, 0, 2, 10, 20},
                      DifficultyCase{Levels::City, 6, 0, 15, 10}, DifficultyCase{Levels::City, 6, 2, 8, 19},
                      DifficultyCase{Levels::City, 0, 7, 15, 14, true},
                      DifficultyCase{Levels::Desert, 0, 0, 40, 5},
                      DifficultyCase{Levels::Desert, 0, 2, 20, 10}));

TEST_F(ObstaclePlacement, ObstacleTemplatesCarryTheirTagsAndTriggerVolumes) {
  // start also fills the template library, which is what gets inspected here rather than the
  // placed obstacles.
  start(testCar({"obstacle/cone", "obstacle/zombie", "obstacle/snowman"}));
  const struct {
    const char* name;
    const char* tag;
  } cases[] = {{"obstacle/cone", "Obstacle"}, {"obstacle/zombie", "Zombie"}, {"obstacle/snowman", "Snowman"}};
  for (const auto& c : cases) {
    const Template* t = templates.find(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->root().tag(), c.tag);
    const BoxVolume* box = t->root().get<BoxVolume>();
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_TRUE(box->isTrigger);
  }
  const Animator* walk = templates.find("obstacle/zombie")->root().get<Animator>();
  ASSERT_NE(walk, nullptr);
  // The spawner plays this state by name when a zombie's row comes next, so renaming it in the
  // template would stop the walk.
  EXPECT_TRUE(walk->hasState("Zombie_Walk"));
}

TEST_F(ObstaclePlacement, EveryRoadAndObstacleTheCatalogueNamesIsRegistered) {
  auto loaded = loadGameData(BRAKKALOR_DATA);
  ASSERT_TRUE(loaded) << loaded.error;
  // Registers from the real catalogue instead of the fixture's car, so a template named in the
  // data but never built fails here under its name.
  content::registerTrackTemplates(scenes, templates, *loaded.value);
  for (const LevelSettings& car : loaded.value->catalogue.cars) {
    for (const auto& name : car.roads) {
      const Template* t = templates.find(name);
      ASSERT_NE(t, nullptr) << name;
      // Each road template needs these four children, whether or not its segments are used for
      // wall taps.
      for (const char* child : {"Arrows Left", "Arrows Right", "LeftBorder", "RightBorder"})
        EXPECT_NE(t->root().child(child), nullptr) << name << " " << child;
    }
    for (const auto& name : car.obstacles) EXPECT_NE(templates.find(name), nullptr) << name;
  }
}

struct CollectCase {
  const std::vector<std::string>* obstacles;
  const char* collectTag;
};

class CollectRows : public SpawnerTest, public ::testing::WithParamInterface<CollectCase> {};

// Checks the starting layout: ten hidden rows 20 apart, drawn from a list of six collectables and
// a list of four obstacles to avoid.
TEST_P(CollectRows, TenRowsHoldSixCollectablesAndFourToAvoid) {
  start(testCar(*GetParam().obstacles));
  ASSERT_FALSE(spawner->isAvoidanceLevel);
  EXPECT_EQ(spawner->obstacleDistance, 20);
  EXPECT_EQ(spawner->limitPillarCount, 15);
  ASSERT_EQ(spawner->obstacles.size(), 10u);
  ASSERT_EQ(spawner->obstaclesCollect.size(), 6u);
  ASSERT_EQ(spawner->obstaclesAvoid.size(), 4u);
  // Ten distinct pointers mean that no obstacle was given two rows, which counting tags alone
  // would not reveal.
  std::set<const GameObject*> distinct(spawner->obstacles.begin(), spawner->obstacles.end());
  EXPECT_EQ(distinct.size(), 10u);
  int collectables = 0;
  int toAvoid = 0;
  for (int k = 0; k < 10; ++k) {
    const GameObject* o = spawner->obstacles[static_cast<std::size_t>(k)];
    SCOPED_TRACE(k);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FLOAT_EQ(localY(o), 20.0f + 20.0f * static_cast<float>(k));
    // The two kinds differ in more than their tag. Collectables stay within 9 of the middle, while
    // those to avoid may reach 11.3 and are spun, so only they are checked for standing upright.
    if (o->compareTag(GetParam().collectTag)) {
      ++collectables;
      EXPECT_LE(std::abs(localX(o)), 9.0f);
    } else {
      ASSERT_TRUE(o->compareTag("Obstacle"));
      ++toAvoid;
      EXPECT_LE(std::abs(localX(o)), 11.3f);
      expectUpright(o);
    }
  }
  EXPECT_EQ(collectables, 6);
  EXPECT_EQ(toAvoid, 4);
  for (const GameObject* o : spawner->obstaclesCollect) EXPECT_TRUE(o->compareTag(GetParam().collectTag));
  for (const GameObject* o : spawner->obstaclesAvoid) EXPECT_TRUE(o->compareTag("Obstacle"));
}

INSTANTIATE_TEST_SUITE_P(Track, CollectRows,
                         ::testing::Values(CollectCase{&kZombieTrack, "Zombie"},
                                           CollectCase{&kFullCollectTrack, "Snowman"}));

TEST_F(ObstaclePlacement, FullCollectListUsesTemplatesInTheirOrder) {
  // The three snowman templates fill the six collectable places and the other four templates give
  // one obstacle each. The order is read from levelObstacles because the rows themselves are
  // shuffled.
  start(testCar(kFullCollectTrack));
  const char* expected[] = {"obstacle/snowman", "obstacle/snowman", "obstacle/snowman",  "obstacle/snowman",
                            "obstacle/snowman", "obstacle/snowman", "obstacle/iceblock", "obstacle/wreck",
                            "obstacle/boulder", "obstacle/crate"};
  ASSERT_EQ(spawner->levelObstacles.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(spawner->levelObstacles[static_cast<std::size_t>(i)]->name(), expected[i]);
}
// The first row's kind comes from a percent draw of 0 to 100, both ends included, made after
// the two shuffles: a collectable below 50 (50 chances in 101). Replayed over many seeds, so
// that the draws that tell 0..100 from 0..99 apart come up.
TEST_F(ObstaclePlacement, TheFirstRowIsACollectableWhenAPercentDrawOf0To100IsBelow50) {
  start(testCar(kZombieTrack));
  ASSERT_FALSE(spawner->isAvoidanceLevel);
  int collectables = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    random.reseed(seed);
    // Lays the rows again from the fresh seed, without the cost of a new scene for each of the
    // 3000 rounds.
    spawner->SettingObstaclePosition();
    // A second generator with the same seed repeats the spawner's draws one by one. A shuffle of n
    // entries takes n draws, the last with a single possible result, so 4 + 6 = 10 come before the
    // percent draw. Adding, dropping or reordering a draw in the spawner shifts the sequence and
    // breaks this test.
    Random replay(seed);
    for (int n : {4, 6})  // the obstacles to avoid, then the collectables, are shuffled first
      for (int i = 0; i < n; ++i) replay.range(i, n);
    // The upper end is exclusive, so 101 is what lets 100 come up; 0 to 49 are the 50 winning
    // values.
    const bool expectCollectable = replay.range(0, 101) < 50;
    ASSERT_EQ(spawner->obstacles[0]->compareTag("Zombie"), expectCollectable) << "seed " << seed;
    collectables += expectCollectable ? 1 : 0;
  }
  // The integer division gives 1485. The margin of 90 is a little over three standard deviations,
  // each about 27.
  EXPECT_NEAR(collectables, 3000 * 50 / 101, 90);
}

TEST_F(ObstaclePlacement, NoScoreAndNothingShownBeforeTheStartTap) {
  start();
  // Twelve recycles go past the full ring of ten, so the second visit to a row is covered too.
  for (int i = 0; i < 12; ++i) recycleOne();
  EXPECT_EQ(gm->score, 0);
  for (const GameObject* o : spawner->obstacles) EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(spawner->beginCoin, 0);  // hidden rows are not counted

  gm->isGameStarted = true;
  // The row has to be noted first, since recycleOne moves currentObstacle on.
  GameObject* next = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
  recycleOne();
  EXPECT_EQ(gm->score, 1);
  EXPECT_TRUE(next->activeSelf());
}

TEST_F(ObstaclePlacement, CollectModeScoresNothingForRecycling) {
  start(testCar(kZombieTrack));
  gm->isGameStarted = true;
  // More recycles than rows, so each of the ten has been shown by the end, although none of them
  // scored.
  for (int i = 0; i < 12; ++i) recycleOne();
  EXPECT_EQ(gm->score, 0);
  int shown = 0;
  for (const GameObject* o : spawner->obstacles) shown += o->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 10);
}

TEST_F(ObstaclePlacement, HidingKeepsRecycledObstaclesHiddenButScoring) {
  start();
  gm->isGameStarted = true;
  for (int i = 0; i < 3; ++i) recycleOne();
  ASSERT_EQ(gm->score, 3);
  ASSERT_TRUE(spawner->obstacles[0]->activeSelf());

  // The flag and the event do different work: raising OnHide hides the rows already on the road,
  // while the flag keeps those recycled afterwards from being shown.
  gm->isHideObstacle = true;
  gm->OnHide.raise();
  for (const GameObject* o : spawner->obstacles) EXPECT_FALSE(o->activeSelf());
  for (int i = 0; i < 4; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    const float before = localY(o);
    recycleOne();
    EXPECT_FALSE(o->activeSelf());
    // A hidden row still moves ahead, so the order and spacing are intact when hiding ends. The
    // four recycles also score, taking 3 to 7.
    EXPECT_GT(localY(o), before);
  }
  EXPECT_EQ(gm->score, 7);

  // Clearing the flag takes effect at the next recycle, which shows its row and brings the score
  // to 8.
  gm->isHideObstacle = false;
  GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
  recycleOne();
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(gm->score, 8);
}

TEST_F(ObstaclePlacement, TurnStretchPutsFiveRowsExactlyOnTheEdges) {
  start();
  gm->isGameStarted = true;
  // Switches the stretch on directly instead of driving through a pickup.
  spawner->is360 = true;
  const float B = spawner->commonObstaclesBound;
  std::set<float> sides;
  for (int i = 0; i < 5; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    const float x = localX(o);
    // Exact comparison is sound here because with equal bounds on both sides the draw yields the
    // bound itself and not a value near it.
    EXPECT_TRUE(x == B || x == -B) << "row " << i << " at x " << x;
    sides.insert(x);
  }
  // The fifth row closes the stretch and sets the row counter back to zero, ready for the next
  // one.
  EXPECT_FALSE(spawner->is360);
  EXPECT_EQ(spawner->limitObstaclesCount, 0);
  // The sixth row may use the whole road again.
  bool inside = false;
  // A free row is drawn at random across the road, so up to ten are tried until one falls inside
  // the edges.
  for (int i = 0; i < 10 && !inside; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    inside = std::abs(localX(o)) < B;
  }
  EXPECT_TRUE(inside);
}

TEST_F(ObstaclePlacement, PillarStretchKeepsFourRowsOnTheSideOfThePillar) {
  start();
  gm->isGameStarted = true;
  spawner->isPillar = true;
  spawner->random = 1;  // a left pillar: rows keep to -B..0
  for (int i = 0; i < 4; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    EXPECT_LE(localX(o), 0.0f);
    EXPECT_GE(localX(o), -spawner->commonObstaclesBound);
  }
  // The fourth row is the last of a pillar stretch, and placing it clears the flag.
  EXPECT_FALSE(spawner->isPillar);
}

struct WindowCase {
  bool collect;
  int nextSlot;  // 3: left wall-tap segment, 4: right
  float lo;      // where obstacles to avoid lie in the window: off the wall the car rides
  float hi;
  Levels row = Levels::City;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << (c.collect ? "collect" : "avoid") << " slot " << c.nextSlot << " level " << static_cast<int>(c.row);
}

class WallTapWindow : public SpawnerTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  void startCase(const WindowCase& c) {
    level = c.row;
    start(c.collect ? testCar(kZombieTrack) : testCar());
    gm->isGameStarted = true;
    spawner->nextRoad = c.nextSlot;
  }
  // Recycles `rows` rows and checks that those to avoid lie from lo to hi, the rest on the road.
  void expectRowsOffTheWall(const WindowCase& c, int rows) {
    int checked = 0;
    for (int i = 0; i < rows; ++i) {
      GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
      recycleOne();
      const float x = localX(o);
      if (o->compareTag("Obstacle")) {
        EXPECT_GE(x, c.lo) << "row " << i;
        EXPECT_LE(x, c.hi) << "row " << i;
        ++checked;
      } else {
        EXPECT_LE(std::abs(x), spawner->commonObstaclesBound);
      }
    }
    EXPECT_GT(checked, 0);
  }
};

TEST_P(WallTapWindow, ObstaclesToAvoidKeepOffTheWallSide) {
  const WindowCase c = GetParam();
  startCase(c);
  expectRowsOffTheWall(c, 10);
  EXPECT_FALSE(spawner->is360);
}

// A turn-360 stretch that runs into a wall-tap window: the window's rows still keep off the
// wall the car rides on, the stretch waits, and past the window its rows keep to the edges.
TEST_P(WallTapWindow, ATurnStretchInTheWindowKeepsOffTheWallSideAndGoesOnAtTheEdgesAfter) {
  const WindowCase c = GetParam();
  startCase(c);
  spawner->is360 = true;
  expectRowsOffTheWall(c, 4);
  EXPECT_TRUE(spawner->is360);
  EXPECT_EQ(spawner->limitObstaclesCount, 0);

  spawner->nextRoad = 2;  // a plain segment: no window ahead
  const float B = spawner->commonObstaclesBound;
  for (int i = 0; i < 5; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    const float x = localX(o);
    EXPECT_TRUE(x == B || x == -B) << "row " << i << " at x " << x;
  }
  EXPECT_FALSE(spawner->is360);
}

INSTANTIATE_TEST_SUITE_P(Track, WallTapWindow,
                         ::testing::Values(WindowCase{false, 3, -14, 0}, WindowCase{false, 4, 0, 14},
                                           WindowCase{false, 3, -13, -3, Levels::Bridge},
                                           WindowCase{false, 4, 3, 13, Levels::Bridge},
                                           WindowCase{true, 3, -11.3f, -3}, WindowCase{true, 4, 3, 11.3f}));

TEST_F(ObstaclePlacement, RecycledObstaclesToAvoidGetARandomSpin) {
  start();
  gm->isGameStarted = true;
  std::set<int> spins;
  for (int i = 0; i < 6; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    expectUpright(o);
    // The spin turns the obstacle about the height axis: its forward lies in the road plane.
    const Vec3 f = o->transform().localRotation() * Vec3::forward();
    // The heading is stored as whole tenths of a radian, so rounding noise does not pass for a new
    // spin: 1.57 becomes 16.
    spins.insert(static_cast<int>(std::lround(std::atan2(f.y, f.x) * 10)));
  }
  EXPECT_GT(spins.size(), 1u);
}

TEST_F(ObstaclePlacement, ShownRecyclesPaceCoinsPillarsAndTurns) {
  start();
  gm->isGameStarted = true;
  // Rows are still hidden on their first recycle, and hidden ones do not advance the counters.
  // After this round each recycle concerns a shown row, so five of them add exactly five.
  for (int i = 0; i < 10; ++i) recycleOne();  // every obstacle shown once
  EXPECT_EQ(spawner->currentObstacle, 0);
  const float coinBefore = spawner->beginCoin;
  for (int i = 0; i < 5; ++i) recycleOne();
  EXPECT_EQ(spawner->beginCoin - coinBefore, 5);
  // All three counters advance together until something they pace resets one of them.
  EXPECT_EQ(spawner->beginPillar, spawner->beginCoin);
  EXPECT_EQ(spawner->beginTurn360, spawner->beginCoin);
}

TEST_F(ObstaclePlacement, AZombieStartsWalkingWhenItBecomesTheNextShownRow) {
  start(testCar(kZombieTrack));
  gm->isGameStarted = true;
  for (int i = 0; i < 10; ++i) recycleOne();  // all shown now
  int walking = 0;
  for (int i = 0; i < 10; ++i) {
    recycleOne();
    // Read after the recycle on purpose: this is the row now coming up, not the one just sent
    // ahead. Ten steps bring each row to this place once, zombies included.
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    if (o->compareTag("Zombie")) {
      const Animator* a = o->get<Animator>();
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(a->isPlaying("Zombie_Walk"));
      ++walking;
    }
  }
  EXPECT_GT(walking, 0);
}

TEST_F(ObstaclePlacement, ShuffleKeepsEveryEntry) {
  start();
  // Shuffle works in place, so it is given a copy and the spawner's own list remains as the
  // reference.
  std::vector<GameObject*> a(spawner->levelObstacles.begin(), spawner->levelObstacles.end());
  const std::set<GameObject*> before(a.begin(), a.end());
  spawner->Shuffle(a);
  // The copy still has ten entries, so holding the same ten distinct pointers means that none was
  // lost or doubled.
  EXPECT_EQ(std::set<GameObject*>(a.begin(), a.end()), before);
  EXPECT_NE(a, spawner->levelObstacles);  // ten entries: a shuffle that changes nothing is unlikely
}

}  // namespace
}  // namespace brak::test
