// Gifts and loans on the real game from prepared saves: the sixth race's loan offer fades into a
// level of the lent car, and the first free gift pays and opens the roulette.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/catalogue.h"
#include "game_process.h"
#include "prepared_save.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

class GiftScenario : public PreparedSaveTest {
 protected:
  // A player past the tutorials, with `f`'s changes.
  template <class F>
  void prepare(F f) {
    firstLaunch();
    edit([&](Store& s) {
      s.setInt("GameStartedFirstTime", 0);
      f(s);
    });
  }
  // A City run: the start tap, no steering (the car meets an obstacle), then `after` clicks
  // repeated every 20 frames from frame 400 on.
  std::vector<nlohmann::json> run(const std::string& click, int frames) {
    std::string script = "20 click startButton\n";
    for (int f = 400; f < frames; f += 20) script += std::to_string(f) + " click " + click + "\n";
    {
      std::ofstream in(dir / "input.txt");
      in << script;
    }
    const GameRun r =
        runGame(dir, {"--headless", "--save", save(), "--seed", "5", "--scene", "City", "--frames",
                      std::to_string(frames), "--input", dir / "input.txt", "--trace", dir / "trace.jsonl"});
    EXPECT_EQ(r.status, 0) << r.err;
    return readTrace(dir / "trace.jsonl");
  }
  static long at(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) - events.begin();
  }
};

TEST_F(GiftScenario, TheSixthRaceOffersTheFirstEpicCarAndItsButtonFadesIntoItsLevel) {
  prepare([](Store& s) { s.setInt("RaceCount", 5); });
  const auto trace = run("okGiftCarButton", 2400);
  const auto events = traceEvents(trace);
  const int firstEpic = gameData().catalogue.carGroupCount()[1];
  const auto lent = at(events, "save:TempCar=" + std::to_string(firstEpic));
  const auto loan = at(events, "save:TemporaryGift=1");
  ASSERT_LT(lent, static_cast<long>(events.size())) << "no loan offered";
  EXPECT_LT(lent, loan);
  // The button leads into one of the lent car's levels, driven by that car.
  std::vector<std::string> levels;
  for (Levels l : gameData().catalogue.cars[static_cast<std::size_t>(firstEpic)].level)
    levels.push_back("scene:" + std::string(levelName(l)));
  bool arrived = false;
  for (long i = loan; i < static_cast<long>(events.size()); ++i)
    arrived = arrived ||
              std::find(levels.begin(), levels.end(), events[static_cast<std::size_t>(i)]) != levels.end();
  EXPECT_TRUE(arrived);
  EXPECT_EQ(trace.back().at("run").at("loan").at("state"), 1);
  EXPECT_EQ(trace.back().at("run").at("loan").at("car"), firstEpic);
}

TEST_F(GiftScenario, TheFirstFreeGiftPaysAHundredCoinsAndOpensTheRoulette) {
  prepare([](Store& s) {
    s.setInt("ShownWallTapTutorial", 1);
    s.setInt("Coins", 20);
  });
  const auto trace = run("freeGiftButton", 2400);
  const auto events = traceEvents(trace);
  const auto count = at(events, "save:Gift Count=1");
  ASSERT_LT(count, static_cast<long>(events.size())) << "the gift was never taken";
  // The gift writes the balance just before its count, 100 above the balance the crash saved.
  ASSERT_GT(count, 0);
  const std::string paid = events[static_cast<std::size_t>(count - 1)];
  ASSERT_EQ(paid.rfind("save:Coins=", 0), 0u) << paid;
  const int after = std::stoi(paid.substr(11));
  EXPECT_LT(at(events, "save:Coins=" + std::to_string(after - 100)), count - 1);
  EXPECT_GE(after, 120);
  EXPECT_GT(at(events, "save:FirstLaunchCoinReward=1"), count);
  EXPECT_GT(at(events, "scene:Roulette"), at(events, "save:FirstLaunchCoinReward=1"));
  EXPECT_LT(at(events, "scene:Roulette"), static_cast<long>(events.size()));
}

}  // namespace
}  // namespace brak::test
