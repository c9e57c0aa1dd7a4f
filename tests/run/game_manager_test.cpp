// The run controller in a real level scene: start, pause and the Escape key, the crash and the
// finish panel, scoring, the Rally and zombie counters, the count-up, the shield and hiding.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "backends/desktop/local_leaderboard.h"
#include "core/keys.h"
#include "platform/store.h"
#include "platform/web.h"
#include "run/game_manager.h"
#include "run_fixture.h"

namespace brak::test {
namespace {

// ---- start and first runs ---------------------------------------------------------------------

TEST_F(RunTest, LevelWaitsForTheStartTapThenStarts) {
  GameManager& gm = load("City");
  // Thirty frames pass without a tap, which shows that the run waits for the button and not for a
  // delay.
  frames(30);
  EXPECT_FALSE(gm.isGameStarted);
  EXPECT_TRUE(shown("startButton"));
  EXPECT_TRUE(shown("startPanel"));
  EXPECT_FALSE(shown("pauseButton"));
  click("startButton");
  EXPECT_TRUE(gm.isGameStarted);
  EXPECT_FALSE(shown("startButton"));
  EXPECT_FALSE(shown("startPanel"));
  EXPECT_TRUE(shown("pauseButton"));
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
}

TEST_F(RunTest, SceneStartWritesMissingKeysAndLaysOutTheTouchButtons) {
  GameManager& gm = load("Bridge");
  EXPECT_TRUE(store.hasKey("Best ScoreBridge"));
  EXPECT_EQ(store.getInt("Coins"), 0);
  EXPECT_FALSE(store.hasKey("RaceCount"));  // read as 0, not written
  const Vec2 screen = Canvas::screenSize();
  // Guards the two indexed reads below: button 0 is the left half of the screen and button 1 the
  // right half.
  ASSERT_EQ(gm.buttons.size(), 2u);
  const Rect left = gm.buttons[0]->gameObject().get<Widget>()->screenRect();
  const Rect right = gm.buttons[1]->gameObject().get<Widget>()->screenRect();
  EXPECT_FLOAT_EQ(left.x, 0);
  EXPECT_FLOAT_EQ(left.w, screen.x / 2);
  EXPECT_FLOAT_EQ(right.x, screen.x / 2);
  EXPECT_FLOAT_EQ(right.h, screen.y);
  EXPECT_EQ(gm.levelLeaderboard, "leaderboard_bridge_level");
  // The width is cut to an integer and halved as one, so a width of 1281 gives 640 and not 640.5.
  // The expected value repeats that, because the vectors are compared exactly.
  EXPECT_EQ(gm.defaultIncScorePanelPosition,
            (Vec3{static_cast<float>(static_cast<int>(screen.x) / 2), 310, 0}));
}

// This tutorial comes before the start: the tap hides the start button and freezes time, but
// isGameStarted stays false until the OK button sets it and lets time run.
TEST_F(RunTest, FirstEverRunStartsFrozenWithTheTutorialAndOkStartsIt) {
  store.setInt("GameStartedFirstTime", 1);
  store.setInt("ShownFirstTutorial", 0);
  GameManager& gm = load("City");
  click("startButton");
  EXPECT_FALSE(gm.isGameStarted);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);
  // The flag is stored as soon as the tutorial appears, before OK is pressed, so a player who
  // leaves here has already used up the first showing.
  EXPECT_EQ(store.getInt("ShownFirstTutorial"), 1);
  EXPECT_FALSE(shown("startButton"));
  EXPECT_TRUE(shown("tutorialPanel"));
  EXPECT_EQ(gm.tutorialText->text, GameManager::firstTutorialText);
  EXPECT_FALSE(shown("pauseButton"));
  click("okTutorialButton");
  EXPECT_TRUE(gm.isGameStarted);
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
  EXPECT_FALSE(shown("tutorialPanel"));
  EXPECT_TRUE(shown("pauseButton"));
}

// Unlike the first tutorial, this one opens over a run that already counts as started; here just
// the time scale of 0 holds the run still.
TEST_F(RunTest, FirstZombielandRunShowsTheZombieTutorialWithTheRunStarted) {
  GameManager& gm = load("Zombieland");
  click("startButton");
  EXPECT_TRUE(gm.isGameStarted);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);
  EXPECT_EQ(store.getInt("ShownZombieTutorial"), 1);
  EXPECT_EQ(gm.tutorialText->text, GameManager::zombieTutorial);
}

// A web service whose probe answers `ok` after `frames` frame starts.
class ScriptedWeb final : public Web {
 public:
  // The countdown runs only while a call is waiting, so frames before probe() don't count. With 5
  // frames the fifth frame start after the probe answers it. The result is set before done, so
  // whoever sees done reads the final answer.
  ScriptedWeb(World& w, bool ok, int frames) : ok_(ok), frames_(frames) {
    sub_ = w.frameStarted().subscribe([this] {
      if (call_ && !call_->done && --frames_ <= 0) {
        call_->reply.ok = ok_;
        call_->done = true;
      }
    });
  }
  // Replaces any earlier call but doesn't restart the countdown, so a second probe after an
  // answered one would be answered at the next frame start.
  WebCallRef probe() override {
    call_ = std::make_shared<WebCall>();
    return call_;
  }
  // Hands out a call that nothing here ever marks as done, so a form post stays pending in these
  // tests.
  WebCallRef postForm(const std::string&, const WebFormFields&) override {
    return std::make_shared<WebCall>();
  }

 private:
  bool ok_;
  int frames_;
  std::shared_ptr<WebCall> call_;
  Subscription sub_;
};

// Having no service, getting a failed answer and getting a good one are separate cases; the first
// two must both leave the flag false.
TEST_F(RunTest, ConnectivityProbeSetsInternetConnectedOnlyWhenItAnswers) {
  struct Case {
    const char* name;
    bool provide, ok, want;
  } cases[] = {
      {"no web service", false, false, false}, {"offline", true, false, false}, {"online", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.reset();
    std::unique_ptr<ScriptedWeb> web;
    if (c.provide) {
      // The service has to be in place before load(), because the controller's probe belongs to
      // the start of the level. The answer comes after 5 frames, well inside the 10 that run
      // below.
      web = std::make_unique<ScriptedWeb>(world(), c.ok, 5);
      world().provide<Web>(web.get());
    }
    GameManager& gm = load("City");
    EXPECT_FALSE(gm.internetConnected);  // false until the probe completes
    frames(10);
    EXPECT_EQ(gm.internetConnected, c.want);
    world_.reset();  // before the web service goes
  }
}

// ---- pause and the Escape key -------------------------------------------------------------------

TEST_F(RunTest, PauseFreezesAndResumeUnfreezes) {
  GameManager& gm = load("City");
  click("startButton");
  click("pauseButton");
  EXPECT_TRUE(gm.isPaused);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_FALSE(shown("pauseButton"));
  EXPECT_TRUE(log.contains("游戏暂停========================="));
  click("Resume");
  EXPECT_FALSE(gm.isPaused);
  EXPECT_FLOAT_EQ(world().timeScale(), 1);
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_TRUE(shown("pauseButton"));
}

// Runs the same steps with both keys. They differ before the start: Space starts the run and Pause
// does nothing, so the run is then started by a click. The Space press that starts the run must
// not pause it as well.
TEST_F(RunTest, SpaceOrPausePressesThePauseButtonAndResumesWhilePaused) {
  for (Key k : {Key::Space, Key::Pause}) {
    SCOPED_TRACE(static_cast<int>(k));
    world_.reset();
    GameManager& gm = load("City");
    key(k);  // before the start tap there is no pause button; Space, a confirming key, gives the tap
    EXPECT_FALSE(gm.isPaused);
    EXPECT_EQ(gm.isGameStarted, k == Key::Space);
    if (!gm.isGameStarted) click("startButton");
    key(k);
    EXPECT_TRUE(gm.isPaused);
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_FLOAT_EQ(world().timeScale(), 0);
    key(k);
    EXPECT_FALSE(gm.isPaused);
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_FLOAT_EQ(world().timeScale(), 1);
  }
}

// Sends keyboard codes and not the game's own Key values, so the mapping from one to the other is
// tested too. Escape is in the table because it pauses a running run as well.
TEST_F(RunTest, TheKeyboardsPauseKeysAreSpacePAndPauseAndF2IsNoneOfThem) {
  struct Case {
    KeyCode code;
    bool pauses;
  };
  for (const Case& c : {Case{KeyCode::Space, true}, Case{KeyCode::P, true}, Case{KeyCode::Pause, true},
                        Case{KeyCode::F2, false}, Case{KeyCode::Escape, true}}) {
    SCOPED_TRACE(keyCodeName(c.code));
    world_.reset();
    GameManager& gm = load("City");
    click("startButton");
    world().input().queueKeyCode(c.code, true);
    frames(1);
    // The release is queued a frame after the press, so the two arrive in separate frames. A key
    // held for one frame must pause once and not toggle back on its release.
    world().input().queueKeyCode(c.code, false);
    frames(1);
    EXPECT_EQ(gm.isPaused, c.pauses);
    EXPECT_EQ(shown("pausePanel"), c.pauses);
  }
}

TEST_F(RunTest, EnterTapsStartThenRestartsFromTheFinishPanel) {
  GameManager& gm = load("City");
  key(Key::Enter);
  EXPECT_TRUE(gm.isGameStarted);
  // Paused, Enter does nothing: the pause panel's default is to stay.
  click("pauseButton");
  key(Key::Enter);
  EXPECT_TRUE(gm.isPaused);
  click("Resume");
  gm.CarCrashFx({0, 0.5f, 0});
  // The finish panel comes about three seconds after the crash, so 3.5 seconds leaves some room
  // before Enter is pressed on it.
  seconds(3.5f);
  ASSERT_TRUE(shown("finishPanel"));
  key(Key::Enter);
  seconds(1.2f);
  EXPECT_EQ(world().sceneName(), "City");
  // The restart has loaded City anew, so gm refers to the level that was left. The new controller
  // must be reached through the static instance.
  ASSERT_TRUE(GameManager::instance);
  EXPECT_FALSE(GameManager::instance->isGameStarted);
  EXPECT_FALSE(shown("finishPanel"));
}

// Escape (a gamepad's B) pauses a running run, leaves from the pause panel and from the finish
// panel (as its Menu button), and does nothing before the start tap or over a tutorial.
TEST_F(RunTest, EscapePausesARunAndLeavesFromThePauseAndFinishPanels) {
  enum class State { StartScreen, Tutorial, Running, Paused, Resumed, Finished };
  struct Case {
    const char* when;
    State state;
    // When leaves is true the pause flag isn't checked, so the value of pauses has no effect in
    // the "while paused" row.
    bool pauses, leaves;  // pauses: when it stays
  } cases[] = {
      {"before the start tap", State::StartScreen, false, false},
      {"over the first tutorial", State::Tutorial, false, false},
      {"in a running run", State::Running, true, false},
      {"while paused", State::Paused, true, true},
      {"after resuming", State::Resumed, true, false},
      {"on the finish panel", State::Finished, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    world_.reset();
    store.setInt(keys::kGameStartedFirstTime, c.state == State::Tutorial ? 1 : 0);
    // Cleared for each case, since showing the tutorial stores this flag as 1 and a later tutorial
    // would then not appear.
    store.setInt(keys::kShownFirstTutorial, 0);
    GameManager& gm = load("City");
    if (c.state != State::StartScreen) click("startButton");
    if (c.state == State::Tutorial) ASSERT_TRUE(shown("tutorialPanel"));
    if (c.state == State::Paused || c.state == State::Resumed) click("pauseButton");
    if (c.state == State::Resumed) click("Resume");
    if (c.state == State::Finished) {
      gm.CarCrashFx({0, 0.5f, 0});
      seconds(3.5f);
      ASSERT_TRUE(shown("finishPanel"));
    }
    key(Key::Escape);
    // A level that is left may be gone already (the finish panel's way out loads at once).
    if (!c.leaves) {
      EXPECT_EQ(gm.isPaused, c.pauses);
      EXPECT_EQ(shown("pausePanel"), c.pauses);
    }
    // The wait also covers the cases that stay: had Escape begun a load by mistake, it would have
    // finished by now and changed the scene name.
    frames(30);  // a background load finishes within a few frames
    EXPECT_EQ(world().sceneName(), c.leaves ? "MainMenu" : "City");
  }
  store.setInt(keys::kGameStartedFirstTime, 0);
}

// The window lost the focus (or was minimised, or the gamepad in use was unplugged): only a run
// under way pauses, as its pause button would, and the focus coming back resumes nothing.
TEST_F(RunTest, TheApplicationPausePausesOnlyARunUnderWayAndNothingResumesIt) {
  enum class State { StartScreen, Tutorial, Running, Paused, Finished };
  struct Case {
    const char* when;
    State state;
    bool paused;  // after the focus went and came back
  } cases[] = {
      {"before the start tap", State::StartScreen, false},
      {"over the first tutorial", State::Tutorial, false},
      {"in a running run", State::Running, true},
      {"while paused", State::Paused, true},
      {"on the finish panel", State::Finished, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    world_.reset();
    store.setInt(keys::kGameStartedFirstTime, c.state == State::Tutorial ? 1 : 0);
    store.setInt(keys::kShownFirstTutorial, 0);
    GameManager& gm = load("City");
    if (c.state != State::StartScreen) click("startButton");
    if (c.state == State::Paused) click("pauseButton");
    if (c.state == State::Finished) {
      gm.CarCrashFx({0, 0.5f, 0});
      seconds(3.5f);
      ASSERT_TRUE(shown("finishPanel"));
    }
    // Taken before the focus goes, because the resting value differs by state: 0 over the tutorial
    // and 1 in a running run, for example. A case that doesn't pause must end with the same scale.
    const float scale = world().timeScale();
    world().input().queueAppPause(true);
    frames(1);
    EXPECT_EQ(gm.isPaused, c.paused);
    EXPECT_EQ(shown("pausePanel"), c.paused);
    world().input().queueAppPause(false);
    // The focus is back by now; sixty frames give an unwanted resume, at once or after a delay,
    // time to show itself.
    frames(60);
    EXPECT_EQ(gm.isPaused, c.paused) << "the run waits for the player";
    EXPECT_EQ(shown("pausePanel"), c.paused);
    EXPECT_FLOAT_EQ(world().timeScale(), c.paused ? 0 : scale);
    EXPECT_EQ(world().sceneName(), "City");
  }
  store.setInt(keys::kGameStartedFirstTime, 0);
}

// ---- crash and finish panel ---------------------------------------------------------------------

TEST_F(RunTest, CrashPlaysTheSequenceThenSavesAndShowsTheFinishPanel) {
  GameManager& gm = load("City");
  click("startButton");
  gm.IncreaseCoin();
  gm.IncreaseScore();
  gm.CarCrashFx({1, 0.5f, 0});
  ASSERT_NE(gm.player, nullptr);
  EXPECT_NE(world().find("fx/carCrash"), nullptr);
  seconds(1);
  EXPECT_TRUE(gm.cameraCrackImage->activeSelf());  // the figure reached the camera
  EXPECT_FALSE(shown("finishPanel"));
  // The race is counted late in the sequence, not at the impact, so a level left within this time
  // would not have counted it.
  EXPECT_FALSE(store.hasKey("RaceCount"));
  seconds(2.1f);
  EXPECT_TRUE(shown("finishPanel"));
  EXPECT_EQ(store.getInt("Coins"), 1);
  EXPECT_EQ(store.getInt("RaceCount"), 1);
  EXPECT_EQ(gm.raceCount, 1);
  EXPECT_TRUE(log.contains("游戏结束==============================="));
  EXPECT_EQ(gm.finishScoreText->text, "1");
  EXPECT_FALSE(shown("pauseButton"));
  EXPECT_FALSE(shown("scoreText"));
}

// The count must stop at 2147483647. Both the controller's copy and the stored value are checked,
// since either could be raised on its own.
TEST_F(RunTest, ARaceCountSavedAtTheIntegerLimitStaysThereAfterTheRun) {
  // A damaged store: counting one more race must not wrap to a negative count.
  store.setInt("RaceCount", std::numeric_limits<std::int32_t>::max());
  GameManager& gm = load("City");
  click("startButton");
  gm.CarCrashFx({0, 0.5f, 0});
  seconds(3.2f);
  ASSERT_TRUE(shown("finishPanel"));
  EXPECT_EQ(gm.raceCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store.getInt("RaceCount"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(RunTest, CountersSavedAtTheIntegerLimitStayThereWhenTheyCountOnMore) {
  // A damaged store: a coin picked up, or the shield button's video counted, must not wrap the
  // saved balance or count to a negative one.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  store.setInt("Coins", kMax);
  store.setInt("AdsShownCount", kMax);
  GameManager& gm = load("City");
  // One more coin on a full balance must change neither the number nor the label, which is written
  // from the same clamped value.
  gm.IncreaseCoin();
  EXPECT_EQ(gm.coins, kMax);
  EXPECT_EQ(gm.coinText->text, std::to_string(kMax));
  ASSERT_TRUE(shown("shield4AdButton"));
  click("shield4AdButton");
  EXPECT_EQ(gm.adsShownCount, kMax);
  EXPECT_EQ(store.getInt("AdsShownCount"), kMax);
}

// The comparison is strict: with a best of 10, a score of 11 replaces it and a score of 10 does
// not. With no best yet, one point is enough.
TEST_F(RunTest, OnlyAScoreAboveTheBestIsANewBestScore) {
  struct Case {
    int best, score;
    bool newBest;
  } cases[] = {{10, 11, true}, {10, 10, false}, {10, 3, false}, {0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "best " << c.best << " score " << c.score);
    world_.reset();
    store.setInt("Best ScoreCity", c.best);
    GameManager& gm = load("City");
    click("startButton");
    for (int i = 0; i < c.score; ++i) gm.IncreaseScore();
    gm.CarCrashFx({0, 0.5f, 0});
    seconds(3.2f);
    ASSERT_TRUE(shown("finishPanel"));
    // A new best leaves time running, with the confetti camera on; otherwise the finish panel
    // stops time.
    EXPECT_FLOAT_EQ(world().timeScale(), c.newBest ? 1 : 0);
    EXPECT_EQ(shown("newHighscoreText"), c.newBest);
    EXPECT_EQ(shown("top"), !c.newBest);
    EXPECT_EQ(gm.confettiCamera->gameObject().activeSelf(), c.newBest);
    EXPECT_EQ(store.getInt("Best ScoreCity"), c.newBest ? c.score : c.best);
    if (!c.newBest) {
      EXPECT_EQ(gm.bestScoreText->text, std::to_string(c.best));
    }
  }
}

// CalculetePanelPosition gives each panel in the list its own slot and empties the list as it
// goes. The test checks that slots are never shared within a round and that each panel reaches all
// three slots over the rounds.
TEST_F(RunTest, PrizePanelsTakeTheSlotsInRandomOrder) {
  GameManager& gm = load("City");
  std::map<Image*, std::set<std::pair<float, float>>> seen;
  for (int round = 0; round < 60; ++round) {
    // Built anew each round because the call leaves the list empty; for the same reason the
    // positions are read through gm's own fields below.
    std::vector<Image*> panels{gm.adsPanel, gm.freeGiftPanel, gm.winNewCarPanel};
    gm.CalculetePanelPosition(panels);
    EXPECT_TRUE(panels.empty());
    std::set<std::pair<float, float>> slots;
    for (Image* p : {gm.adsPanel, gm.freeGiftPanel, gm.winNewCarPanel}) {
      slots.insert({p->anchoredPosition.x, p->anchoredPosition.y});
      seen[p].insert({p->anchoredPosition.x, p->anchoredPosition.y});
    }
    EXPECT_EQ(slots.size(), 3u);  // one panel per slot
  }
  // This relies on chance. With an even draw a panel misses a given slot in all 60 rounds with
  // probability (2/3)^60, about 3 in 100,000,000,000, so a failure points to a slot the draw can't
  // reach.
  for (auto& [panel, places] : seen) EXPECT_EQ(places.size(), 3u);  // each panel saw every slot

  std::vector<Image*> one{gm.RateUsPanel};
  // A single panel has no choice to make: it must take the first slot and not a random one.
  gm.CalculetePanelPosition(one);
  EXPECT_EQ(gm.RateUsPanel->anchoredPosition, gm.finishPanelsPosition[0]);
}

// The first two rows differ just in coins, so the balance decides whether winNewCarPanel is
// offered. The last two differ just in the wall-tap tutorial, which decides whether freeGiftPanel
// is.
TEST_F(RunTest, FinishPanelContentFollowsTheGiftState) {
  struct Case {
    const char* name;
    int giftCount, coins, shownWallTap;
    std::vector<const char*> panels;
  } cases[] = {
      {"rich after two gifts", 2, 150, 0, {"adsPanel", "winNewCarPanel"}},
      {"poor after two gifts", 2, 50, 0, {"adsPanel"}},
      {"wall-tap tutorial seen", 0, 0, 1, {"adsPanel", "freeGiftPanel"}},
      {"new player", 0, 0, 0, {"adsPanel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.reset();
    store.setInt("ShownWallTapTutorial", c.shownWallTap);
    GameManager& gm = load("City");
    // Set on the controller after load(), so these values can't be replaced by what the level
    // reads at its start.
    gm.giftCount = c.giftCount;
    gm.coins = c.coins;
    // The panel is opened by hand and not through a crash, so the choice of content is tested
    // without the crash sequence and its saving.
    gm.finishPanel->gameObject().setActive(true);
    gm.FinishPanelContent();
    // The names wanted are checked against all five panels below. questFinishPanel and RateUsPanel
    // are in no row, so they must stay hidden in each case.
    std::set<std::string> want(c.panels.begin(), c.panels.end());
    for (const char* p : {"questFinishPanel", "adsPanel", "freeGiftPanel", "winNewCarPanel", "RateUsPanel"})
      EXPECT_EQ(shown(p), want.count(p) > 0) << p;
    std::set<std::pair<float, float>> used;
    for (const std::string& p : want) {
      const Vec2 at = world().find(p)->get<Image>()->anchoredPosition;
      used.insert({at.x, at.y});
    }
    // Two panels must fill slots 0 and 1, in either order, and one panel must fill slot 0: the
    // first slots are used and no gap is left.
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE(used.count({gm.finishPanelsPosition[i].x, gm.finishPanelsPosition[i].y})) << i;
  }
}

// The current car isn't counted: with car 0 current and two others unlocked the list has 2 entries
// and the button stays hidden. The third other car brings it up.
TEST_F(RunTest, RandomCarButtonNeedsThreeOtherUnlockedCars) {
  const auto& cars = gameData().catalogue.cars;
  for (int others : {0, 2, 3, 5}) {
    SCOPED_TRACE(others);
    world_.reset();
    store.setInt("Current Car", 0);
    store.setInt("Car Unlock" + cars[0].carName, 1);
    for (int i = 1; i <= others; ++i)
      store.setInt("Car Unlock" + cars[static_cast<std::size_t>(i)].carName, 1);
    GameManager& gm = load("City");
    gm.finishPanel->gameObject().setActive(true);
    gm.RandomCars();
    EXPECT_EQ(gm.unlockedCars.size(), static_cast<std::size_t>(others));
    EXPECT_EQ(shown("randomButton"), others >= 3);
    if (others < 3) continue;
    click("randomButton");
    const int car = store.getInt("Current Car");
    // Car 0 is current, so a draw from 1 to others shows both that the car changes and that a
    // locked car is never chosen.
    EXPECT_GE(car, 1);
    EXPECT_LE(car, others);
    frames(3);
    const auto& levels = cars[static_cast<std::size_t>(car)].level;
    bool inList = false;
    // Only the first three levels of the chosen car's list are accepted, even if the list is
    // longer. RestartLevel, tested below, accepts the whole list.
    for (std::size_t i = 0; i < levels.size() && i < 3; ++i)
      inList = inList || world().sceneName() == levelName(levels[i]);
    EXPECT_TRUE(inList) << world().sceneName();
  }
}

TEST_F(RunTest, RestartGoesToALevelOfTheCar) {
  const auto& cars = gameData().catalogue.cars;
  for (int car : {0, 1}) {  // car 0 has one level, car 1 three
    SCOPED_TRACE(car);
    // The restart may pick a different level each time, so one good result proves little; several
    // rounds make a level outside the car's list more likely to show up.
    for (int round = 0; round < 5; ++round) {
      world_.reset();
      store.setInt("Current Car", car);
      load(levelName(cars[static_cast<std::size_t>(car)].level.back()));
      click("startButton");
      click("pauseButton");
      click("RestartLevel");
      frames(3);
      // The restart is pressed on the pause panel, where time stands still, so the new level must
      // have set the scale back to 1.
      EXPECT_FLOAT_EQ(world().timeScale(), 1);
      bool inList = false;
      for (Levels l : cars[static_cast<std::size_t>(car)].level)
        inList = inList || world().sceneName() == levelName(l);
      EXPECT_TRUE(inList) << world().sceneName();
      if (cars[static_cast<std::size_t>(car)].level.size() == 1) {
        EXPECT_EQ(world().sceneName(), levelName(cars[static_cast<std::size_t>(car)].level[0]));
      }
    }
  }
}

// Coins picked up are added to the controller's balance at once, 40 to 43, but leaving through the
// pause panel skips the save made after a crash. The store must still hold 40.
TEST_F(RunTest, CoinsOfARunLeftThroughThePausePanelAreNotSaved) {
  store.setInt("Coins", 40);
  GameManager& gm = load("City");
  click("startButton");
  for (int i = 0; i < 3; ++i) gm.IncreaseCoin();
  EXPECT_EQ(gm.coins, 43);
  EXPECT_EQ(gm.coinText->text, "43");
  click("pauseButton");
  click("BackToMenu");
  frames(2);
  EXPECT_EQ(world().sceneName(), "MainMenu");
  EXPECT_EQ(store.getInt("Coins"), 40);
  EXPECT_FLOAT_EQ(world().timeScale(), 0);  // the menu resets it itself
}

// Covers one way out of each panel. Cars, from the finish panel, must leave time running at 1.
// Settings, from the pause panel, keeps it at 0, so its load has to finish while game time stands
// still.
TEST_F(RunTest, MenuPagesLoadInTheBackgroundBehindTheLoadingPanel) {
  struct Case {
    const char* button;
    bool fromFinishPanel;
    const char* scene;
    float timeScale;
  } cases[] = {{"CarsLevel", true, "Cars", 1}, {"SettingsLevel", false, "Settings", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    world_.reset();
    GameManager& gm = load("City");
    click("startButton");
    if (c.fromFinishPanel) {
      gm.CarCrashFx({0, 0.5f, 0});
      seconds(3.2f);
    } else {
      click("pauseButton");
    }
    click(c.button);
    // Checked before a frame runs, so the loading panel must come up with the click itself and not
    // when the load is done.
    EXPECT_TRUE(shown("loadingPanel"));
    EXPECT_FLOAT_EQ(world().timeScale(), c.timeScale);
    frames(30);
    EXPECT_EQ(world().sceneName(), c.scene);
  }
}

// ---- score ----------------------------------------------------------------------------------------

TEST_F(RunTest, RallyTurnsEveryTwentyPointsIntoACoin) {
  GameManager& gm = load("Rally");
  click("startButton");
  EXPECT_TRUE(shown("rallyScoreforCoinsImage"));
  // Nineteen points stay one short of a coin, which tests the edge: the twentieth pays one coin
  // and sets the counter back to 0.
  for (int i = 0; i < 19; ++i) gm.IncreaseScore();
  EXPECT_EQ(gm.coins, 0);
  EXPECT_EQ(gm.collectScoreForCoinsText->text, "x 19");
  gm.IncreaseScore();
  EXPECT_EQ(gm.coins, 1);
  EXPECT_EQ(gm.collectScoreForCoinsText->text, "x 0");
  for (int i = 0; i < 20; ++i) gm.IncreaseScore();
  EXPECT_EQ(gm.coins, 2);
  // Paying out resets the counter and not the score: after 40 points both coins are there and the
  // score is still 40.
  EXPECT_EQ(gm.score, 40);
  EXPECT_EQ(gm.scoreText->text, "40");
}

TEST_F(RunTest, OtherLevelsEarnNoCoinsFromPoints) {
  GameManager& gm = load("City");
  // Forty points would be two coins in Rally, so a conversion that ignored the level would show
  // here.
  for (int i = 0; i < 40; ++i) gm.IncreaseScore();
  EXPECT_EQ(gm.coins, 0);
}

TEST_F(RunTest, ThirtyZombiesClearTheRoadAndTheThirtyFirstCountsOn) {
  GameManager& gm = load("Zombieland");
  ASSERT_EQ(gm.zombieDeathFx.size(), 8u);
  // The eight effects are children of the road, so they move along with it after they are placed.
  for (Transform* fx : gm.zombieDeathFx) EXPECT_EQ(fx->parent(), gm.road);
  int hides = 0;
  gm.OnHide.subscribe([&] { ++hides; });
  for (int i = 0; i < 29; ++i) gm.IncreaseCollectMultiplier({0, 0, -5});
  EXPECT_EQ(hides, 0);
  EXPECT_TRUE(gm.multiplierIcon->gameObject().activeSelf());
  gm.IncreaseCollectMultiplier({0, 0, -5});
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(gm.collectMultiplierText->text, "x 30");
  EXPECT_FALSE(gm.isHideObstacle);  // the clearing is not the hiding power-up
  seconds(0.5f);
  // Half a second after the 30th zombie the count hasn't been reset yet, so a further one goes to
  // 31 and fires the hide event again.
  gm.IncreaseCollectMultiplier({0, 0, -5});
  EXPECT_EQ(hides, 2);
  EXPECT_EQ(gm.collectMultiplierText->text, "x 31");
  // It is now 1.1 seconds since the 30th zombie but 0.6 since the 31st. The reset must have come
  // by now, so a later zombie doesn't restart the wait.
  seconds(0.6f);  // one real second after the 30th
  EXPECT_EQ(gm.collectMultiplier, 0);
  EXPECT_FALSE(gm.multiplierIcon->gameObject().activeSelf());
  // The effects are used in turn and start over after the eighth, so 31 zombies leave the index at
  // 7. It isn't cleared along with the multiplier.
  EXPECT_EQ(gm.zombieFxIndex, 31 % 8);
}

TEST_F(RunTest, ZombieEffectsShowWhereHitAndHideTwoRealSecondsLater) {
  GameManager& gm = load("Zombieland");
  world().setTimeScale(0);  // the effects use real time
  gm.IncreaseCollectMultiplier({3, 0.5f, -7});
  Transform* fx = gm.zombieDeathFx[0];
  EXPECT_TRUE(fx->gameObject().activeSelf());
  EXPECT_NEAR(fx->position().x, 3, 1e-4);
  EXPECT_NEAR(fx->position().z, -7, 1e-4);
  // Checked on both sides of the two seconds, at 1.9 and at 2.1, with game time stopped
  // throughout. A timer on game time would never hide the effect.
  seconds(1.9f);
  EXPECT_TRUE(fx->gameObject().activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(fx->gameObject().activeSelf());
}

// The count-up moves only its own bonus, so points scored meanwhile and a second overlapping
// bonus are all kept, at any frame rate.
TEST_F(RunTest, CountUpNeverLosesPoints) {
  for (float fps : {30.0f, 60.0f}) {
    SCOPED_TRACE(fps);
    world_.reset();
    GameManager& gm = load("City");
    const float dt = 1 / fps;
    for (int i = 0; i < 7; ++i) gm.IncreaseScore();
    gm.IncScoreAnim(25, gm.defaultIncScorePanelPosition);
    EXPECT_TRUE(shown("incScorePanel"));
    EXPECT_EQ(gm.incScoreText->text, "+25");
    int during = 0;
    for (int f = 0; f < static_cast<int>(fps * 0.9f); ++f) {
      if (f % 5 == 0) {
        gm.IncreaseScore();
        ++during;
      }
      // The second bonus begins while the first is still counting up. If a count wrote a total
      // fixed at its start, it would wipe out the other bonus or the points scored since.
      if (f == 10) gm.IncScoreAnim(10, gm.defaultIncScorePanelPosition);
      frames(1, dt);
      // An upper limit at each frame, so a count-up that overshoots and corrects itself at the end
      // fails too. It allows for both bonuses from the start and is loose before the second one
      // begins.
      EXPECT_LE(gm.score, 7 + during + 35);
    }
    seconds(1.5f, dt);
    EXPECT_EQ(gm.score, 7 + during + 25 + 10);
    EXPECT_EQ(gm.scoreText->text, std::to_string(gm.score));
    EXPECT_FALSE(shown("incScorePanel"));
  }
}

TEST_F(RunTest, BonusPopUpSitsBesideTheCarOrAtItsDefaultPlace) {
  GameManager& gm = load("City");
  gm.IncScoreAnim(5, gm.defaultIncScorePanelPosition);
  // The default place is already a screen position and is used as it stands. Any other position is
  // a point in the world, which is projected through the main camera and moved 150 to the right,
  // clear of the car.
  EXPECT_EQ(gm.incScorePanel->anchoredPosition, (Vec2{gm.defaultIncScorePanelPosition.x, 310}));
  const Vec3 car{0, 0.5f, 0};
  const Vec3 screen = gm.mainCamera->WorldToScreenPoint(car);
  gm.IncScoreAnim(5, car);
  EXPECT_NEAR(gm.incScorePanel->anchoredPosition.x, screen.x + 150, 1e-3);
  EXPECT_NEAR(gm.incScorePanel->anchoredPosition.y, screen.y, 1e-3);
}

TEST_F(RunTest, EachLevelHasItsLeaderboard) {
  const std::map<std::string, std::string> want = {
      {"City", "leaderboard_city_level"},           {"Bridge", "leaderboard_bridge_level"},
      {"Farmland", "leaderboard_farmland_level"},   {"Touge", "leaderboard_touge_level"},
      {"Wardesert", "leaderboard_wardesert_level"}, {"Zombieland", "leaderboard_zombieland_level"},
      {"Desert", "leaderboard_desert_level"},       {"Rally", "leaderboard_rally_level"},
      {"Port", "leaderboard_port_level"},           {"AuBeach", "leaderboard_beach_level"},
      {"RusWinter", "leaderboard_winter_level"},    {"SurfSpot", "leaderboard_surfer_level"},
      {"Formula1", "leaderboard_monzo_level"},      {"SkyRocks", "leaderboard_sky_rocks_level"}};
  // Ties the table to the number of levels, so a level added without a row here fails the test.
  // The rows are written out because some ids don't follow the scene name, as with AuBeach,
  // SurfSpot and Formula1.
  ASSERT_EQ(want.size(), static_cast<std::size_t>(kLevelCount));
  for (const auto& [scene, id] : want) {
    SCOPED_TRACE(scene);
    world_.reset();
    EXPECT_EQ(load(scene).levelLeaderboard, id);
  }
}

TEST_F(RunTest, NewBestScoreIsReportedToTheLevelsLeaderboard) {
  LocalLeaderboard board(store, ":memory:", clock);
  // Provided before load(), so the service is there for the whole life of the level's controller.
  world().provide<Leaderboard>(&board);
  GameManager& gm = load("Port");
  click("startButton");
  // No best score is saved for Port, so 4 points are a new best, which is what gets reported.
  for (int i = 0; i < 4; ++i) gm.IncreaseScore();
  gm.CarCrashFx({0, 0.5f, 0});
  seconds(3.2f);
  EXPECT_EQ(board.bestOf("leaderboard_port_level"), 4);
  EXPECT_TRUE(log.contains("Reported score to leaderboard True"));
}

TEST_F(RunTest, ReportWithoutALeaderboardServiceDoesNothing) {
  GameManager& gm = load("Port");
  // Calls the report directly with no service provided: it must return quietly and must not log a
  // success.
  gm.ReportScore(9, gm.levelLeaderboard);
  EXPECT_FALSE(log.contains("Reported score to leaderboard"));
}

// ---- shield and hiding ----------------------------------------------------------------------------

TEST_F(RunTest, LentShieldLastsForThreeRaces) {
  const int granted = 7;
  for (int later = 0; later <= 3; ++later) {
    SCOPED_TRACE(later);
    world_.reset();
    store.setInt("Temp Shield", 1);
    store.setInt("Race Count On Start Shield Reward", granted);
    store.setInt("RaceCount", granted + later);
    load("City");
    EXPECT_EQ(store.getInt("Temp Shield"), later < 3 ? 1 : 0);
    EXPECT_EQ(shown("shield4AdButton"), later == 3);
  }
}

TEST_F(RunTest, ASavedShieldRaceCountAtTheIntegerLimitDoesNotWrapIntoAnExpiry) {
  // A damaged store: the lent shield's race count three short of the limit or at it. Three more
  // races can never have passed, so the shield stays lent.
  for (int granted :
       {std::numeric_limits<std::int32_t>::max() - 2, std::numeric_limits<std::int32_t>::max()}) {
    // At the limit less 2, adding three races gives 2147483648, one more than the type holds.
    // Wrapped to a negative number, that would lie below the race count of 5 and look like an
    // expired loan.
    SCOPED_TRACE(granted);
    world_.reset();
    store.setInt("Temp Shield", 1);
    store.setInt("Race Count On Start Shield Reward", granted);
    store.setInt("RaceCount", 5);
    load("City");
    EXPECT_EQ(store.getInt("Temp Shield"), 1);
    EXPECT_FALSE(shown("shield4AdButton"));
  }
}

TEST_F(RunTest, ShieldButtonLendsTheShieldAtOnce) {
  store.setInt("RaceCount", 4);
  store.setInt("AdsShownCount", 2);
  GameManager& gm = load("City");
  int checks = 0;
  // Subscribed after load() so that just the click is counted, not a check made while the level
  // starts.
  gm.OnCheckShield.subscribe([&] { ++checks; });
  ASSERT_TRUE(shown("shield4AdButton"));
  click("shield4AdButton");
  EXPECT_FALSE(shown("shield4AdButton"));
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(store.getInt("Temp Shield"), 1);
  // The present race count is stored as the start of the loan; the three races are counted from it
  // when a level loads.
  EXPECT_EQ(store.getInt("Race Count On Start Shield Reward"), 4);
  EXPECT_EQ(store.getInt("AdsShownCount"), 3);
  EXPECT_TRUE(log.contains("看视频获得=-------------------"));
  EXPECT_TRUE(log.contains("Video completed - Offer a reward to the player"));
}

TEST_F(RunTest, RallyNeverOffersTheShieldButton) {
  // No shield is lent here, which in City would bring the button up, so the level alone must keep
  // it hidden.
  load("Rally");
  EXPECT_FALSE(shown("shield4AdButton"));
}

// Each pickup runs its own four-second wait and neither knows of the other. The first starts at 0
// and the second at 2, so the flag goes at 4, not at 6, although the second pickup came later.
TEST_F(RunTest, SecondHidingPickupWithinFourSecondsHidesAgainAndTheFirstEndClearsTheFlag) {
  GameManager& gm = load("City");
  int hides = 0;
  gm.OnHide.subscribe([&] { ++hides; });
  gm.start(gm.HideObstacles());
  EXPECT_TRUE(gm.GetIsHideObstacles());
  seconds(2);
  // No frame runs before the count is checked, so starting the sequence must fire the hide event
  // at once.
  gm.start(gm.HideObstacles());
  EXPECT_EQ(hides, 2);
  seconds(1.9f);
  EXPECT_TRUE(gm.GetIsHideObstacles());
  seconds(0.2f);  // four seconds after the first pickup
  EXPECT_FALSE(gm.GetIsHideObstacles());
  gm.isHideObstacle = true;  // anything that sets it again is cleared by the second's end
  // This reaches 6.1 seconds, just past the end of the second pickup's wait, which has to clear
  // the flag that was set again above.
  seconds(2);
  EXPECT_FALSE(gm.GetIsHideObstacles());
}

// The first three calls pass if they simply return. The subscriber then proves that the event does
// work and passes the index on: -1 would mean that it never arrived.
TEST_F(RunTest, RunEventsWithoutSubscribersDoNothing) {
  GameManager& gm = load("Farmland");
  gm.ExecuteOnRespawnPowerUps(1);
  gm.ShowWallTapTutorial();
  gm.ActivateExhaustFlames();
  int got = -1;
  gm.OnRespawnPowerUps.subscribe([&](int i) { got = i; });
  gm.ExecuteOnRespawnPowerUps(1);
  EXPECT_EQ(got, 1);
}

TEST_F(RunTest, ShieldFlagFollowsSetHasShield) {
  GameManager& gm = load("City");
  gm.SetHasShield(true);
  EXPECT_TRUE(gm.GetHasShield());
  // The explosion is looked up without running a frame, so its effect object must be made within
  // the call.
  gm.ShieldExplode({1, 0, -3});
  EXPECT_NE(world().find("fx/shieldExplode"), nullptr);
  gm.SetHasShield(false);
  EXPECT_FALSE(gm.hasShield);
}

// ---- wall-tap stage -------------------------------------------------------------------------------

TEST_F(RunTest, WallTapTimerWinsAfterOneAndAHalfSecondsWithTheBonus) {
  GameManager& gm = load("City");
  click("startButton");
  // Set before the timer starts, since a win pays out this amount; the score stays at 0 until then
  // and must end at exactly 12.
  gm.wallTapScore = 12;
  gm.WallTapStage(true);
  gm.StartWallTapTimer();
  EXPECT_TRUE(shown("wallTapMask"));
  seconds(0.4f);
  // The label rounds to the nearest second and doesn't cut off: 0.4 reads as 0, and 0.7 already
  // reads as 1.
  EXPECT_EQ(gm.wallTapTimerText->text, "0");
  seconds(0.3f);
  EXPECT_EQ(gm.wallTapTimerText->text, "1");
  // Brings the total to 1.55 seconds, just past the limit of 1.5, so the stage has finished but
  // the bonus hasn't yet been counted up in full.
  seconds(0.85f);
  EXPECT_TRUE(gm.IsWallTapFinished());
  EXPECT_FALSE(gm.startWallTapTimer);
  // Leaves time for both things that follow a win: the stage ends and its mask goes, and the bonus
  // is added to the score bit by bit.
  seconds(2);
  EXPECT_FALSE(gm.IsWallTap());
  EXPECT_EQ(gm.score, 12);
  EXPECT_FALSE(shown("wallTapMask"));
}

TEST_F(RunTest, LostWallTapGivesNoBonusAndEndsTheStage) {
  GameManager& gm = load("City");
  click("startButton");
  gm.WallTapStage(true);
  gm.StartWallTapTimer();
  // Ends the stage by hand before the 1.5 seconds are up, which makes it a loss. The text passed
  // in is what the player sees.
  gm.FinishWallTap("Try again later!");
  EXPECT_EQ(gm.wallTapText->text, "Try again later!");
  seconds(0.6f);
  EXPECT_FALSE(gm.IsWallTap());
  // Waits longer than a count-up takes, so a bonus granted by mistake would have reached the score
  // by the check.
  seconds(2);
  EXPECT_EQ(gm.score, 0);
}

}  // namespace
}  // namespace brak::test
