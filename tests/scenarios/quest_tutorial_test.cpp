// The real game on a prepared save: the car's quest in the trace, counted by a watched video and
// paid from the finish panel; and the autopilot reading and confirming a new player's tutorial.
#include <gtest/gtest.h>

#include <string>

#include "game_process.h"
#include "prepared_save.h"

namespace brak::test {
namespace {

class QuestScenario : public PreparedSaveTest {
 protected:
  std::vector<nlohmann::json> run(const std::string& script, int frames,
                                  std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--save",  save(), "--seed",   "5",
                                     "--scene", "City", "--frames", std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    return runScript(dir, script, args).frames;
  }
};

TEST_F(QuestScenario, AWatchedVideoMeetsTheQuestAndTheFinishPanelPaysIt) {
  firstLaunch();
  edit([](Store& s) {
    s.setInt("GameStartedFirstTime", 0);  // past the tutorials
    s.setInt("Car0Has Quest", 1);
    s.setInt("Current Quest", 2);  // "WatchOneAd": one video, 40 coins
    s.setInt("Car0Set Quest", 2);
    s.setInt("Car0QuestWatchOneAdCurrent", 0);
  });
  // The shield button counts as a watched video; then the car drives straight into an obstacle.
  std::string script = "10 click shield4AdButton\n20 click startButton\n";
  for (int f = 600; f < 3000; f += 30) script += std::to_string(f) + " click completeQuestRewardButton\n";
  const auto trace = run(script, 3000);
  ASSERT_GT(trace.size(), 20u);
  const auto& first = trace.at(5).at("run").at("quest");
  ASSERT_TRUE(first.is_object()) << first.dump();
  EXPECT_EQ(first.at("type"), "Ads");
  EXPECT_EQ(first.at("duration"), "Sum");
  EXPECT_EQ(first.at("target"), 1);
  EXPECT_EQ(trace.at(15).at("run").at("quest").at("progress"), 1);
  const auto events = traceEvents(trace);
  auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  const auto counted = at("save:Car0QuestWatchOneAdCurrent=1");
  const auto collected = at("save:Car0Has Quest=0");
  const auto beaten = at("save:Quest BeatenWatchOneAd=1");
  ASSERT_LT(collected, static_cast<long>(events.size())) << "the reward was never collected";
  EXPECT_LT(counted, collected);
  EXPECT_LT(collected, beaten);
  // The crash saved the run's coins; the reward comes on top of them.
  int before = -1;
  for (long i = 0; i < collected; ++i)
    if (events[static_cast<std::size_t>(i)].rfind("save:Coins=", 0) == 0)
      before = std::stoi(events[static_cast<std::size_t>(i)].substr(11));
  ASSERT_GE(before, 0);
  const auto paid = at("save:Coins=" + std::to_string(before + 40));
  EXPECT_LT(beaten, paid);
  EXPECT_LT(paid, static_cast<long>(events.size()));
  EXPECT_TRUE(trace.back().at("run").at("quest").is_null());
  edit([before](Store& s) {
    EXPECT_EQ(s.getInt("Coins"), before + 40);
    EXPECT_EQ(s.getInt("Car0Has Quest"), 0);
    EXPECT_EQ(s.getInt("Quest BeatenWatchOneAd"), 1);
  });
}

TEST_F(QuestScenario, TheAutopilotReadsANewPlayersTutorialThenConfirmsIt) {
  firstLaunch();
  const auto trace = run("", 400, {"--autopilot"});
  const auto events = traceEvents(trace);
  int shownAt = -1, startedAt = -1;
  for (const auto& line : trace) {
    const int f = line.at("frame");
    for (const auto& e : line.at("events"))
      if (e == "save:ShownFirstTutorial=1" && shownAt < 0) shownAt = f;
    if (startedAt < 0 && line.contains("run") && line.at("run").at("started") == true) startedAt = f;
  }
  ASSERT_GE(shownAt, 0) << "no tutorial on a new player's first run";
  ASSERT_GE(startedAt, 0) << "the autopilot stalled at the tutorial";
  // About a second and a half of reading at 60 frames a second.
  EXPECT_GE(startedAt - shownAt, 88);
  EXPECT_LE(startedAt - shownAt, 95);
  EXPECT_GT(trace.back().at("road").at("z").get<double>(), 50);
}

}  // namespace
}  // namespace brak::test
