// The renderer holds no name of the game's own: every sprite a scene can show and every animated
// state that moves what it is on has its row in the content's looks, or it would be drawn as a
// plain box or stand still.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/fade_panels.h"
#include "content/scenes.h"
#include "content/sprite_looks.h"
#include "core/accessibility.h"
#include "engine/world_fixture.h"
#include "garage/scroll_rect_selection.h"
#include "platform/animator.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "shell/settings_controller.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

class LooksTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The palette shows the rarity marks too.
    store.setInt(accessKey(AccessOption::ColourBlindPalette), 1);
    content::registerAll(scenes, templates, gameData(), "MainMenu");
  }

  // What every scene, the templates it keeps ready and those its runs copy show: sprites, and animated states
  // on 3D objects and on widgets (those whose colour a fade curve plays aside).
  struct Shown {
    std::set<std::string> sprites, figureStates, widgetStates;
  };
  static bool isWidget(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
      if (p->get<Widget>() || p->get<Canvas>()) return true;
    return false;
  }
  void gather(const GameObject& o, Shown& s) {
    if (const Image* i = o.get<Image>(); i && !i->sprite.empty()) s.sprites.insert(i->sprite);
    if (const Animator* a = o.get<Animator>(); a && !o.get<content::FadePanelCurve>())
      for (const Animator::State& st : a->states)
        (isWidget(o) ? s.widgetStates : s.figureStates).insert(st.name);
    if (const auto* g = o.get<GameManager>()) s.sprites.insert(g->muteSprites.begin(), g->muteSprites.end());
    if (const auto* c = o.get<SettingsController>())
      s.sprites.insert(c->muteSprites.begin(), c->muteSprites.end());
    if (const auto* r = o.get<ScrollRectSelection>()) {
      s.sprites.insert(r->enabledMagnetSprite);
      s.sprites.insert(r->enabledShieldSprite);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) gather(o.childAt(i), s);
  }
  Shown everyScene() {
    Shown s;
    for (const std::string& name : scenes.names()) {
      if (!world().loadSceneNow(name)) {
        ADD_FAILURE() << name;
        continue;
      }
      frames(2);
      world().forEachObject([&](GameObject& o) {
        if (!o.parent()) gather(o, s);
      });
      for (const Template* t : world().reservedTemplates()) gather(t->root(), s);
    }
    // And what every car's runs copy as the road goes by.
    for (const LevelSettings& car : gameData().catalogue.cars) {
      std::vector<std::string> names = car.roads;
      names.insert(names.end(), car.obstacles.begin(), car.obstacles.end());
      for (const std::string& n : {car.carTemplate, car.pillarLeft, car.pillarRight, car.fadePanel,
                                   car.turn360, car.shield, car.hideObstaclesPowerUp})
        names.push_back(n);
      for (const std::string& n : names)
        if (const Template* t = templates.find(n)) gather(t->root(), s);
    }
    return s;
  }
};

TEST_F(LooksTest, EverySpriteAndMovingStateTheScenesShowHasItsRow) {
  const Shown shown = everyScene();
  for (const std::string& sprite : shown.sprites)
    EXPECT_NE(content::findSpriteLook(sprite), nullptr) << "the sprite \"" << sprite << "\" has no look";
  for (const std::string& state : shown.figureStates)
    EXPECT_NE(content::motionForState(state).figure.kind, FigureMotion::Kind::None) << state;
  for (const std::string& state : shown.widgetStates)
    EXPECT_NE(content::motionForState(state).widget.kind, WidgetMotion::Kind::None) << state;
  // What the scenes are known to hold, so that an empty gathering cannot pass.
  EXPECT_TRUE(shown.sprites.count("pause") && shown.sprites.count("mute") && shown.sprites.count("crack"));
  EXPECT_TRUE(shown.figureStates.count("Fly") && shown.figureStates.count("Zombie_Walk") &&
              shown.widgetStates.count("IncScore"));
}

}  // namespace
}  // namespace brak::test
