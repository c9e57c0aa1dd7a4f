// The "Accessibility" screen on the real game: its way in from the settings and back, each
// switch stored in the save and read back after a restart, and a run at the learner's pace,
// which runs slower and keeps its score from the best score and the leaderboard, and the steering
// assist, which straightens the car after a tap and keeps its run from the records the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_process.h"
#include "prepared_save.h"

namespace brak::test {
namespace {

bool accessEventSeen(const std::vector<std::string>& events, const std::string& e) {
  return std::find(events.begin(), events.end(), e) != events.end();
}

// A scripted City run that crashes well within its frames.
constexpr const char* kCrashingRun = "30 click startButton\n";

class AccessibilityScenario : public PreparedSaveTest {
 protected:
  std::vector<nlohmann::json> run(const std::string& scene, const std::string& script, int frames) {
    return runScript(dir, script,
                     {"--save", save(), "--seed", "4", "--scene", scene, "--frames", std::to_string(frames)})
        .frames;
  }
};

TEST_F(AccessibilityScenario, TheButtonsAndTheBackKeyLeadWhereTheySay) {
  struct Case {
    const char* scene;
    const char* script;
    const char* lands;
  };
  for (const Case& c : {Case{"Settings", "5 click Accessibility\n", "scene:Accessibility"},
                        Case{"Accessibility", "5 click BackToMenu\n", "scene:Settings"},
                        Case{"Accessibility", "5 key Escape down\n6 key Escape up\n", "scene:Settings"}}) {
    SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
    EXPECT_TRUE(accessEventSeen(traceEvents(run(c.scene, c.script, 30)), c.lands));
  }
}

TEST_F(AccessibilityScenario, EachSwitchIsStoredAndReadBackAfterARestart) {
  firstLaunch();
  const char* const switches[] = {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed",
                                  "SteeringAssist"};
  std::string script;
  int frame = 5;
  for (const char* s : switches) {
    script += std::to_string(frame) + " click " + s + "\n";
    frame += 10;  // larger text builds the screen again: the next click waits for it
  }
  // Off until turned on: each click turns one on.
  auto events = traceEvents(run("Accessibility", script, frame + 5));
  for (const char* s : switches) EXPECT_TRUE(accessEventSeen(events, std::string("save:") + s + "=1")) << s;
  for (const char* s : switches) EXPECT_EQ(readInt(s), 1) << s;
  // A new launch reads them: the same clicks now turn each one off.
  events = traceEvents(run("Accessibility", script, frame + 5));
  for (const char* s : switches) EXPECT_TRUE(accessEventSeen(events, std::string("save:") + s + "=0")) << s;
  for (const char* s : switches) EXPECT_EQ(readInt(s), 0) << s;
}

TEST_F(AccessibilityScenario, EveryOptionStoredOffGivesTheTraceOfASaveWithoutThem) {
  std::vector<std::string> traces;
  for (bool stored : {false, true}) {
    firstLaunch();
    edit([&](Store& s) {
      s.setInt("ShownFirstTutorial", 1);
      if (stored)
        for (const char* k :
             {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed", "SteeringAssist"})
          s.setInt(k, 0);
    });
    run("City", kCrashingRun, 1500);
    std::ifstream in(dir / "trace.jsonl");
    traces.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(save());
  }
  ASSERT_GT(traces[0].size(), 10000u);
  EXPECT_TRUE(traces[0] == traces[1]);
}

TEST_F(AccessibilityScenario, ALearnersRunIsSlowerAndKeepsNoRecord) {
  struct Case {
    int slow;
    double step;  // scaled seconds per frame of 1/60 s in the level
    bool record;  // whether the score reaches the best score and the leaderboard
  };
  for (const Case c : {Case{0, 1.0 / 60, true}, Case{1, 0.75 / 60, false}}) {
    SCOPED_TRACE(c.slow);
    firstLaunch();
    edit([&](Store& s) {
      s.setInt("SlowGameSpeed", c.slow);
      // The run starts at the tap and no tutorial stops it on the way.
      for (const char* shown : {"ShownFirstTutorial", "Shown360Tutorial", "ShownWallTapTutorial"})
        s.setInt(shown, 1);
    });
    const auto frames = run("City", kCrashingRun, 3000);
    const auto events = traceEvents(frames);
    ASSERT_GT(frames.size(), 100u);
    const double step = frames[100].at("time").get<double>() - frames[99].at("time").get<double>();
    EXPECT_NEAR(step, c.step, 1e-5);
    EXPECT_EQ(accessEventSeen(events, "log:Slow game speed: x0.75"), c.slow == 1);
    // The run ended on the finish panel either way.
    EXPECT_TRUE(accessEventSeen(events, "log:游戏结束==============================="));
    const int score = frames.back().at("run").at("score").get<int>();
    ASSERT_GT(score, 0);
    EXPECT_EQ(accessEventSeen(events, "save:Best ScoreCity=" + std::to_string(score)), c.record);
    EXPECT_EQ(accessEventSeen(events, "log:Reported score to leaderboard True"), c.record);
    EXPECT_EQ(readInt("Best ScoreCity"), c.record ? score : 0);
    std::filesystem::remove(save());
  }
}

// A tap of a tenth of a second turns the car about 9.5 degrees. Without the assist the car holds
// that heading (and drifts on into a wall); with it the heading is back at 0 within half a second
// (45 degrees a second), and the run, marked at its start, reaches neither the best score nor the
// leaderboard.
TEST_F(AccessibilityScenario, TheSteeringAssistStraightensTheCarAfterATapAndKeepsNoRecord) {
  constexpr int kReleased = 126;  // the frame the tap ends on
  constexpr int kHalfSecondLater = kReleased + 30;
  for (const int assist : {0, 1}) {
    SCOPED_TRACE(assist);
    firstLaunch();
    edit([&](Store& s) {
      s.setInt("SteeringAssist", assist);
      for (const char* shown : {"ShownFirstTutorial", "Shown360Tutorial", "ShownWallTapTutorial"})
        s.setInt(shown, 1);
    });
    const auto frames = run(
        "City",
        "30 click startButton\n120 down LeftButton\n" + std::to_string(kReleased) + " up LeftButton\n", 3000);
    ASSERT_GT(frames.size(), static_cast<std::size_t>(kHalfSecondLater + 60));
    const auto yaw = [&](int f) {
      return frames[static_cast<std::size_t>(f)].at("car").at("yaw").get<double>();
    };
    const double turned = yaw(kReleased);
    ASSERT_GT(turned, 5) << "the tap turned the car";
    for (int f = kHalfSecondLater; f < kHalfSecondLater + 60; ++f) {
      if (assist == 1) {
        EXPECT_NEAR(yaw(f), 0, 1e-3) << f;
      } else {
        EXPECT_DOUBLE_EQ(yaw(f), turned) << f;
      }
    }
    // The way back is a steady turn: a tenth of a second after the release, 4.5 degrees less.
    if (assist == 1) {
      EXPECT_NEAR(yaw(kReleased + 6), turned - 45.0 * 6 / 60, 1.0);
    }
    const auto events = traceEvents(frames);
    EXPECT_EQ(accessEventSeen(events, "log:Steering assist: on"), assist == 1);
    EXPECT_TRUE(accessEventSeen(events, "log:游戏结束==============================="));
    const int score = frames.back().at("run").at("score").get<int>();
    ASSERT_GT(score, 0);
    EXPECT_EQ(accessEventSeen(events, "save:Best ScoreCity=" + std::to_string(score)), assist == 0);
    EXPECT_EQ(accessEventSeen(events, "log:Reported score to leaderboard True"), assist == 0);
    EXPECT_EQ(readInt("Best ScoreCity"), assist == 0 ? score : 0);
    std::filesystem::remove(save());
  }
}

}  // namespace
}  // namespace brak::test
