// The fourteen levels' spawners, checked on the scenes the game builds: each level holds the
// spawner of its row with that row's numbers; and the behaviours in which levels differ in kind:
// Desert's and Port's obstacle copies, Rally's hidden obstacles, Touge's lane bands, Farmland's
// tractor levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>

#include "track/level_fixture.h"
#include "track/spawn_manager_farmland.h"
#include "track/spawn_manager_winding.h"
#include "track/spawner_fixture.h"

namespace brak::test {
namespace {

// Loads real level scenes and compares the spawner each one builds with a table row or with
// numbers worked out by hand. The table drives one parameterised suite for what the levels have in
// common, and single tests then probe the levels that behave differently. The chosen car and race
// count go into the store before the scene loads, since the numbers checked straight after loading
// depend on them. After that a test moves the road or overwrites spawner fields, runs a frame and
// looks at what the spawner did. The Farmland tests at the end use the smaller spawner fixture
// with made-up cars instead.
enum class Kind { Reference, Farmland, Touge, Rally };

struct LevelRow {
  const char* level;
  const char* car;      // a car that drives there
  const char* variant;  // the spawner's holder is named after it
  Kind kind;
  float bound;
  int fewDistance, fewCount;    // races below 6
  int manyDistance, manyCount;  // from 6 races
  float threshold;
  int ringPerTemplate;  // 13 road segments, or 13 per road template (winding roads)
  bool collect;         // the car plays collect mode: 10 obstacles 20 apart, threshold 10
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelRow. Without it a failing case would be described by the bytes of the struct.
void PrintTo(const LevelRow& r, std::ostream* os) { *os << r.level; }

// Read City as: bound 14, ten obstacles 20 apart before six races, ten 15 apart from then on,
// recycled 5 units after passing. In the two collect rows, Zombieland and RusWinter, the distance,
// count and threshold columns are not consulted, because the test puts 20, 10 and 10 in their
// place.
constexpr LevelRow kRows[] = {
    {"City", "Sparrow", "SpawnManagerCity", Kind::Reference, 14, 20, 10, 15, 10, 5, 0, false},
    {"Bridge", "Cobblestone", "SpawnManagerBridge", Kind::Reference, 13, 20, 10, 20, 10, 5, 0, false},
    {"Farmland", "Bramble", "SpawnManagerFarmland", Kind::Farmland, 14, 20, 10, 15, 10, 5, 0, false},
    {"Touge", "Vortex", "SpawnManagerTouge", Kind::Touge, 14, 20, 10, 40, 5, 5, 13, false},
    {"Wardesert", "Fennec", "SpawnManagerWardesert", Kind::Reference, 14, 20, 10, 20, 10, 5, 0, false},
    {"Zombieland", "Marauder", "SpawnManagerCity", Kind::Reference, 14, 20, 10, 20, 10, 10, 0, true},
    {"Desert", "Pangolin", "SpawnManagerDesert", Kind::Reference, 11.5f, 40, 5, 25, 6, 15, 0, false},
    {"Rally", "Wombat", "SpawnManagerRally", Kind::Rally, 14, 20, 10, 40, 5, 5, 13, false},
    {"Port", "Ironbark", "SpawnManagerPort", Kind::Reference, 11.5f, 25, 8, 25, 8, 15, 0, false},
    {"AuBeach", "Quokka", "SpawnManagerAuBeach", Kind::Reference, 14, 20, 10, 15, 10, 10, 0, false},
    {"RusWinter", "Frostbite", "SpawnManagerRusWinter", Kind::Reference, 13, 20, 10, 20, 10, 10, 0, true},
    {"SurfSpot", "Leviathan", "SpawnManagerSurfSpot", Kind::Reference, 13, 20, 10, 20, 10, 10, 0, false},
    {"Formula1", "Stormcrow", "SpawnManagerFormula1", Kind::Reference, 13, 20, 10, 20, 10, 10, 0, false},
    {"SkyRocks", "Thornback", "SpawnManagerSkyRocks", Kind::Reference, 13, 20, 10, 25, 8, 10, 0, false},
};

class LevelScene : public LevelTest {
 protected:
  // Loads `level` with the named car and `races` runs played.
  void loadWith(const char* level, const char* carName, int races) {
    // The car is looked up by name because the store wants its index in the catalogue. An index
    // still at -1 means that no car has the name, and the level is then not loaded.
    const Catalogue& c = levelData().catalogue;
    int index = -1;
    for (int i = 0; i < c.size(); ++i)
      if (c.cars[static_cast<std::size_t>(i)].carName == carName) index = i;
    ASSERT_GE(index, 0) << carName;
    store.setInt(keys::kCurrentCar, index);
    store.setInt(keys::kRaceCount, races);
    load(level);
  }
  // Changes only z, then runs one frame so that the spawner reacts to the new distance. Road z is
  // on the same scale as the obstacles' local y: a row at 20 with threshold 5 is recycled once z
  // passes 25.
  void roadTo(float z) {
    Vec3 p = gm->road->position();
    p.z = z;
    gm->road->setPosition(p);
    frames(1);
  }
};

class EveryLevel : public LevelScene, public ::testing::WithParamInterface<LevelRow> {};

bool isKind(const SpawnManagerCity* s, Kind k) {
  switch (k) {
    case Kind::Farmland:
      return dynamic_cast<const SpawnManagerFarmland*>(s) != nullptr;
    case Kind::Touge:
      return dynamic_cast<const SpawnManagerTouge*>(s) != nullptr;
    case Kind::Rally:
      return dynamic_cast<const SpawnManagerRally*>(s) != nullptr;
    case Kind::Reference:
      // The other spawners derive from SpawnManagerCity, so a dynamic_cast would accept them too.
      // Comparing typeid demands exactly the base class.
      return typeid(*s) == typeid(SpawnManagerCity);
  }
  return false;
}

TEST_P(EveryLevel, HoldsTheSpawnerAndNumbersOfItsRow) {
  const LevelRow& row = GetParam();
  // Six is the first race count that uses the later columns, so 0 and 6 cover both sides of the
  // change. The scene is loaded afresh for each.
  for (int races : {0, 6}) {
    SCOPED_TRACE(races);
    loadWith(row.level, row.car, races);
    EXPECT_EQ(spawner->gameObject().name(), row.variant);
    EXPECT_TRUE(isKind(spawner, row.kind));
    EXPECT_EQ(spawner->isAvoidanceLevel, !row.collect);
    EXPECT_FLOAT_EQ(spawner->commonObstaclesBound, row.bound);
    // Winding levels hold 13 segments of each road template: Touge's Vortex has two templates,
    // hence a ring of 26. A zero in the row means 13 in total, however many templates the car
    // lists.
    const int templates = static_cast<int>(spawner->levelSettings.roads.size());
    EXPECT_EQ(static_cast<int>(spawner->roads.size()),
              row.ringPerTemplate ? row.ringPerTemplate * templates : 13);

    // Collect mode ignores the race count. The pillar limit follows from the same choice: 15 when
    // collecting, otherwise twice the obstacle count, so Desert before six races has 2 * 5 = 10.
    const int distance = row.collect ? 20 : (races < 6 ? row.fewDistance : row.manyDistance);
    const int count = row.collect ? 10 : (races < 6 ? row.fewCount : row.manyCount);
    const float threshold = row.collect ? 10 : row.threshold;
    EXPECT_EQ(spawner->obstacleDistance, distance);
    EXPECT_EQ(static_cast<int>(spawner->obstacles.size()), count);
    EXPECT_EQ(spawner->limitPillarCount, row.collect ? 15 : 2 * count);

    // The first row (at 20) is recycled just past the threshold, to the far end of the window.
    ASSERT_FLOAT_EQ(spawner->beginObstacle, 20);
    // Taken before the road moves, because recycling advances currentObstacle to the following
    // row.
    GameObject* first = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    roadTo(20 + threshold - 0.25f);
    EXPECT_FLOAT_EQ(spawner->beginObstacle, 20);
    // For City without races the two stops are 24.75, where nothing may change, and 25.25. The
    // next row to pass is then 20 + 20 = 40, and the recycled one lands at 20 + 20 * 10 = 220, one
    // spacing beyond the last row at 200.
    roadTo(20 + threshold + 0.25f);
    EXPECT_FLOAT_EQ(spawner->beginObstacle, 20.0f + static_cast<float>(distance));
    EXPECT_FLOAT_EQ(first->transform().localPosition().y, 20.0f + static_cast<float>(distance * count));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LevelRow>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique, so a level can have one row in the
                           // table.
                           return std::string(info.param.level);
                         });

// ---- Desert and Port --------------------------------------------------------------------------

TEST_F(LevelScene, DesertTakesADifferentTemplateForEachObstacle) {
  for (int races : {0, 6}) {
    loadWith("Desert", "Pangolin", races);
    // The counts of Desert's table row: five obstacles before six races, six from then on.
    const std::size_t n = races < 6 ? 5 : 6;
    ASSERT_EQ(spawner->obstacles.size(), n);
    std::set<std::string> kinds;
    for (const GameObject* o : spawner->obstacles) kinds.insert(o->name());
    EXPECT_EQ(kinds.size(), n) << races;
    const auto& t = spawner->levelSettings.obstacles;
    // Exactly the first n templates must have been used; being sets, they leave the order open.
    // The car must list at least n obstacles, or this range would run past the end of the list.
    EXPECT_EQ(kinds, std::set<std::string>(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n)));
  }
}

TEST_F(LevelScene, PortPairsItsTemplatesAndShufflesTheOrderButNotThePlaces) {
  // Collected over all three seeds, since a single shuffle may happen to leave the order as it
  // was. The reseed comes before loading because the shuffle is part of building the scene.
  bool shuffled = false;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    random.reseed(seed);
    loadWith("Port", "Ironbark", 0);
    ASSERT_EQ(spawner->obstacles.size(), 8u);
    std::multiset<std::string> kinds;
    std::set<float> ys;
    for (const GameObject* o : spawner->obstacles) {
      kinds.insert(o->name());
      ys.insert(o->transform().localPosition().y);
    }
    const auto& t = spawner->levelSettings.obstacles;
    // Eight obstacles from the first four templates, two of each.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kinds.count(t[static_cast<std::size_t>(i)]), 2u) << t[i];
    // The rows stay where they were laid: 20, 45, ... 195.
    EXPECT_EQ(ys.size(), 8u);
    EXPECT_FLOAT_EQ(*ys.begin(), 20);
    EXPECT_FLOAT_EQ(*ys.rbegin(), 195);
    // levelObstacles serves as the order before shuffling, so one differing pointer is enough to
    // show that the rows were mixed.
    for (std::size_t i = 0; i < spawner->obstacles.size(); ++i)
      shuffled = shuffled || spawner->obstacles[i] != spawner->levelObstacles[i];
  }
  EXPECT_TRUE(shuffled);
}

TEST_F(LevelScene, AuBeachMakesRunsOfThreeOfEachTemplate) {
  loadWith("AuBeach", "Quokka", 0);
  // Ten places filled three at a time from four templates give 3 + 3 + 3 + 1. Only the number of
  // each kind is compared, not which row it stands in.
  ASSERT_EQ(spawner->obstacles.size(), 10u);
  std::multiset<std::string> kinds;
  for (const GameObject* o : spawner->obstacles) kinds.insert(o->name());
  const auto& t = spawner->levelSettings.obstacles;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(kinds.count(t[0]), 3u);
  EXPECT_EQ(kinds.count(t[1]), 3u);
  EXPECT_EQ(kinds.count(t[2]), 3u);
  EXPECT_EQ(kinds.count(t[3]), 1u);
}

TEST_F(LevelScene, TheRowsThatReadTheMagnetAgainOnTheShieldCheckSubscribeIt) {
  // Wardesert, RusWinter, SurfSpot, Formula1 and SkyRocks do; City does not.
  for (const auto& [level, car, reads] :
       {std::tuple{"Wardesert", "Cinderfox", true}, std::tuple{"SkyRocks", "Wyvern", true},
        std::tuple{"City", "Sparrow", false}}) {
    loadWith(level, car, 0);
    EXPECT_EQ(spawner->checkMagnetOnCheckShield, reads) << level;
    // The flag is set after the scene has loaded, so hasMagnet can only turn true if raising
    // OnCheckShield makes the spawner read the store again.
    store.setInt(keys::kHasMagnet, 1);
    gm->OnCheckShield.raise();
    EXPECT_EQ(spawner->hasMagnet, reads) << level;
    // Cleared so that the next level in the list is loaded without a magnet and its result depends
    // on the event alone.
    store.setInt(keys::kHasMagnet, 0);
  }
}

// ---- Rally ------------------------------------------------------------------------------------

TEST_F(LevelScene, RallyNeverShowsItsObstaclesButScoresEachRecycledOne) {
  loadWith("Rally", "Wombat", 0);
  EXPECT_TRUE(spawner->coins.empty());
  // Slots above 6 are turned round and tagged.
  for (std::size_t i = 0; i < spawner->roads.size(); ++i)
    EXPECT_EQ(spawner->roads[i].road->compareTag("Revert"), i > 6) << i;
  gm->StartGame();
  const float begin = spawner->beginObstacle;
  int shown = 0;
  // Visibility is sampled after each of the 1200 frames, so an obstacle shown for a single frame
  // would still be counted.
  for (int f = 0; f < 60 * 20; ++f) {
    frames(1);
    for (const GameObject* o : spawner->obstacles) shown += o->activeInHierarchy() ? 1 : 0;
  }
  // Each recycle moves beginObstacle on by one spacing, so the distance it covered gives the
  // number of recycles: 420 units at 20 apart are 21. The lower limit of 20 makes sure that the
  // score comparison rests on a run of some length.
  const int recycled =
      static_cast<int>(std::lround((spawner->beginObstacle - begin) / spawner->obstacleDistance));
  EXPECT_GT(recycled, 20);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(gm->score, recycled);
}

TEST_F(LevelScene, RallyLaysAReversedSegment161Point36FurtherOn) {
  loadWith("Rally", "Wombat", 0);
  // Make the next draw a reversed slot: leave only slot 7 in the pool besides the current one.
  spawner->roadIndexes = {spawner->nextRoad, 7};
  // Kept from before the move, because laying a new segment advances the spawner's own begin.
  const float begin = spawner->begin;
  roadTo(begin + 206);
  EXPECT_EQ(spawner->nextRoad, 7);
  // Two segment lengths of 230 and the extra 161.36 put the reversed segment 621.36 past the old
  // begin.
  EXPECT_FLOAT_EQ(spawner->roads[7].road->transform().localPosition().y, begin + 230 + 230 + 161.36f);
  // Up still points up while forward points to -z, so the segment was turned about the vertical
  // and not flipped over.
  const Vec3 up = spawner->roads[7].road->transform().up();
  EXPECT_NEAR(up.y, 1, 1e-4);
  EXPECT_NEAR(spawner->roads[7].road->transform().forward().z, -1, 1e-4);  // turned round
}

// ---- Touge --------------------------------------------------------------------------------------

TEST_F(LevelScene, TougeKeepsPickupsAndObstaclesInTheBandsOfTheCarsPlaceOnTheSegment) {
  loadWith("Touge", "Nightjar", 0);  // a car with both power-ups
  ASSERT_EQ(spawner->powerUps.size(), 2u);
  ASSERT_NE(spawner->powerUps[0], nullptr);
  // The places are drawn at random, so the bands are tried over many draws.
  for (int i = 0; i < 40; ++i) {
    // 50 units into the segment under the car.
    spawner->begin = spawner->travelled() - 50;
    spawner->RespawnPowerUp(spawner->firstPowerUp);
    const float px =
        spawner->powerUps[static_cast<std::size_t>(spawner->firstPowerUp)]->transform().localPosition().x;
    EXPECT_GE(px, -4);
    EXPECT_LE(px, 3.3f);
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    // The frame in roadTo will leave the car at beginObstacle + 5.5, just past the threshold of 5,
    // so begin is set 50 short of that. With the row at 20, begin becomes -24.5 and 25.5 + 24.5 =
    // 50.
    spawner->begin = spawner->beginObstacle + 5.5f - 50;
    roadTo(spawner->beginObstacle + 5.5f);
    // Confirms that the frame did not move on to another segment, which would have changed the
    // band that applies to the obstacle.
    EXPECT_NEAR(spawner->travelled() - spawner->begin, 50, 1e-3);
    const float ox = o->transform().localPosition().x;
    EXPECT_GE(ox, -20);
    EXPECT_LE(ox, -1.6f);
  }
}

TEST_F(LevelScene, TougeStartsTheCarOnItsLaneWithATwoTemplateRing) {
  loadWith("Touge", "Vortex", 0);
  EXPECT_FLOAT_EQ(car->transform().position().x, -5);
  // Segment 0 under the car, the segment in slot 2 (the template count) next, none wall-tap.
  EXPECT_EQ(spawner->nextRoad, 2);
  // The next segment starts one length of 230 along the road.
  EXPECT_FLOAT_EQ(spawner->roads[2].road->transform().localPosition().y, 230);
  for (const Roads& r : spawner->roads) EXPECT_FALSE(r.isWallTap());
  EXPECT_EQ(spawner->coins.size(), 8u);
}

// ---- Farmland -----------------------------------------------------------------------------------

using FarmlandTrack = SpawnerTest;

TEST_F(FarmlandTrack, AOneTemplateCarMakesATractorLevelSpinningAboutZOnly) {
  // The level has to be chosen before start, which builds the spawner for it.
  level = Levels::Farmland;
  start(testCar({"obstacle/tractor"}));
  auto* farm = dynamic_cast<SpawnManagerFarmland*>(spawner);
  ASSERT_NE(farm, nullptr);
  EXPECT_TRUE(farm->isTractorLevel);
  gm->isGameStarted = true;
  // Twelve recycles go once round the ten rows and into a second round, so the rotation is also
  // checked on obstacles that were already spun.
  for (int i = 0; i < 12; ++i) {
    GameObject* o = spawner->obstacles[static_cast<std::size_t>(spawner->currentObstacle)];
    recycleOne();
    EXPECT_EQ(o->name(), "obstacle/tractor");
    const Quat q = o->transform().localRotation();
    // A rotation about z by angle a is the quaternion (0, 0, sin(a/2), cos(a/2)), so x and y at
    // zero rule out a tilt about the other axes.
    EXPECT_NEAR(q.x, 0, 1e-5);
    EXPECT_NEAR(q.y, 0, 1e-5);
  }
}

TEST_F(FarmlandTrack, AThreeTemplateCarSendsItsThirdTemplateSpun) {
  level = Levels::Farmland;
  start(testCar({"obstacle/haybale", "obstacle/tractor", "obstacle/fence"}));
  auto* farm = dynamic_cast<SpawnManagerFarmland*>(spawner);
  ASSERT_NE(farm, nullptr);
  // The list contains a tractor, yet with three templates the level does not count as a tractor
  // level.
  EXPECT_FALSE(farm->isTractorLevel);
  for (const GameObject* o : spawner->obstacles) EXPECT_EQ(o->name(), "obstacle/fence");
  // The ring is of road template 1.
  EXPECT_EQ(spawner->roads[0].road->name(), "road/city-b");
}

}  // namespace
}  // namespace brak::test
