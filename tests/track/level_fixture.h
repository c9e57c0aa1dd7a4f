// A whole level scene with the game's data: the run controller, the spawner with its road and
// track objects, and the player's car from the catalogue, as the game builds them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "car/car_controller_keyboard.h"
#include "car/car_controller_mobile.h"
#include "content/cars.h"
#include "content/levels.h"
#include "content/track.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "run/game_manager.h"
#include "track/spawn_manager_city.h"

namespace brak::test {

class LevelTest : public WorldTest {
 protected:
  static const GameData& levelData() {
    static const GameData data = [] {
      auto loaded = loadGameData(BRAKKALOR_DATA);
      EXPECT_TRUE(loaded) << loaded.error;
      return loaded ? *loaded.value : GameData{};
    }();
    return data;
  }

  // Builds the level and runs its first frame (the scene start), the run not started.
  void load(std::string_view level = "City") {
    if (!registered_) {
      content::registerCarTemplates(scenes, templates, levelData());
      content::registerTrackTemplates(scenes, templates, levelData());
      content::registerLevelScenes(scenes, templates, levelData());
      for (const char* menu : {"MainMenu", "Cars", "Settings", "Roulette"})
        scenes.add(menu, [](World& w) { w.create("Menu"); });
      registered_ = true;
    }
    ASSERT_TRUE(world().loadSceneNow(level));
    frames(1);
    gm = GameManager::instance.get();
    spawner = SpawnManagerCity::active.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(spawner, nullptr);
    car = spawner->currentCar;
    ASSERT_NE(car, nullptr);
  }

  void seconds(float s, float dt = 1.0f / 60.0f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
  float carX() const { return car->transform().position().x; }
  CarController& controller() { return *activeCarController(*car); }

  // Puts the car's segment `slot` under the car, `into` past its start of the road (`begin`).
  void standOn(int slot, float into) {
    spawner->currentRoad = slot;
    spawner->nextRoad = slot == 0 ? 1 : 0;
    spawner->begin = spawner->travelled() - into;
  }
  // Makes `slot` the next segment, the car on a normal segment.
  void approach(int slot) {
    spawner->currentRoad = 0;
    spawner->nextRoad = slot;
    spawner->begin = spawner->travelled() - 210;
  }

  GameManager* gm = nullptr;
  SpawnManagerCity* spawner = nullptr;
  GameObject* car = nullptr;

 private:
  bool registered_ = false;
};

}  // namespace brak::test
