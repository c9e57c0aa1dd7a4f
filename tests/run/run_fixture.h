// A real level scene without its car and track: the level builders with the game's data, the
// run's effect templates and no car or road templates, so that the spawner stays idle and the
// run controller can be driven by hand. "MainMenu", "Cars", "Settings" and "Roulette" are empty
// scenes to leave to.
#pragma once

#include <string>
#include <string_view>

#include "content/levels.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/locales.h"
#include "support/log_capture.h"

namespace brak::test {

class RunTest : public WorldTest {
 protected:
  static const GameData& gameData() {
    static const GameData data = [] {
      auto loaded = loadGameData(BRAKKALOR_DATA);
      EXPECT_TRUE(loaded) << loaded.error;
      return *loaded.value;
    }();
    return data;
  }

  // Builds the level and runs its first frame, so that its scene start has run.
  GameManager& load(std::string_view level = "City") {
    if (!registered_) {
      content::registerLevelScenes(scenes, templates, gameData());
      for (const char* menu : {"MainMenu", "Cars", "Settings", "Roulette"})
        scenes.add(menu, [](World& w) { w.create("Menu"); });
      registered_ = true;
    }
    if (!locales_ || localesWorld_ != &world()) {
      locales_ = provideLocales(world(), store);
      localesWorld_ = &world();
    }
    EXPECT_TRUE(world().loadSceneNow(level));
    frames(1);
    GameManager* gm = GameManager::instance.get();
    EXPECT_NE(gm, nullptr);
    return *gm;
  }

  // Frames until `seconds` of frame time have passed.
  void seconds(float s, float dt = 1.0f / 60.0f) { frames(static_cast<int>(s / dt + 0.5f), dt); }

  void key(Key k) {
    world().input().queueKey(k, true);
    frames(1);
    world().input().queueKey(k, false);
    frames(1);
  }

  void click(std::string_view widget) {
    PointerAction a;
    a.kind = PointerAction::Kind::Click;
    a.widget = std::string(widget);
    world().input().queuePointer(a);
    frames(1);
  }

  bool shown(std::string_view name) {
    GameObject* o = world().find(name);
    return o && o->activeInHierarchy();
  }

  LogCapture log;

 private:
  bool registered_ = false;
  std::unique_ptr<LocaleTable> locales_;
  World* localesWorld_ = nullptr;
};

}  // namespace brak::test
