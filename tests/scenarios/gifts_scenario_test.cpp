// Gifts and loans on the real game from prepared saves: the sixth race's loan offer fades into a
// level of the lent car, and the first free gift pays and opens the roulette.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    return runScript(dir, script,
                     {"--save", save(), "--seed", "5", "--scene", "City", "--frames", std::to_string(frames)})
        .frames;
  }
  // A City run with `script` as its input.
  std::vector<nlohmann::json> playScript(const std::string& script, int frames) {
    return runScript(dir, script,
                     {"--save", save(), "--seed", "5", "--scene", "City", "--frames", std::to_string(frames)})
        .frames;
  }
  // Whether a frame from `from` on holds an event that starts with `prefix`.
  static bool hasEventStartingWith(const std::vector<nlohmann::json>& frames, const std::string& prefix,
                                   std::size_t from) {
    for (std::size_t i = from; i < frames.size(); ++i)
      for (const auto& e : frames[i].at("events"))
        if (e.get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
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

TEST_F(GiftScenario, ClosingTheLoanOfferBringsBackTheWholeFinishPanel) {
  // The sixth race ends with a first best score and the loan offer over the finish panel; the
  // same seed and taps replay the same run, so a first run tells when the offer comes.
  auto prepareSixthRace = [&] {
    std::filesystem::remove(save());
    prepare([](Store& s) { s.setInt("RaceCount", 5); });
  };
  prepareSixthRace();
  const auto first = playScript("20 click startButton\n", 1600);
  const auto offer = firstWith(first, "save:TemporaryGift=1");
  ASSERT_TRUE(offer) << "no loan offered";
  const int lent = gameData().catalogue.carGroupCount()[1];  // the first epic car
  const std::string fadeIn = "anim:fade/" + gameData().catalogue.cars[static_cast<std::size_t>(lent)].carName;

  // The finish panel's widgets a player needs: its score, the best-score line and its buttons.
  // A pointer put down on one and lifted again presses nothing, and names a hidden one in the log.
  const std::vector<std::string> finishWidgets = {"finishScoreText", "newHighscoreText", "RestartLevel",
                                                  "BackToMenu", "CarsLevel"};
  struct Case {
    const char* name;
    bool backKey;  // Escape, else a click on the offer's cross
  };
  const Case cases[] = {{"the back key", true}, {"the cross", false}};
  const std::size_t closeAt = *offer + 70;  // the interstitial after the run has closed
  for (const Case& c : cases) {
    prepareSixthRace();
    const std::string at = std::to_string(closeAt);
    std::string script = "20 click startButton\n";
    script += c.backKey ? at + " key Escape down\n" + std::to_string(closeAt + 1) + " key Escape up\n"
                        : at + " click closeGiftCarButton\n";
    for (const std::string& w : finishWidgets)
      script +=
          std::to_string(closeAt + 5) + " down " + w + "\n" + std::to_string(closeAt + 6) + " up " + w + "\n";
    const std::size_t enter = closeAt + 10;
    script += std::to_string(enter) + " key Enter down\n" + std::to_string(enter + 1) + " key Enter up\n";
    const auto trace = playScript(script, static_cast<int>(enter) + 120);
    ASSERT_EQ(firstWith(trace, "save:TemporaryGift=1"), offer) << c.name;
    for (const std::string& w : finishWidgets)
      EXPECT_FALSE(firstWith(trace, "log:input: no shown widget named " + w))
          << c.name << ": " << w << " hidden";
    EXPECT_FALSE(firstWith(trace, "log:input: no shown widget named closeGiftCarButton")) << c.name;
    // Enter presses Restart: the lent car's fade panel, then one of its levels.
    const auto fade = firstWith(trace, fadeIn + ":FadeIn", closeAt);
    ASSERT_TRUE(fade) << c.name << ": Enter did not restart";
    EXPECT_EQ(*fade, enter) << c.name;
    EXPECT_TRUE(hasEventStartingWith(trace, "scene:", enter)) << c.name << ": no level after the fade";
  }
}

TEST_F(GiftScenario, AtTheLoansEndTheBackKeyAnswersLater) {
  // The third race of a loan ends: its panel offers the car for good ("get it") or "later", which
  // leads to the carousel; the back key answers "later".
  const int lent = gameData().catalogue.carGroupCount()[1];
  auto prepareLastLoanRace = [&] {
    std::filesystem::remove(save());
    prepare([lent](Store& s) {
      s.setInt("RaceCount", 8);
      s.setInt("TemporaryGiftRaceCount", 6);
      s.setInt("TemporaryGift", 1);
      s.setInt("TempCar", lent);
    });
  };
  prepareLastLoanRace();
  const auto first = playScript("20 click startButton\n", 1600);
  const auto over = firstWith(first, "save:RaceCount=9");
  ASSERT_TRUE(over) << "the run never ended";
  prepareLastLoanRace();
  const std::size_t escape = *over + 70;
  const auto trace = playScript("20 click startButton\n" + std::to_string(escape) + " key Escape down\n" +
                                    std::to_string(escape + 1) + " key Escape up\n",
                                static_cast<int>(escape) + 30);
  EXPECT_TRUE(hasEvent(trace[escape], "sound:gotItTutorialSound"));
  EXPECT_TRUE(firstWith(trace, "scene:Cars", escape));
}

}  // namespace
}  // namespace brak::test
