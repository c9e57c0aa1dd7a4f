// The scene fader (real-time fades through a car's fade panel) and the scene-change table.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "content/boot_services.h"
#include "content/fade_panels.h"
#include "engine/world_fixture.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "services/scene_fader.h"

namespace brak::test {
namespace {

// One frame at 60 a second. Timing checks allow two of these, since a fade can end just on frame
// boundaries.
constexpr float kDt = 1.0f / 60;

class SceneFaderTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The sink is shared by the whole program and captures this fixture, so the previous one is
    // kept and put back in TearDown; otherwise later log lines would reach a destroyed object.
    previousSink_ = setLogSink([this](std::string_view l) { logs.emplace_back(l); });
    GameData data;
    // The three lists are filled in step, so that the same index means the same car in each. The
    // panel names made here, such as "fade/Red", are the ones the tests pass to SetUpAnimator.
    for (const char* car : {"Red", "Blue"}) {
      LevelSettings s;
      s.carName = car;
      s.fadePanel = std::string("fade/") + car;
      data.catalogue.cars.push_back(s);
      data.catalogue.extras.push_back({});
      data.catalogue.displayNames.emplace_back(car);
    }
    content::registerFadePanels(scenes, templates, data);
    scenes.add("Boot", [](World& w) { content::createSceneFader(w); });
    // Each scene leaves a marker named after itself; the menu scenes bring a fader of their own,
    // as the first scene's copy would meet one in every later scene that holds it.
    for (const char* name : {"MainMenu", "Cars", "Roulette", "RouletteNewCar", "Settings", "Credits",
                             "Controls", "City", "Rally", "SkyRocks"}) {
      scenes.add(name, [this, name](World& w) {
        // Counts builds of any scene, which lets secondsUntilScene notice a reload of the scene
        // that is already current.
        ++loads;
        w.create(std::string("in") + name);
        // Starts hidden, so the tests can see whether a scene change showed it.
        GameObject& loading = w.create("loadingPanel");
        loading.setActive(false);
        if (std::string_view(name) == "MainMenu") content::createSceneFader(w);
      });
    }
  }
  void TearDown() override { setLogSink(std::move(previousSink_)); }

  // Boot brings the fader, and the second load shows that it survives. The default first scene,
  // Cars, has no fader of its own, so a single one exists.
  SceneFader& boot(const char* first = "Cars") {
    world().loadSceneNow("Boot");
    world().loadSceneNow(first);
    EXPECT_TRUE(SceneFader::instance);
    return *SceneFader::instance;
  }
  // Frames until `scene` is loaded (again); returns the real seconds that took, or -1.
  double secondsUntilScene(const std::string& scene, int maxFrames = 600) {
    const double start = world().time().realtimeSinceStartup;
    const int before = loads;
    for (int i = 0; i < maxFrames; ++i) {
      world().frame(kDt);
      // The name alone is not enough: a restart goes from City to City, and without the counter it
      // would seem to be over after the first frame.
      if (loads != before && world().sceneName() == scene) return world().time().realtimeSinceStartup - start;
    }
    // Negative, so that callers who check for a time above zero fail when the scene never came.
    return -1;
  }
  GameObject& canvas() { return *SceneFader::instance->fadeCanvas; }
  // A replaced panel can remain a child of the canvas until the frame is over, so those marked as
  // destroyed are not counted.
  int shownPanels() {
    int n = 0;
    for (std::size_t i = 0; i < canvas().childCount(); ++i)
      if (!canvas().childAt(i).isDestroyed()) ++n;
    return n;
  }

  std::vector<std::string> logs;
  int loads = 0;  // scene loads so far

 private:
  LogSink previousSink_;
};

TEST_F(SceneFaderTest, FadePanelTemplatesCarryBothStatesInRealTime) {
  for (const char* name : {"fade/Red", "fade/Blue"}) {
    const Template* t = templates.find(name);
    ASSERT_NE(t, nullptr) << name;
    const auto* anim = t->root().get<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->hasState("FadeIn"));
    EXPECT_TRUE(anim->hasState("FadeOut"));
    // Needed for fades in real time: an animator on scaled time would stand still while the game
    // is paused.
    EXPECT_TRUE(anim->unscaledTime);
    EXPECT_FALSE(t->root().activeSelf());  // hidden until a fade shows it
  }
}

TEST_F(SceneFaderTest, AFadeCoversForItsTimeLoadsTheLevelAndUncoversInHalfOfIt) {
  SceneFader& f = boot();
  f.SetUpAnimator("fade/Red");
  ASSERT_TRUE(f.fadeAnim);
  // SetUpAnimator makes the panel ready but leaves it hidden; FadeIn is what switches it on.
  EXPECT_FALSE(f.fadeAnim->gameObject().activeSelf());
  f.FadeIn("City", 1);
  Animator* anim = f.fadeAnim.get();
  EXPECT_TRUE(anim->gameObject().activeInHierarchy());
  EXPECT_TRUE(anim->isPlaying("FadeIn"));

  const double covered = secondsUntilScene("City");
  EXPECT_NEAR(covered, 1.0, 2 * kDt);
  ASSERT_TRUE(f.fadeAnim);
  EXPECT_TRUE(f.fadeAnim->isPlaying("FadeOut"));
  EXPECT_NE(world().find("inCity"), nullptr);

  double uncover = 0;
  // The panel's animator goes away when uncovering ends. The limit of 5 s turns a fade that never
  // ends into a failed check instead of an endless loop.
  while (f.fadeAnim && uncover < 5) {
    world().frame(kDt);
    uncover += kDt;
  }
  // Half of the 1 s given to FadeIn.
  EXPECT_NEAR(uncover, 0.5, 2 * kDt);
  frames(1);
  EXPECT_EQ(canvas().childCount(), 0u);  // the copy is gone; the next fade needs a new panel
}

TEST_F(SceneFaderTest, APauseDoesNotStretchAFade) {
  SceneFader& f = boot();
  f.SetUpAnimator("fade/Red");
  // A time scale of zero is how the game stands still in a pause; the fade must take as long as
  // without it.
  world().setTimeScale(0);
  f.FadeIn("City", 1);
  const double covered = secondsUntilScene("City");
  EXPECT_NEAR(covered, 1.0, 2 * kDt);
  int frameCount = 0;
  while (f.fadeAnim && frameCount < 300) {
    world().frame(kDt);
    ++frameCount;
  }
  // Uncovering should take about 30 frames, and 30 / 60 = 0.5 s, the same as in a running game.
  EXPECT_NEAR(frameCount * kDt, 0.5, 2 * kDt);
  EXPECT_EQ(world().timeScale(), 0);
  EXPECT_EQ(world().time().time, 0);  // no scaled time passed at all
}

TEST_F(SceneFaderTest, TheTemporaryCarFadeTakesTwoSecondsAndOneToUncover) {
  SceneFader& f = boot();
  f.SetUpAnimator("fade/Blue");
  // No duration is passed: the 2 s come from the rule for this change, and uncovering takes half
  // of them, 1 s.
  ASSERT_TRUE(ChangeScene(world(), SceneChange::LevelTempCarAccepted, "Rally"));
  EXPECT_NEAR(secondsUntilScene("Rally"), 2.0, 2 * kDt);
  int n = 0;
  while (f.fadeAnim && n < 600) {
    world().frame(kDt);
    ++n;
  }
  EXPECT_NEAR(n * kDt, 1.0, 2 * kDt);
}

TEST_F(SceneFaderTest, ASecondFaderDestroysItselfAndTheFirstKeepsWorking) {
  SceneFader& first = boot("MainMenu");  // MainMenu brings a second fader
  // Gives the second fader, built with MainMenu, a frame to remove itself before the count.
  frames(1);
  EXPECT_EQ(SceneFader::instance.get(), &first);
  int faders = 0;
  world().forEachObject([&](GameObject& o) {
    if (o.get<SceneFader>()) ++faders;
  });
  EXPECT_EQ(faders, 1);

  // The fade shows that the surviving fader still works after the copy has gone, not just that it
  // exists.
  first.SetUpAnimator("fade/Red");
  first.FadeIn("City", 1);
  EXPECT_GT(secondsUntilScene("City"), 0);
  world().loadSceneNow("MainMenu");  // and back again: still one fader
  frames(1);
  EXPECT_EQ(SceneFader::instance.get(), &first);
}

TEST_F(SceneFaderTest, SetUpAnimatorReplacesThePanelByTheNewCarsPanel) {
  SceneFader& f = boot("MainMenu");
  f.SetUpAnimator("fade/Red");
  frames(1);
  ASSERT_TRUE(world().loadSceneNow("Cars"));
  f.SetUpAnimator("fade/Blue");
  // The first blue panel is replaced before a frame has passed, so it may still hang on the
  // canvas. That is why shownPanels is asked here, and the plain child count one frame later.
  f.SetUpAnimator("fade/Blue");  // twice in one frame still leaves one panel
  EXPECT_EQ(shownPanels(), 1);
  frames(1);
  ASSERT_EQ(canvas().childCount(), 1u);
  EXPECT_EQ(canvas().childAt(0).name(), "fade/Blue");
  EXPECT_EQ(&f.fadeAnim->gameObject(), &canvas().childAt(0));
  // The copy stretches over the layer as the template does.
  const Rect r = canvas().childAt(0).get<Widget>()->screenRect();
  // The panel has to cover the whole screen, or part of the scene change would be visible beside
  // it.
  EXPECT_FLOAT_EQ(r.w, Canvas::screenSize().x);
  EXPECT_FLOAT_EQ(r.h, Canvas::screenSize().y);
}

TEST_F(SceneFaderTest, APanelHandedOverDuringTheFadeOutIsKeptForTheNextFade) {
  SceneFader& f = boot();
  f.SetUpAnimator("fade/Red");
  f.FadeIn("City", 1);
  ASSERT_GT(secondsUntilScene("City"), 0);
  // The red panel is still uncovering at this point. When it finishes, the fader must remove that
  // panel alone and leave the blue one in place.
  f.SetUpAnimator("fade/Blue");  // the new scene prepares its next fade at once
  // A second of frames, twice the 0.5 s the red panel needs, so its end is certain to fall within
  // the loop.
  for (int i = 0; i < 60; ++i) frames(1);
  ASSERT_TRUE(f.fadeAnim);
  EXPECT_EQ(f.fadeAnim->gameObject().name(), "fade/Blue");
  EXPECT_EQ(shownPanels(), 1);
}

TEST_F(SceneFaderTest, ABadFadeTimeFadesAtOnceInsteadOfHanging) {
  SceneFader& f = boot();
  f.SetUpAnimator("fade/Red");
  // Comparisons with NaN are false, so a wait for the elapsed time to reach it would never end.
  // The scene is expected within 10 frames, and the panel must be gone soon after.
  f.FadeIn("City", std::numeric_limits<float>::quiet_NaN());
  EXPECT_GE(secondsUntilScene("City", 10), 0);
  frames(3);
  EXPECT_FALSE(f.fadeAnim);
}

TEST_F(SceneFaderTest, AFadeWithoutAPanelStillLoadsAndSaysSo) {
  SceneFader& f = boot();
  // No template has this name, so the fader is left without a panel.
  f.SetUpAnimator("fade/Nobody");
  EXPECT_FALSE(f.fadeAnim);
  f.FadeIn("City", 1);
  // The fade time is still waited out although nothing covers the screen, so the load does not
  // come early.
  EXPECT_GT(secondsUntilScene("City"), 0.9);
  bool said = false;
  for (const auto& l : logs) said = said || l.find("without a fade panel") != std::string::npos;
  EXPECT_TRUE(said);
}

// ---- the scene-change table -----------------------------------------------------------------

TEST(SceneChangeTable, EveryChangeHasItsOwnRow) {
  // A row's position must equal the value of its change. A value added in the middle of the enum
  // without a row in the same place would shift the rows after it and fail here.
  for (std::size_t i = 0; i < kSceneChanges.size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(kSceneChanges[i].change), i);
}

TEST_F(SceneFaderTest, EverySceneChangeGoesTheWayTheTableSays) {
  // `seconds` matters for fades alone and is 0 for the other ways. `to` is where the change must
  // end, also when `scene` is empty and the rule supplies the target.
  const struct {
    SceneChange change;
    const char* from;
    const char* scene;  // what the caller names; empty for the rule's own
    const char* to;
    SceneChangeWay way;
    float seconds;
  } cases[] = {
      {SceneChange::MainMenuButton, "MainMenu", "Cars", "Cars", SceneChangeWay::Background, 0},
      {SceneChange::MainMenuButton, "MainMenu", "Settings", "Settings", SceneChangeWay::Background, 0},
      {SceneChange::MainMenuDailyReward, "MainMenu", "", "Roulette", SceneChangeWay::Background, 0},
      {SceneChange::MainMenuStart, "MainMenu", "City", "City", SceneChangeWay::Fade, 1},
      {SceneChange::CarsBack, "Cars", "", "MainMenu", SceneChangeWay::Background, 0},
      {SceneChange::CarsPlay, "Cars", "SkyRocks", "SkyRocks", SceneChangeWay::Fade, 1},
      {SceneChange::RouletteBack, "Roulette", "", "MainMenu", SceneChangeWay::Background, 0},
      {SceneChange::RouletteWon, "Roulette", "", "RouletteNewCar", SceneChangeWay::Direct, 0},
      {SceneChange::NewCarBack, "RouletteNewCar", "", "Roulette", SceneChangeWay::Direct, 0},
      {SceneChange::NewCarPlay, "RouletteNewCar", "Rally", "Rally", SceneChangeWay::Fade, 1},
      {SceneChange::LevelBackKey, "City", "", "MainMenu", SceneChangeWay::Background, 0},
      {SceneChange::LevelMenuButton, "City", "", "MainMenu", SceneChangeWay::Direct, 0},
      {SceneChange::LevelRestart, "City", "City", "City", SceneChangeWay::Fade, 1},
      {SceneChange::LevelWinNewCar, "City", "", "Roulette", SceneChangeWay::Direct, 0},
      {SceneChange::LevelFirstFreeGift, "City", "", "Roulette", SceneChangeWay::Direct, 0},
      {SceneChange::LevelMenuPage, "City", "Settings", "Settings", SceneChangeWay::Background, 0},
      {SceneChange::LevelTempCarAccepted, "City", "Rally", "Rally", SceneChangeWay::Fade, 2},
      {SceneChange::LevelTempCarEndBackground, "City", "", "Cars", SceneChangeWay::Background, 0},
      {SceneChange::LevelTempCarEndDirect, "City", "Cars", "Cars", SceneChangeWay::Direct, 0},
      {SceneChange::SettingsBack, "Settings", "", "MainMenu", SceneChangeWay::Background, 0},
      {SceneChange::SettingsCredits, "Settings", "", "Credits", SceneChangeWay::Background, 0},
      {SceneChange::CreditsBack, "Credits", "", "Settings", SceneChangeWay::Background, 0},
      {SceneChange::SettingsControls, "Settings", "", "Controls", SceneChangeWay::Background, 0},
      {SceneChange::ControlsBack, "Controls", "", "Settings", SceneChangeWay::Background, 0},
  };
  // Loaded once for all rows: the fader is kept through each later load, including MainMenu's,
  // whose own copy gives way.
  world().loadSceneNow("Boot");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const SceneChangeRule& rule = sceneChangeRule(c.change);
    EXPECT_EQ(rule.way, c.way);
    ASSERT_TRUE(world().loadSceneNow(c.from));
    frames(1);
    SceneFader& f = *SceneFader::instance;
    GameObject* loading = world().find("loadingPanel");  // hidden objects are not found...
    GameObject* panel = nullptr;
    // Visits hidden objects as well, which find() skips, so this is the way to reach the panel
    // while it is still switched off.
    world().forEachObject([&](GameObject& o) {
      if (o.name() == "loadingPanel") panel = &o;
    });
    EXPECT_EQ(loading, nullptr);
    ASSERT_NE(panel, nullptr);
    // Each fade uses up its panel, so every fading row needs a new one before the change.
    if (c.way == SceneChangeWay::Fade) f.SetUpAnimator("fade/Red");

    ASSERT_TRUE(ChangeScene(world(), c.change, c.scene, panel));
    switch (c.way) {
      // A direct change leaves the loading panel hidden, and the new scene is there after a single
      // frame.
      case SceneChangeWay::Direct:
        EXPECT_FALSE(panel->activeSelf());
        frames(1);
        EXPECT_EQ(world().sceneName(), c.to);
        break;
      // A background change must still be in the old scene after one frame; the target follows
      // within the 120 frames allowed.
      case SceneChangeWay::Background:
        EXPECT_TRUE(panel->activeSelf());  // shown while the old scene runs on
        frames(1);
        EXPECT_EQ(world().sceneName(), c.from);
        EXPECT_GT(secondsUntilScene(c.to, 120), 0);
        break;
      case SceneChangeWay::Fade:
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(f.fadeAnim->isPlaying("FadeIn"));
        EXPECT_NEAR(secondsUntilScene(c.to), c.seconds, 2 * kDt);
        // Lets uncovering finish before the next row starts. The longest takes 1 s, about 60
        // frames, so 200 is ample, and the loop stops as soon as the panel has gone.
        for (int i = 0; i < 200 && f.fadeAnim; ++i) frames(1);
        EXPECT_FALSE(f.fadeAnim);
        break;
    }
    // The marker is created by the scene's builder, so finding it proves that the scene was built
    // and not merely named.
    EXPECT_NE(world().find(std::string("in") + c.to), nullptr);
  }
}

TEST_F(SceneFaderTest, AChangeToASceneItCannotReachLogsAndChangesNothing) {
  boot();
  const struct {
    SceneChange change;
    const char* scene;
  } cases[] = {
      {SceneChange::CarsBack, "Cars"},           // fixed target named wrongly
      {SceneChange::MainMenuStart, "MainMenu"},  // a menu is not a level
      {SceneChange::CarsPlay, ""},               // a level must be named
      {SceneChange::MainMenuButton, "Credits"},  // not one of the main menu's pages
      {SceneChange::LevelMenuPage, "Roulette"},  // the run's pages are Cars and Settings
  };
  for (const auto& c : cases) {
    // Emptied for each row, so the count below stands for this refusal alone: exactly one line.
    logs.clear();
    EXPECT_FALSE(ChangeScene(world(), c.change, c.scene)) << c.scene;
    EXPECT_EQ(logs.size(), 1u) << c.scene;
  }
  // A direct load would show after one of these frames, so still being in Cars means that none was
  // started.
  frames(30);
  EXPECT_EQ(world().sceneName(), "Cars");
}

TEST_F(SceneFaderTest, WithoutAFaderAFadeChangeLoadsDirectly) {
  world().loadSceneNow("Cars");
  // Boot was not loaded, and Cars holds no fader. The change must still reach its level, so it
  // skips the fade and is there one frame later.
  ASSERT_FALSE(SceneFader::instance);
  EXPECT_TRUE(ChangeScene(world(), SceneChange::CarsPlay, "City"));
  frames(1);
  EXPECT_EQ(world().sceneName(), "City");
}

// Has no behaviour of its own; it is there to run the delayed scene change, which needs an owner
// to be started on.
class MenuScreen : public BehaviourOf<MenuScreen> {};

TEST_F(SceneFaderTest, TheMainMenuButtonsWaitATenthOfARealSecond) {
  boot("MainMenu");
  // With scaled time stopped, the wait can end only if it is measured in real time.
  world().setTimeScale(0);
  GameObject& screen = world().create("screen");
  screen.add<MenuScreen>();
  GameObject* panel = nullptr;
  world().forEachObject([&](GameObject& o) {
    if (o.name() == "loadingPanel") panel = &o;
  });
  ASSERT_NE(panel, nullptr);
  screen.get<MenuScreen>()->start(
      ChangeSceneAfterDelay(world(), SceneChange::MainMenuButton, "Roulette", panel));
  frames(5);  // 0.083 s
  EXPECT_FALSE(panel->activeSelf());
  // Seven frames in all, 7 / 60 = 0.117 s. The panel appears once the wait is over, and the
  // background load starts from there.
  frames(2);  // past 0.1 s
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_GT(secondsUntilScene("Roulette", 120), 0);
}

}  // namespace
}  // namespace brak::test
