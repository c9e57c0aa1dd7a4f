// Whole-game headless runs of one level: waiting for the start tap, the run, the crash with the
// saved state and bridge messages it leaves, pausing (by the button, by Escape, by the window's
// focus going and by the gamepad in use being unplugged), leaving through the pause panel and the
// finish panel, and the restart through the car's fade panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

bool hasEventStarting(const nlohmann::json& frame, const std::string& prefix) {
  for (const auto& e : frame.at("events"))
    if (e.get<std::string>().rfind(prefix, 0) == 0) return true;
  return false;
}

class RunScenario : public ::testing::Test {
 protected:
  // Runs the City level from a fresh save with `script` as the input.
  std::vector<nlohmann::json> play(const std::string& script, int frames) {
    ScriptedRun r = runScript(
        dir, script,
        {"--save", dir / "save.db", "--seed", "3", "--scene", "City", "--frames", std::to_string(frames)});
    last = std::move(r.game);
    return std::move(r.frames);
  }

  ScratchDir dir;
  GameRun last;
};

const char* kCrashSound = "sound:crashClip";
const char* kGameOverLog = "log:游戏结束===============================";

TEST_F(RunScenario, LevelWaitsForTheStartTapAndACrashEndsTheRunThreeSecondsLater) {
  const auto frames = play("30 click startButton\n", 1500);
  ASSERT_GT(frames.size(), 31u);
  for (std::size_t f = 1; f < 30; ++f) {
    ASSERT_TRUE(frames[f].contains("run")) << f;
    EXPECT_FALSE(frames[f]["run"]["started"].get<bool>()) << f;
  }
  EXPECT_TRUE(frames[30]["run"]["started"].get<bool>());

  const auto crash = firstWith(frames, kCrashSound);
  ASSERT_TRUE(crash) << "the car never crashed";
  const auto over = firstWith(frames, kGameOverLog, *crash);
  ASSERT_TRUE(over) << "the crash sequence never ended";
  const double waited = frames[*over]["time"].get<double>() - frames[*crash]["time"].get<double>();
  EXPECT_GE(waited, 3.0 - 1e-6);
  EXPECT_LT(waited, 3.0 + 1.5 / 60);

  const auto& end = frames[*over];
  const int coins = end["run"]["coins"].get<int>();
  EXPECT_TRUE(hasEvent(end, "save:Coins=" + std::to_string(coins)));
  EXPECT_TRUE(hasEvent(end, R"(native>{"cmd":"7","name":"native"})"));
  EXPECT_TRUE(hasEvent(end, "save:RaceCount=1"));
  // A fresh save's best is 0: any point makes a new best, which leaves the time scale at 1.
  const int score = end["run"]["score"].get<int>();
  EXPECT_FLOAT_EQ(end["timeScale"].get<float>(), score > 0 ? 1 : 0);
  EXPECT_EQ(hasEvent(end, "save:Best ScoreCity=" + std::to_string(score)), score > 0);

  // Nothing moves the score after the end, and the summary reports it.
  const auto summary = nlohmann::json::parse(last.out.substr(last.out.rfind('{')));
  EXPECT_EQ(summary["score"].get<int>(), score);
  EXPECT_EQ(frames.back()["run"]["score"].get<int>(), score);
}

TEST_F(RunScenario, PauseFreezesTheRunAndAsksForAnInterstitial) {
  const auto frames = play("30 click startButton\n90 click pauseButton\n", 200);
  ASSERT_EQ(frames.size(), 200u);
  EXPECT_FALSE(frames[89]["run"]["paused"].get<bool>());
  const auto& paused = frames[90];
  EXPECT_TRUE(paused["run"]["paused"].get<bool>());
  EXPECT_TRUE(hasEvent(paused, "log:游戏暂停========================="));
  EXPECT_TRUE(hasEvent(paused, R"(native>{"cmd":"7","name":"1"})"));
  // With no publisher layer the interstitial shows nothing and is over at the next frame.
  EXPECT_EQ(firstWith(frames, R"(native<{"cmd":"9","flag":"1"})"), std::optional<std::size_t>(91));
  for (std::size_t f = 91; f < frames.size(); ++f) {
    EXPECT_FLOAT_EQ(frames[f]["timeScale"].get<float>(), 0) << f;
    EXPECT_DOUBLE_EQ(frames[f]["time"].get<double>(), frames[91]["time"].get<double>()) << f;
  }
}

TEST_F(RunScenario, EscapePausesTheRunAgainAsksAndLeavesWhenToldWithoutSavingTheRunsCoins) {
  const auto frames = play(
      "30 click startButton\n90 key Escape down\n91 key Escape up\n"
      "150 key Escape down\n151 key Escape up\n"
      "170 click LeaveRun\n",
      260);
  ASSERT_GT(frames.size(), 170u);
  EXPECT_FALSE(frames[89]["run"]["paused"].get<bool>());
  EXPECT_TRUE(frames[90]["run"]["paused"].get<bool>()) << "Escape in a running run pauses it";
  EXPECT_TRUE(hasEvent(frames[90], "log:游戏暂停========================="));
  const auto menu = firstWith(frames, "scene:MainMenu");
  ASSERT_TRUE(menu);
  EXPECT_GT(*menu, 170u);  // the second Escape, on the pause panel, asks; Leave goes back
  for (std::size_t f = 2; f < frames.size(); ++f)
    EXPECT_FALSE(hasEventStarting(frames[f], "save:Coins=")) << f;
}

// A run pauses when the window loses the focus and when the gamepad the player plays with is
// unplugged, and waits on the pause panel, the focus coming back or not.
TEST_F(RunScenario, AWindowLeftOrAnUnpluggedPadInUsePausesTheRunUntilThePlayerResumes) {
  struct Case {
    const char* what;
    const char* script;  // starts the run by frame 31 and does its part at frame 90
    bool pauses;
  };
  const Case cases[] = {
      {"focus lost", "30 click startButton\n90 focus lost\n120 focus gained\n", true},
      {"the pad in use unplugged",
       "30 pad A down\n31 pad A up\n60 pad DpadLeft down\n61 pad DpadLeft up\n"
       "90 pad unplug\n",
       true},
      {"a pad unplugged while the keyboard plays",
       "30 pad A down\n31 pad A up\n60 keyboard Left down\n"
       "61 keyboard Left up\n90 pad unplug\n",
       false},
      {"focus lost and back before the run", "10 focus lost\n20 focus gained\n30 click startButton\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frames = play(c.script, 200);
    ASSERT_EQ(frames.size(), 200u);
    ASSERT_TRUE(frames[31]["run"]["started"].get<bool>());
    EXPECT_FALSE(frames[89]["run"]["paused"].get<bool>());
    EXPECT_EQ(hasEvent(frames[90], "log:游戏暂停========================="), c.pauses);
    for (std::size_t f = 90; f < frames.size(); ++f) {
      ASSERT_EQ(frames[f]["run"]["paused"].get<bool>(), c.pauses) << f;
      ASSERT_FLOAT_EQ(frames[f]["timeScale"].get<float>(), c.pauses ? 0 : 1) << f;
    }
  }
}

TEST_F(RunScenario, RestartFadesThroughTheCarsPanelIntoALevelOfTheCar) {
  // The same seed and input replay the same run, so the first run tells when the finish panel
  // is up.
  const auto first = play("30 click startButton\n", 1500);
  const auto over = firstWith(first, kGameOverLog);
  ASSERT_TRUE(over) << "the car never crashed";
  const std::size_t restart = *over + 30;
  const auto frames = play("30 click startButton\n" + std::to_string(restart) + " click RestartLevel\n",
                           static_cast<int>(restart) + 200);
  ASSERT_TRUE(firstWith(frames, kGameOverLog));
  const auto fade = firstWith(frames, "anim:fade/Sparrow:FadeIn");  // car 0 of a fresh save
  ASSERT_TRUE(fade);
  EXPECT_EQ(*fade, restart);
  const auto again = firstWith(frames, "scene:City", restart);
  ASSERT_TRUE(again);
  EXPECT_GT(*again, restart);
  EXPECT_EQ(last.err.find("no shown widget"), std::string::npos) << last.err;
  // The new scene starts a fresh run that waits for its start tap.
  EXPECT_FALSE(frames.back()["run"]["started"].get<bool>());
  EXPECT_EQ(frames.back()["run"]["score"].get<int>(), 0);
}

TEST_F(RunScenario, EscapeOnTheFinishPanelGoesToTheMenuAsItsMenuButtonDoes) {
  const auto first = play("30 click startButton\n", 1500);
  const auto over = firstWith(first, kGameOverLog);
  ASSERT_TRUE(over) << "the car never crashed";
  const std::size_t at = *over + 30;
  ASSERT_FALSE(firstWith(first, "scene:MainMenu")) << "the finish panel stays until a button is pressed";
  auto leave = [&](const std::string& how) {
    // Each from the fresh save the first run started from.
    for (const char* f : {"save.db", "save.db-wal", "save.db-shm"}) std::filesystem::remove(dir / f);
    const auto frames = play("30 click startButton\n" + how, static_cast<int>(at) + 60);
    const auto menu = firstWith(frames, "scene:MainMenu", *over);
    EXPECT_TRUE(menu);
    return menu;
  };
  const auto byEscape =
      leave(std::to_string(at) + " key Escape down\n" + std::to_string(at + 1) + " key Escape up\n");
  const auto byButton = leave(std::to_string(at) + " click BackToMenu\n");
  EXPECT_EQ(byEscape, std::optional<std::size_t>(at));
  EXPECT_EQ(byEscape, byButton);
}

}  // namespace
}  // namespace brak::test
