// The base spawner: its ring of the car's road templates three times less two, 186 apart, with
// wall-tap segments made from templates that carry the tag; and the "Hardness" table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/track.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "run/game_manager.h"
#include "support/log_capture.h"
#include "track/roads.h"
#include "track/spawn_manager.h"

namespace brak::test {
namespace {

// Builds a one-car level by hand and gives the tests direct pointers into it. start fills the
// catalogue and templates, saves the hardness and loads the scene; driveTo then stands in for
// travel by moving the road container. The pointers are null until start has run.
class BaseSpawner : public WorldTest {
 protected:
  void start(std::vector<std::string> roads, int hardness, bool setHardness = true) {
    LevelSettings car;
    car.carName = "Tester";
    car.carTemplate = "car/Tester";
    car.roads = {"road/city-a", "road/city-b"};
    car.obstacles = {"obstacle/cone", "obstacle/barrier"};
    car.level = {Levels::City};
    data.catalogue.cars = {car};
    templates.add("car/Tester").root().setTag("Player");
    content::registerTrackTemplates(scenes, templates, data);
    // A road template that is a wall-tap segment by its own tag.
    templates.add("road/tap-left").root().setTag(kWallTapLeftTag);
    // Swapped in after registerTrackTemplates has run with the two plain roads, so road/tap-left
    // is the template added by hand above, and before loadScene builds the spawner on this
    // catalogue.
    data.catalogue.cars[0].roads = std::move(roads);
    if (setHardness) store.setInt(keys::kHardness, hardness);
    scenes.add("Base", [this](World& w) {
      GameObject& road = w.create("Road");
      road.setTag("MainRoad");
      road.transform().setLocalEulerAngles({-90, 0, 0});
      container = &road.transform();
      gm = &w.create("GameManager").add<GameManager>();
      // Disabled, so its frame updates don't run; a test sets the state it needs itself, such as
      // isGameStarted.
      gm->setEnabled(false);
      spawner = &w.create("SpawnManager").add<SpawnManager>();
      spawner->roadPos = container;
      spawner->soLevelSettings = &data.catalogue;
    });
    world().loadScene("Base");
    frames(2);
  }
  // Sets the travelled distance, held in the container's world z, and runs one frame so the
  // spawner reacts to it.
  void driveTo(float z) {
    Vec3 p = container->position();
    p.z = z;
    container->setPosition(p);
    frames(1);
  }
  LogCapture log;
  GameData data;
  Transform* container = nullptr;
  GameManager* gm = nullptr;
  SpawnManager* spawner = nullptr;
};

TEST_F(BaseSpawner, RingCyclesTheTemplatesThreeTimesLessTwo186Apart) {
  start({"road/city-a", "road/city-b", "road/tap-left"}, 1);
  ASSERT_EQ(spawner->roads.size(), 7u);  // 3 x 3 - 2
  // Slot i holds template i % 3: city-a in 0, 3 and 6, city-b in 1 and 4, tap-left in 2 and 5.
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(spawner->roads[i]->name(),
              std::vector<std::string>({"road/city-a", "road/city-b", "road/tap-left"})[i % 3]);
    EXPECT_EQ(spawner->isWallTap(static_cast<int>(i)), i % 3 == 2) << i;
  }
  EXPECT_EQ(spawner->currentRoad, 0);
  EXPECT_EQ(spawner->nextRoad, 3);  // the slot of the template count
  EXPECT_FLOAT_EQ(spawner->roads[3]->transform().localPosition().y, 186);
  EXPECT_TRUE(spawner->roads[3]->activeSelf());
  // Before the start tap only normal segments come next; each respawn moves `begin` by 186.
  for (int i = 1; i <= 6; ++i) {
    // 1.5 past the segment's length, enough for one respawn. begin advances by 186 and not to the
    // driven distance, so the overshoot doesn't add up: driving to 187.5 gives begin 186, then
    // 373.5 gives 372.
    driveTo(spawner->begin + 187.5f);
    EXPECT_FLOAT_EQ(spawner->begin, 186.0f * static_cast<float>(i));
    EXPECT_FALSE(spawner->isWallTap(spawner->nextRoad));
    EXPECT_FLOAT_EQ(
        spawner->roads[static_cast<std::size_t>(spawner->nextRoad)]->transform().localPosition().y,
        spawner->begin + 186);
  }
}

TEST_F(BaseSpawner, AWallTapNextSegmentLies95Point2OnAndTheStageAdvancesBy287Point2) {
  start({"road/city-a", "road/tap-left"}, 1);
  gm->isGameStarted = true;
  // Draw until a wall-tap segment comes next.
  for (int i = 0; i < 50 && !spawner->isWallTap(spawner->nextRoad); ++i) driveTo(spawner->begin + 187.5f);
  ASSERT_TRUE(spawner->isWallTap(spawner->nextRoad));
  // Copied, because the next drive changes begin. That drive ends at the old begin + 187.5 while
  // begin jumps by 287.2, which leaves it 99.7 ahead of the container.
  const float begin = spawner->begin;
  EXPECT_FLOAT_EQ(spawner->roads[static_cast<std::size_t>(spawner->nextRoad)]->transform().localPosition().y,
                  begin + 95.2f);
  driveTo(begin + 187.5f);
  EXPECT_FLOAT_EQ(spawner->begin, begin + 287.2f);
  EXPECT_TRUE(spawner->isWallTap(spawner->currentRoad));
  EXPECT_FALSE(spawner->isWallTap(spawner->nextRoad));  // never two in a row
}

struct HardnessCase {
  int saved;
  int count;
  int distance;
  bool logged;
};

class HardnessTable : public BaseSpawner, public ::testing::WithParamInterface<HardnessCase> {};

TEST_P(HardnessTable, GivesTheCountAndSpacing) {
  const HardnessCase c = GetParam();
  start({"road/city-a", "road/city-b"}, c.saved);
  EXPECT_EQ(static_cast<int>(spawner->obstacles.size()), c.count);
  EXPECT_EQ(spawner->obstacleDistance, c.distance);
  // Copies of every template in order; only those of template 0 cycle.
  EXPECT_EQ(static_cast<int>(spawner->levelObstacles.size()), 2 * c.count);
  for (const GameObject* o : spawner->obstacles) EXPECT_EQ(o->name(), "obstacle/cone");
  // Rows start at 20: hardness 2 gives 13 of them 10 apart, so the last lies at 20 + 12 * 10 =
  // 140.
  for (int i = 0; i < c.count; ++i)
    EXPECT_FLOAT_EQ(spawner->obstacles[static_cast<std::size_t>(i)]->transform().localPosition().y,
                    20.0f + static_cast<float>(i * c.distance));
  // Compared with the flag in both directions, so the cases 0 to 2 also check that no message
  // appears.
  EXPECT_EQ(log.contains("Hardness " + std::to_string(c.saved) + " is not 0, 1 or 2; playing 1"), c.logged);
}

// 3 and -1 lie just outside the accepted range on either side; both get the values of 1, plus the
// message.
INSTANTIATE_TEST_SUITE_P(Saved, HardnessTable,
                         ::testing::Values(HardnessCase{0, 8, 20, false}, HardnessCase{1, 10, 15, false},
                                           HardnessCase{2, 13, 10, false}, HardnessCase{3, 10, 15, true},
                                           HardnessCase{-1, 10, 15, true}));

}  // namespace
}  // namespace brak::test
