// The pause panel of a City run, on the whole game: its ways out (Settings, Menu, Escape) ask
// before the run and its score are lost, Stay (or Escape) keeps the run paused as it was, Leave
// goes where the way went without the question, and Restart asks nothing; the keyboard focus
// goes into the question and back; and the panel's sound switch saves the mute setting.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

std::string keyAt(int frame, const char* key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key +
         " up\n";
}

class PausePanelScenario : public ::testing::Test {
 protected:
  // A City run from a fresh save in memory (so that no case sees what another saved), started at frame 30 and
  // paused at kPause (its score some points by then), then `script`.
  static constexpr int kPause = 300;
  std::vector<nlohmann::json> play(const std::string& script, int frames) {
    ScriptedRun r = runScript(
        dir, "30 click startButton\n" + std::to_string(kPause) + " click pauseButton\n" + script,
        {"--save", ":memory:", "--seed", "3", "--scene", "City", "--frames", std::to_string(frames)});
    last = std::move(r.game);
    return std::move(r.frames);
  }
  static bool anyEventStarting(const std::vector<nlohmann::json>& frames, std::size_t from, std::size_t to,
                               const std::string& prefix) {
    for (std::size_t f = from; f < to && f < frames.size(); ++f)
      for (const auto& e : frames[f]["events"])
        if (e.get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
  }

  ScratchDir dir;
  GameRun last;
};

TEST_F(PausePanelScenario, EachWayOutAsksStayKeepsThePausedRunAndLeaveGoesItsOldWay) {
  struct Case {
    const char* what;
    std::string script;     // after the pause
    const char* leavesFor;  // the scene Leave goes to; null: the run is kept and resumed at 400
  };
  const std::string stayThenResume = "360 click LeaveRun\n400 click Resume\n";  // Leave is gone by then
  const Case cases[] = {
      {"Settings, then Stay", "320 click SettingsLevel\n340 click StayInRun\n" + stayThenResume, nullptr},
      {"Settings, then Leave", "320 click SettingsLevel\n380 click LeaveRun\n", "Settings"},
      {"Menu, then Stay", "320 click BackToMenu\n340 click StayInRun\n" + stayThenResume, nullptr},
      {"Menu, then Leave", "320 click BackToMenu\n380 click LeaveRun\n", "MainMenu"},
      {"Escape, then Escape", keyAt(320, "Escape") + keyAt(340, "Escape") + stayThenResume, nullptr},
      {"Escape, then Leave", keyAt(320, "Escape") + "380 click LeaveRun\n", "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frames = play(c.script, 480);
    ASSERT_EQ(frames.size(), 480u) << last.err;
    const int score = frames[kPause]["run"]["score"].get<int>();
    ASSERT_GT(score, 0) << "the run has a score to lose";
    // Asked, the run waits on its pause panel: no scene loads before Leave.
    EXPECT_FALSE(anyEventStarting(frames, kPause, 380, "scene:"));
    for (std::size_t f = kPause; f < 380; ++f) {
      ASSERT_EQ(frames[f]["scene"], "City") << f;
      EXPECT_TRUE(frames[f]["run"]["paused"].get<bool>()) << f;
      EXPECT_EQ(frames[f]["run"]["score"].get<int>(), score) << f;
    }
    // A run left (or not yet finished) keeps none of its coins.
    EXPECT_FALSE(anyEventStarting(frames, 2, frames.size(), "save:Coins="));
    if (c.leavesFor) {
      const auto left = firstWith(frames, std::string("scene:") + c.leavesFor, 380);
      ASSERT_TRUE(left) << "Leave goes to " << c.leavesFor;
      EXPECT_EQ(frames.back()["scene"], c.leavesFor);
    } else {
      EXPECT_FALSE(anyEventStarting(frames, kPause, frames.size(), "scene:")) << "Stay keeps the run";
      EXPECT_TRUE(frames[399]["run"]["paused"].get<bool>());
      EXPECT_FALSE(frames[400]["run"]["paused"].get<bool>()) << "the run goes on from where it was";
      EXPECT_GE(frames.back()["run"]["score"].get<int>(), score);
    }
  }
}

TEST_F(PausePanelScenario, RestartAsksNothing) {
  const auto frames = play("320 click RestartLevel\n", 480);
  ASSERT_EQ(frames.size(), 480u) << last.err;
  const auto restarted = firstWith(frames, "scene:City", 320);
  ASSERT_TRUE(restarted) << last.err;
  EXPECT_FALSE(frames.back()["run"]["started"].get<bool>()) << "a new run waits for its start tap";
}

// The focus on the pause panel's Settings button: Enter asks, and the question takes the focus
// (Stay first, Leave to its left); Stay gives it back to Settings, and Leave goes to the page.
TEST_F(PausePanelScenario, TheQuestionTakesTheKeyboardFocusAndGivesItBack) {
  const int k = kPause + 20;
  const std::string script = keyAt(k, "Down") +                                 // shows the focus, on Resume
                             keyAt(k + 2, "Down") + keyAt(k + 4, "Down") +      // Restart, Settings
                             keyAt(k + 6, "Enter") +                            // asks
                             keyAt(k + 8, "Up") +                               // stays in the question
                             keyAt(k + 10, "Left") +                            // Leave
                             keyAt(k + 12, "Right") + keyAt(k + 14, "Enter") +  // Stay
                             keyAt(k + 20, "Enter") + keyAt(k + 22, "Left") + keyAt(k + 24, "Enter");
  const auto frames = play(script, k + 60);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(k + 60)) << last.err;
  auto focusAt = [&](int f) -> std::string {
    const auto& frame = frames[static_cast<std::size_t>(f)];
    return frame.contains("focus") ? frame["focus"]["button"].get<std::string>() : "";
  };
  EXPECT_EQ(focusAt(k + 5), "SettingsLevel");
  EXPECT_EQ(focusAt(k + 7), "StayInRun") << "the question takes the focus";
  EXPECT_EQ(focusAt(k + 9), "StayInRun") << "up leads nowhere out of it";
  EXPECT_EQ(focusAt(k + 11), "LeaveRun");
  EXPECT_EQ(focusAt(k + 13), "StayInRun");
  EXPECT_EQ(focusAt(k + 15), "SettingsLevel") << "Stay gives the focus back";
  EXPECT_FALSE(anyEventStarting(frames, kPause, k + 24, "scene:"));
  EXPECT_EQ(focusAt(k + 23), "LeaveRun");
  const auto settings = firstWith(frames, "scene:Settings", static_cast<std::size_t>(k + 24));
  EXPECT_TRUE(settings) << "Leave, by Enter, goes to the Settings page";
}

TEST_F(PausePanelScenario, TheSoundSwitchSavesMuteAndLeavesTheRunPaused) {
  const auto frames = play("320 click Mute\n340 click Mute\n", 360);
  ASSERT_EQ(frames.size(), 360u) << last.err;
  EXPECT_TRUE(hasEvent(frames[320], "save:Mute=1"));
  EXPECT_TRUE(hasEvent(frames[320], "sound:muteSound"));
  EXPECT_TRUE(hasEvent(frames[340], "save:Mute=0"));
  for (std::size_t f = kPause; f < frames.size(); ++f)
    EXPECT_TRUE(frames[f]["run"]["paused"].get<bool>()) << f;
}

}  // namespace
}  // namespace brak::test
