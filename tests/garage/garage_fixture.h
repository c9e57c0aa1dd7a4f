// A world with every scene and template of the game registered, for the garage screens.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/scenes.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"

namespace brak::test {

// The function-local static loads the data on the first call and keeps it for the whole test
// program, so every test shares one object and must not expect a fresh copy.
inline const GameData& garageData() {
  static const auto loaded = loadGameData(BRAKKALOR_DATA);
  EXPECT_TRUE(loaded) << loaded.error;
  return *loaded.value;
}

class GarageTest : public WorldTest {
 protected:
  // WorldTest's set-up comes first; the registration then fills scenes and templates, which open()
  // depends on.
  void SetUp() override {
    WorldTest::SetUp();
    content::registerAll(scenes, templates, garageData(), "MainMenu");
  }
  const Catalogue& cat() const { return garageData().catalogue; }
  void own(int car) { store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(car)].carName), 1); }
  bool owned(int car) {
    return store.getInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(car)].carName)) == 1;
  }
  // ASSERT_TRUE returns from this helper alone: after a failed load the calling test still runs
  // its next lines.
  void open(const std::string& scene) { ASSERT_TRUE(world().loadSceneNow(scene)); }
  bool shown(const char* name) { return world().find(name) != nullptr; }
  template <class T>
  T& widget(const char* name) {
    GameObject* o = world().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->get<T>();
  }
};

}  // namespace brak::test
