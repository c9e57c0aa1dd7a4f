// A level-like world for the car: a run controller (held back from its own scene start, so that
// tests set its flags), the road container, a main camera, the two steering buttons and a car
// made from a catalogue template.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "car/car_controller_keyboard.h"
#include "car/car_controller_mobile.h"
#include "content/cars.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/physics.h"
#include "run/game_manager.h"

namespace brak::test {

inline const GameData& gameData() {
  static const GameData data = [] {
    Loaded<GameData> loaded = loadGameData(BRAKKALOR_DATA);
    EXPECT_TRUE(loaded) << loaded.error;
    return loaded ? *loaded.value : GameData{};
  }();
  return data;
}

class CarTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    content::registerCarTemplates(scenes, templates, gameData());
  }

  // Loads a level-like scene named `level` with the car `carName` at the origin.
  void load(const std::string& level, const std::string& carName = "Sparrow") {
    scenes.add(level, [this, carName](World& w) {
      GameObject& g = w.create("GameManager");
      g.add<GameManager>().setEnabled(false);  // its own scene start needs a whole level
      w.create("Road").setTag("MainRoad");
      GameObject& cam = w.create("Main Camera");
      cam.setTag("MainCamera");
      cam.transform().setPosition({0, 7, 12});
      for (const char* side : {"LeftButton", "RightButton"}) {
        GameObject& b = w.create(side);
        b.setTag(side);
        b.add<PlayerMovementScript>();
      }
      const Template* t = w.findTemplate("car/" + carName);
      ASSERT_NE(t, nullptr);
      w.instantiate(*t, {0, 0, 0}, Quat::identity());
    });
    nameCarSteering(world().input());  // as the boot scene does
    ASSERT_TRUE(world().loadSceneNow(level));
    world().frame(0.001f);  // scene start, no physics step yet
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    car = world().findWithTag("Player");
    ASSERT_NE(car, nullptr);
    road = &world().findWithTag("MainRoad")->transform();
    controller = activeCarController(*car);
  }
  CarControllerMobile& touch() { return *car->get<CarControllerMobile>(); }
  CarControllerKeyboard& keys() { return *car->get<CarControllerKeyboard>(); }
  void steps(int n) { frames(n, Time::fixedDeltaTime); }
  void pointer(PointerAction::Kind kind, const std::string& widget) {
    world().input().queuePointer({kind, {}, 0, widget});
  }
  // A trigger volume tagged `tag` at `pos`.
  GameObject& thing(const std::string& tag, Vec3 pos = {0, 0.5f, 0}) {
    GameObject& o = world().create(tag.empty() ? "Untagged thing" : tag);
    if (!tag.empty()) o.setTag(tag);
    o.transform().setPosition(pos);
    o.add<BoxVolume>().isTrigger = true;
    return o;
  }

  GameManager* gm = nullptr;
  GameObject* car = nullptr;
  Transform* road = nullptr;
  CarController* controller = nullptr;
};

}  // namespace brak::test
