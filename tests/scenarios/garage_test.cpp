// The real game in the garage: the carousel's play starts a run with an owned car, the roulette's
// gift spin pays, unlocks an epic car and opens the reveal, whose play starts a run with it, and
// the finish panel's cars button lands in the carousel.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "backends/desktop/sqlite_store.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "game_process.h"
#include "platform/clock.h"
#include "prepared_save.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

const Catalogue& catalogue() { return gameData().catalogue; }

class GarageScenario : public PreparedSaveTest {
 protected:
  std::vector<std::string> run(const std::string& scene, const std::string& script, int frames) {
    return traceEvents(
        runScript(dir, script,
                  {"--save", save(), "--seed", "3", "--scene", scene, "--frames", std::to_string(frames)})
            .frames);
  }
  static bool has(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
  }
  // The first scene loaded after `after`, or empty.
  static std::string sceneAfter(const std::vector<std::string>& events, const std::string& after) {
    auto it = std::find(events.begin(), events.end(), "scene:" + after);
    for (; it != events.end(); ++it)
      if (it->rfind("scene:", 0) == 0 && *it != "scene:" + after) return it->substr(6);
    return {};
  }
  static bool isLevelOf(int car, const std::string& scene) {
    for (Levels l : catalogue().cars[static_cast<std::size_t>(car)].level)
      if (levelName(l) == scene) return true;
    return false;
  }
};

TEST_F(GarageScenario, FromAFreshSaveTheCarouselsPlayStartsARunWithAnOwnedCar) {
  firstLaunch();
  // Car 1 is locked on a fresh save: the strip offers no play there, so the player goes back.
  const auto events = run(
      "Cars", "10 click rightButton\n80 click playButton\n90 click leftButton\n160 click playButton\n", 400);
  EXPECT_TRUE(has(events, "scene:Cars"));
  // This line comes from the click at frame 80, while locked car 1 is in view. It shows that the
  // later start came from the click at frame 160.
  EXPECT_TRUE(has(events, "log:input: no shown widget named playButton"));
  EXPECT_TRUE(has(events, "save:Current Car=0"));
  EXPECT_TRUE(isLevelOf(0, sceneAfter(events, "Cars"))) << sceneAfter(events, "Cars");
}

TEST_F(GarageScenario, AnOwnedNextCarIsDrivenFromTheCarousel) {
  firstLaunch();
  // With car 1 unlocked beforehand, the same clicks at frames 10 and 80 that fail on a fresh save
  // now start a run.
  edit([](Store& s) { s.setInt(keys::carUnlock(catalogue().cars[1].carName), 1); });
  const auto events = run("Cars", "10 click rightButton\n80 click playButton\n", 300);
  EXPECT_TRUE(has(events, "save:Current Car=1"));
  EXPECT_TRUE(isLevelOf(1, sceneAfter(events, "Cars"))) << sceneAfter(events, "Cars");
}

TEST_F(GarageScenario, TheGiftSpinPaysUnlocksAnEpicCarAndTheRevealDrivesIt) {
  firstLaunch();
  edit([](Store& s) {
    // The balance goes from 150 to 50, so the spin costs 100 net.
    s.setInt(keys::kCoins, 150);
    s.setInt(keys::kGameStartedFirstTime, 1);
  });
  const auto events = run("Roulette", "10 click spinButton\n700 click playButton\n", 1000);
  EXPECT_TRUE(has(events, "save:Roulette Type=3"));
  EXPECT_TRUE(has(events, "save:Coins=50"));
  EXPECT_TRUE(has(events, "log:Gift Spin"));
  const int car = readInt(keys::kRollCar);
  // Epic cars fill the half-open range from endRare to endEpic. These are assertions because the
  // index is used on the car list just below.
  ASSERT_GE(car, catalogue().endRare);
  ASSERT_LT(car, catalogue().endEpic);
  EXPECT_TRUE(
      has(events, "save:" + keys::carUnlock(catalogue().cars[static_cast<std::size_t>(car)].carName) + "=1"));
  EXPECT_EQ(sceneAfter(events, "Roulette"), "RouletteNewCar");
  EXPECT_TRUE(has(events, "sound:newCarSound"));
  EXPECT_TRUE(has(events, "save:Current Car=" + std::to_string(car)));
  EXPECT_TRUE(isLevelOf(car, sceneAfter(events, "RouletteNewCar"))) << sceneAfter(events, "RouletteNewCar");
  // Read after the game has exited, this also shows that the run started from the reveal left the
  // balance alone.
  EXPECT_EQ(readInt(keys::kCoins), 50);
}

TEST_F(GarageScenario, TheBackButtonsLeadToTheMenusTheyName) {
  firstLaunch();
  // The reveal is opened directly below, with no spin before it, so the save has to name the
  // rolled car.
  edit([](Store& s) { s.setInt(keys::kRollCar, 3); });
  EXPECT_EQ(sceneAfter(run("Cars", "10 click BackButton\n", 60), "Cars"), "MainMenu");
  EXPECT_EQ(sceneAfter(run("Roulette", "10 key Escape down\n11 key Escape up\n", 60), "Roulette"),
            "MainMenu");
  EXPECT_EQ(sceneAfter(run("RouletteNewCar", "10 click BackToRoulette\n", 60), "RouletteNewCar"), "Roulette");
}

TEST_F(GarageScenario, TheFinishPanelsCarsButtonLandsInTheCarousel) {
  firstLaunch();
  edit([](Store& s) { s.setInt(keys::kGameStartedFirstTime, 0); });
  std::string script = "20 click startButton\n";
  // The frame at which the finish panel appears is not fixed, so the click is repeated every 30
  // frames, from 600 to 2970.
  for (int f = 600; f < 3000; f += 30) script += std::to_string(f) + " click CarsLevel\n";
  const auto events = run("City", script, 3000);
  EXPECT_EQ(sceneAfter(events, "City"), "Cars");
}

TEST_F(GarageScenario, ASpinPressedWithNinetyNineCoinsSavesAndPlaysNothing) {
  firstLaunch();
  edit([](Store& s) {
    s.setInt(keys::kCoins, 99);
    s.setInt(keys::kGameStartedFirstTime, 0);
  });
  const auto events = run("Roulette", "10 click spinButton\n70 click spinButton\n", 300);
  for (const std::string& e : events) {
    EXPECT_NE(e.rfind("save:", 0), 0u) << e;
    EXPECT_NE(e.rfind("sound:", 0), 0u) << e;
    EXPECT_NE(e.rfind("log:input:", 0), 0u) << e << ": the press reached the button";
  }
  EXPECT_EQ(readInt(keys::kCoins), 99);
  EXPECT_EQ(sceneAfter(events, "Roulette"), "");
}

// Through the stand-in native layer: the video that completes the target is watched, the car is
// the player's and celebrated, Play comes after the celebration and drives it.
TEST_F(GarageScenario, TheLastVideoOfAVideoCarIsCelebratedAndThenPlayDrivesIt) {
  const int car = 9;  // target 3
  firstLaunch();
  edit([](Store& s) {
    s.setInt(keys::kCurrentCar, car);
    s.setInt(keys::kAdsShownCount, 2);
  });
  // The stand-in's video lasts about three seconds; its answer comes near frame 220. Play is
  // pressed during the celebration, then after it.
  const auto events =
      run("Cars", "40 click adsPurchaseButton\n250 click playButton\n400 click playButton\n", 600);
  const auto at = [&](const std::string& e) {
    return std::find(events.begin(), events.end(), e) - events.begin();
  };
  const std::string unlock = "save:" + std::string(keys::carUnlock(catalogue().cars[car].carName)) + "=1";
  ASSERT_TRUE(has(events, unlock));
  EXPECT_EQ(at("sound:newCarSound"), at(unlock) + 1) << "the celebration's sound follows the unlock";
  EXPECT_GT(at("log:input: no shown widget named playButton"), at(unlock))
      << "no Play during the celebration";
  EXPECT_TRUE(has(events, "save:Current Car=" + std::to_string(car)));
  EXPECT_TRUE(isLevelOf(car, sceneAfter(events, "Cars"))) << sceneAfter(events, "Cars");
}

// The left and right edges (pixels) of the centred card in row `y` of a 1280x720 carousel
// picture: the first pixels, from the gaps beside the arrows inward, that differ from the
// backdrop there; {-1, -1} when the picture cannot be read.
std::pair<int, int> centredCardEdges(const std::string& path, int y) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!px || y >= h) {
    stbi_image_free(px);
    return {-1, -1};
  }
  auto at = [&](int x) { return px + (static_cast<long>(y) * w + x) * 3; };
  auto differs = [&](int x, int from) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(at(x)[c] - at(from)[c]) > 8) return true;
    return false;
  };
  constexpr int kLeftGap = 160, kRightGap = 1120;  // between the arrows and a centred card
  int left = kLeftGap, right = kRightGap;
  while (left < w / 2 && !differs(left, kLeftGap)) ++left;
  while (right > w / 2 && !differs(right, kRightGap)) --right;
  stbi_image_free(px);
  return {left, right + 1};
}

TEST_F(GarageScenario, EveryGlideOfTheStripEndsWithItsCardCentred) {
  // The arrows and a group button, each let glide for 160 frames and pictured.
  struct Step {
    const char* button;
    const char* card;  // the card it leads to
  };
  const Step steps[] = {{"rightButton", "car 1"},
                        {"rightButton", "car 2"},
                        {"leftButton", "car 1"},
                        {"RareButton", "the first rare car"},
                        {"rightButton", "the second rare car"}};
  std::string script;
  std::vector<std::string> args;
  int frame = 30;
  for (std::size_t i = 0; i < std::size(steps); ++i, frame += 170) {
    script += std::to_string(frame) + " click " + steps[i].button + "\n";
    args.push_back("--screenshot");
    args.push_back(dir / ("card" + std::to_string(i) + ".png@" + std::to_string(frame + 160)));
  }
  {
    std::ofstream in(dir / "input.txt");
    in << script;
  }
  std::vector<std::string> all = {
      "--headless",          "--save",  ":memory:",       "--scene", "Cars", "--frames",
      std::to_string(frame), "--input", dir / "input.txt"};
  all.insert(all.end(), args.begin(), args.end());
  const GameRun r = runGame(dir, all);
  if (r.err.find("no screenshots") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // Row 120 crosses the card above its model, below the title.
    const auto [left, right] = centredCardEdges(dir / ("card" + std::to_string(i) + ".png"), 120);
    ASSERT_GE(left, 0) << steps[i].card;
    EXPECT_NEAR(right - left, 880, 2) << steps[i].card << ": the card's edges were not found";
    EXPECT_NEAR((left + right) / 2.0, 640, 1) << steps[i].card << " rests off the centre";
  }
}

}  // namespace
}  // namespace brak::test
