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

}  // namespace
}  // namespace brak::test
