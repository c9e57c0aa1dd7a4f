// A level scene reduced to what the spawner needs: the road container tagged "MainRoad"
// (oriented as in the levels), a run controller that takes no part in the frame loop, the
// spawner with the real track templates, and a stand-in car template.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/track.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "run/game_manager.h"
#include "track/spawn_manager_city.h"

namespace brak::test {

inline LevelSettings testCar(std::vector<std::string> obstacles = {"obstacle/cone", "obstacle/barrier"},
                             bool hasShield = true, bool hasHiding = true) {
  LevelSettings car;
  car.carName = "Tester";
  car.carTemplate = "car/Tester";
  car.roads = {"road/city-a", "road/city-b"};
  car.obstacles = std::move(obstacles);
  car.hasShield = hasShield;
  car.hasHiding = hasHiding;
  car.level = {Levels::City};
  return car;
}

class SpawnerTest : public WorldTest {
 protected:
  // Builds the scene and runs the frame in which it is built; the next frame starts it.
  void load(LevelSettings car = testCar()) { loadCars({std::move(car)}); }
  void loadCars(std::vector<LevelSettings> cars) {
    data.catalogue.cars = std::move(cars);
    templates.add("car/Tester").root().setTag("Player");
    content::registerTrackTemplates(scenes, templates, data);
    scenes.add("TrackTest", [this](World& w) {
      GameObject& road = w.create("Road");
      road.setTag("MainRoad");
      // Local +y (ahead) is world -z, local +z (height) world +y.
      road.transform().setLocalEulerAngles({-90, 0, 0});
      container = &road.transform();
      GameObject& g = w.create("GameManager");
      gm = &g.add<GameManager>();
      gm->setEnabled(false);  // only its state and score operations are used here
      gm->raceCount = raceCount;
      GameObject& holder = w.create("SpawnManager");
      spawner = &content::addSpawner(holder, road.transform(), data, level);
      if (configure) configure(*spawner);
    });
    world().loadScene("TrackTest");
    frames(1);
  }
  // Loads and runs the scene start (with its first frame at distance 0).
  void start(LevelSettings car = testCar()) { startCars({std::move(car)}); }
  void startCars(std::vector<LevelSettings> cars) {
    loadCars(std::move(cars));
    frames(1);
  }

  // Moves the road container to a travelled distance and runs one frame.
  void driveTo(float z) {
    Vec3 p = container->position();
    p.z = z;
    container->setPosition(p);
    frames(1);
  }
  // Drives on until the next obstacle row is recycled (one frame).
  void recycleOne() { driveTo(spawner->beginObstacle + (spawner->isAvoidanceLevel ? 5.5f : 10.5f)); }

  int shownRoads() const {
    int n = 0;
    for (const Roads& r : spawner->roads) n += r.road->activeSelf() ? 1 : 0;
    return n;
  }

  GameData data;
  int raceCount = 0;
  Levels level = Levels::City;  // whose row and spawner the scene holds
  std::function<void(SpawnManagerCity&)> configure;
  Transform* container = nullptr;
  GameManager* gm = nullptr;
  SpawnManagerCity* spawner = nullptr;
};

}  // namespace brak::test
