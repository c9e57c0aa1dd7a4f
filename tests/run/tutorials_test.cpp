// The one-time tutorials: each flag is written when its panel shows, the OK button unfreezes the
// run, the wall-tap tutorial stands in for the first zone's banner, the keys press OK, and the
// panel speaks the current language.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "platform/localisation.h"
#include "platform/store.h"
#include "run/game_manager.h"
#include "run_fixture.h"

namespace brak::test {
namespace {

class TutorialTest : public RunTest {
 protected:
  void newPlayer() {
    store.setInt(keys::kGameStartedFirstTime, 1);
    store.setInt(keys::kShownFirstTutorial, 0);
  }
};

TEST_F(TutorialTest, LeavingOverTheFirstTutorialDoesNotShowItAgain) {
  newPlayer();
  load("City");
  click("startButton");
  ASSERT_TRUE(shown("tutorialPanel"));
  EXPECT_TRUE(shown("tutorialKeysText"));  // the desktop keys, under the first tutorial only
  GameManager& gm = load("City");          // left without pressing OK
  click("startButton");
  EXPECT_FALSE(shown("tutorialPanel"));
  EXPECT_TRUE(gm.isGameStarted);
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
}

TEST_F(TutorialTest, TheWallTapTutorialStandsInForTheFirstZonesBannerAndHandsOverToTheSpawner) {
  newPlayer();
  store.setInt(keys::kShownFirstTutorial, 1);
  GameManager& gm = load("City");
  click("startButton");
  int moves = 0;
  [[maybe_unused]] auto sub = gm.OnTutorialWallTap.subscribe([&] { ++moves; });
  gm.WallTapZoneIn();
  EXPECT_TRUE(shown("tutorialPanel"));
  EXPECT_FALSE(shown("wallTapPanel"));
  EXPECT_FALSE(shown("tutorialKeysText"));
  EXPECT_EQ(gm.tutorialText->text, GameManager::thirdTutorialText);
  EXPECT_EQ(store.getInt(keys::kShownWallTapTutorial), 1);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);
  click("okTutorialButton");
  EXPECT_EQ(moves, 1);
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
  gm.WallTapZoneIn();  // the next zone has its banner
  EXPECT_TRUE(shown("wallTapPanel"));
  EXPECT_EQ(moves, 1);
}

TEST_F(TutorialTest, EnterOrSpacePressesOkOnlyWhileATutorialShows) {
  for (Key k : {Key::Enter, Key::Space}) {
    world_.reset();
    store = MemoryStore();
    newPlayer();
    GameManager& gm = load("City");
    key(k);  // no tutorial: nothing happens
    EXPECT_FALSE(gm.isGameStarted);
    click("startButton");
    ASSERT_TRUE(shown("tutorialPanel"));
    key(k);
    EXPECT_FALSE(shown("tutorialPanel"));
    EXPECT_TRUE(gm.isGameStarted);
  }
}

TEST_F(TutorialTest, TheTurn360TutorialFreezesTheRunAndIsWrittenWhenShown) {
  GameManager& gm = load("City");
  click("startButton");
  gm.SetSecondTutorial();
  EXPECT_EQ(store.getInt(keys::kShown360Tutorial), 1);
  EXPECT_EQ(gm.tutorialText->text, GameManager::secondTutorialText);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);
  EXPECT_FALSE(shown("pauseButton"));
  click("okTutorialButton");
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
  EXPECT_TRUE(shown("pauseButton"));
}

TEST_F(TutorialTest, TheTutorialSpeaksTheCurrentLanguageAndOtherTextsStandAsGiven) {
  GameManager& gm = load("City");
  world().service<Localisation>()->ApplyLanguage(language::kGerman);
  gm.ShowTutorial(GameManager::zombieTutorial);
  const std::string german = gm.tutorialText->text;
  EXPECT_NE(german, GameManager::zombieTutorial);
  EXPECT_FALSE(german.empty());
  world().service<Localisation>()->ApplyLanguage(language::kEnglish);
  EXPECT_EQ(gm.tutorialText->text, GameManager::zombieTutorial);  // the live panel follows
  gm.ShowTutorial("Something else");
  EXPECT_EQ(gm.tutorialText->text, "Something else");
  world().service<Localisation>()->ApplyLanguage(language::kGerman);
  EXPECT_EQ(gm.tutorialText->text, "Something else");  // not the earlier tutorial's key
  EXPECT_EQ(gm.okTutorialButton->gameObject().childAt(0).get<Label>()->text, "OK");
}

// The start screen's text and the first tutorial say how to play with the device used last: a
// tap for a mouse or a touch, the keys for the keyboard (the bound ones), the stick for a gamepad.
TEST_F(TutorialTest, TheStartTextAndTheFirstTutorialNameTheDeviceUsedLast) {
  enum class Use { Nothing, Pointer, Keyboard, Rebound, Gamepad };
  auto use = [&](Use u) {
    Input& in = world().input();
    switch (u) {
      case Use::Nothing:
        break;
      case Use::Pointer:
        in.queuePointer({PointerAction::Kind::Move, {5, 5}, 0, {}});
        break;
      case Use::Keyboard:
        in.bindings().reset();
        in.queueKeyCode(KeyCode::Tab, true);
        in.queueKeyCode(KeyCode::Tab, false);
        break;
      case Use::Rebound:
        ASSERT_EQ(in.bindings().bind(Action::SteerLeft, KeyCode::J), KeyBindings::Outcome::Bound);
        in.queueKeyCode(KeyCode::Tab, true);
        in.queueKeyCode(KeyCode::Tab, false);
        break;
      case Use::Gamepad:
        in.bindings().reset();
        in.queuePadStick(-1);
        in.queuePadStick(0);
        break;
    }
    frames(1);
  };
  struct Case {
    Use use;
    const char* start;     // the start screen's text
    const char* tutorial;  // the first tutorial's
  };
  const Case cases[] = {
      {Use::Nothing, "Tap to start", "Tap left or right to avoid obstacles and fences"},
      {Use::Keyboard, "Press Space to start", "Press A or D to avoid obstacles and fences"},
      {Use::Rebound, "Press Space to start", "Press J or D to avoid obstacles and fences"},
      {Use::Gamepad, "Press A to start", "Steer with the stick or the d-pad to avoid obstacles and fences"},
      {Use::Pointer, "Tap to start", "Tap left or right to avoid obstacles and fences"},
  };
  newPlayer();
  GameManager& gm = load("City");
  GameObject* start = world().find("StartText");
  ASSERT_NE(start, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    use(c.use);
    EXPECT_EQ(start->get<Label>()->text, c.start);
  }
  world().input().bindings().reset();
  click("startButton");
  ASSERT_TRUE(shown("tutorialPanel"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tutorial);
    use(c.use);
    EXPECT_EQ(gm.tutorialText->text, c.tutorial);
  }
  // The other tutorials say the same on every device.
  click("okTutorialButton");
  use(Use::Gamepad);
  gm.SetSecondTutorial();
  frames(1);
  EXPECT_EQ(gm.tutorialText->text, "Collect 360 power-ups to gain more scores");
  world().input().bindings().reset();
}

}  // namespace
}  // namespace brak::test
