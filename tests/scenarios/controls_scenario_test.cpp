// Key bindings and gamepads on the real game: a key bound on the controls screen is stored and
// steers in the next launch, a key that another action holds is refused, and a gamepad's d-pad,
// shoulder buttons and stick steer the car exactly as a finger on the steering button does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/desktop/sqlite_store.h"
#include "core/keys.h"
#include "game_process.h"
#include "platform/clock.h"

namespace brak::test {
namespace {

class ControlsScenario : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::vector<nlohmann::json> run(const std::string& scene, const std::string& script, int frames) {
    return runScript(dir, script,
                     {"--save", dir / "save.db", "--seed", "3", "--scene", scene, "--frames",
                      std::to_string(frames)})
        .frames;
  }
  static bool has(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
  }
};

TEST_F(ControlsScenario, ABoundKeyIsStoredAndAKeyHeldByAnotherActionIsRefused) {
  const auto events = traceEvents(run("Controls",
                                      "5 click BindSteerLeft\n8 keyboard J down\n9 keyboard J up\n"
                                      "12 click BindSteerRight\n15 keyboard J down\n16 keyboard J up\n"
                                      "18 keyboard Space down\n19 keyboard Space up\n"
                                      "20 key Escape down\n21 key Escape up\n"
                                      "25 click BindAutopilot\n28 keyboard F5 down\n29 keyboard F5 up\n",
                                      40));
  EXPECT_TRUE(has(events, "save:Key Steer Left=J"));
  EXPECT_TRUE(has(events, "save:Key Autopilot=F5"));
  for (const auto& e : events) EXPECT_EQ(e.rfind("save:Key Steer Right", 0), std::string::npos) << e;
  EXPECT_FALSE(has(events, "scene:Settings")) << "the Escape that gave up the wait stays on the screen";

  // The reset brings the defaults back and leaves no binding in the save.
  const auto reset = traceEvents(run("Controls", "5 click ResetToDefaults\n", 10));
  EXPECT_TRUE(has(reset, "delete:Key Steer Left"));
  EXPECT_TRUE(has(reset, "delete:Key Autopilot"));
}

TEST_F(ControlsScenario, ReboundKeysAndGamepadsSteerAsTheSteeringButtonDoesAfterARestart) {
  struct Case {
    const char* what;
    bool rebind;        // J bound to steer left on the controls screen, in the launch before
    const char* steer;  // the run's steering, frames 60 to 90
    bool steers;        // whether the car turns left as the touch does
  };
  const Case cases[] = {
      {"none", false, "", false},
      {"touch", false, "60 down LeftButton\n90 up LeftButton\n", true},
      {"the default key", false, "60 keyboard A down\n90 keyboard A up\n", true},
      {"the rebound key", true, "60 keyboard J down\n90 keyboard J up\n", true},
      {"the old key after rebinding", true, "60 keyboard A down\n90 keyboard A up\n", false},
      {"the arrow after rebinding", true, "60 keyboard Left down\n90 keyboard Left up\n", true},
      {"the d-pad", false, "60 pad DpadLeft down\n90 pad DpadLeft up\n", true},
      {"the shoulder button", false, "60 pad LeftShoulder down\n90 pad LeftShoulder up\n", true},
      {"the stick", false, "60 stick -0.8\n90 stick 0\n", true},
  };
  double still = 0, turned = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "save.db");
    // Every run starts from a save that one visit to the controls screen left.
    run("Controls", c.rebind ? "5 click BindSteerLeft\n8 keyboard J down\n9 keyboard J up\n" : "", 12);
    const auto frames = run("City", std::string("30 click startButton\n") + c.steer, 100);
    ASSERT_EQ(frames.size(), 100u);
    ASSERT_TRUE(frames[99]["run"]["started"].get<bool>());
    const double x = frames[99]["car"]["x"].get<double>();
    if (std::string(c.what) == "none") still = x;
    if (std::string(c.what) == "touch") {
      turned = x;
      EXPECT_GT(turned, still + 0.01) << "holding the left button turns the car to the left (+x)";
    }
    EXPECT_EQ(x, c.steers ? turned : still);
  }
}

TEST_F(ControlsScenario, ASwapOfTheSteeringKeysMadeOnTheControlsScreenStandsOnTheNextStart) {
  // Steer left goes to J for a moment, so that steer right may take A, then steer left takes D.
  const auto swap = traceEvents(run("Controls",
                                    "5 click BindSteerLeft\n8 keyboard J down\n9 keyboard J up\n"
                                    "12 click BindSteerRight\n15 keyboard A down\n16 keyboard A up\n"
                                    "20 click BindSteerLeft\n23 keyboard D down\n24 keyboard D up\n",
                                    30));
  ASSERT_TRUE(has(swap, "save:Key Steer Left=D"));
  ASSERT_TRUE(has(swap, "save:Key Steer Right=A"));

  struct Case {
    const char* what;
    const char* steer;  // frames 60 to 90 of the run
    const char* like;   // the touch it steers as
  };
  const Case cases[] = {
      {"D", "60 keyboard D down\n90 keyboard D up\n", "60 down LeftButton\n90 up LeftButton\n"},
      {"A", "60 keyboard A down\n90 keyboard A up\n", "60 down RightButton\n90 up RightButton\n"},
  };
  const auto still = run("City", "30 click startButton\n", 100);
  ASSERT_EQ(still.size(), 100u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto keyed = run("City", std::string("30 click startButton\n") + c.steer, 100);
    const auto touched = run("City", std::string("30 click startButton\n") + c.like, 100);
    ASSERT_EQ(keyed.size(), 100u);
    ASSERT_EQ(touched.size(), 100u);
    EXPECT_NE(touched[99]["car"]["x"].get<double>(), still[99]["car"]["x"].get<double>())
        << "the touch steers";
    EXPECT_EQ(keyed[99]["car"]["x"].get<double>(), touched[99]["car"]["x"].get<double>());
    for (const auto& e : traceEvents(keyed))
      EXPECT_EQ(e.rfind("log:KeyBindings:", 0), std::string::npos) << e;
  }
}

TEST_F(ControlsScenario, AGamepadsAStartsTheRunAndStartPausesIt) {
  const auto frames = run("City", "30 pad A down\n31 pad A up\n60 pad Start down\n61 pad Start up\n", 70);
  ASSERT_EQ(frames.size(), 70u);
  EXPECT_FALSE(frames[29]["run"]["started"].get<bool>());
  EXPECT_TRUE(frames[30]["run"]["started"].get<bool>());
  EXPECT_FALSE(frames[59]["run"]["paused"].get<bool>());
  EXPECT_TRUE(frames[69]["run"]["paused"].get<bool>());
}

// Stormcrow steers by the "Horizontal" axis: a finger or the mouse on a steering half moves that
// axis as the steering key does, frame for frame, and holding both at once is the key alone.
TEST_F(ControlsScenario, TheSteeringHalvesSteerACarThatSteersByKeysAsItsKeysDo) {
  constexpr int kStormcrow = 21;
  const auto formula1 = [&](const std::string& steer) {
    std::filesystem::remove(dir / "save.db");
    {
      ManualClock clock{kUnixEpochTicks};
      SqliteStore::open(dir / "save.db", clock)->setInt(keys::kCurrentCar, kStormcrow);
    }
    const auto frames = run("Formula1", "30 click startButton\n" + steer, 130);
    std::vector<double> xs;
    for (const auto& f : frames)
      if (f.contains("car")) xs.push_back(f["car"]["x"].get<double>());
    EXPECT_GT(xs.size(), 120u);  // every frame of the level
    return xs;
  };
  const auto still = formula1("");
  const auto keyLeft = formula1("60 key A down\n90 key A up\n");
  const auto keyRight = formula1("60 key D down\n90 key D up\n");
  ASSERT_GT(still.size(), 120u);
  ASSERT_EQ(keyLeft.size(), still.size());
  ASSERT_EQ(keyRight.size(), still.size());
  EXPECT_GT(keyLeft.back(), still.back() + 0.5) << "the key turns the car to the left (+x)";
  EXPECT_LT(keyRight.back(), still.back() - 0.5);

  struct Case {
    const char* what;
    const char* steer;
    const std::vector<double>& like;
  };
  const Case cases[] = {
      {"the left half", "60 down LeftButton\n90 up LeftButton\n", keyLeft},
      {"the right half", "60 down RightButton\n90 up RightButton\n", keyRight},
      {"the key and the half together", "60 key A down\n60 down LeftButton\n90 key A up\n90 up LeftButton\n",
       keyLeft},
      {"the keyboard's A, which holds the half too", "60 keyboard A down\n90 keyboard A up\n", keyLeft},
      {"a half pressed and let go in the same frames as the other key",
       "60 key D down\n60 down LeftButton\n90 up LeftButton\n90 key D up\n", still},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto xs = formula1(c.steer);
    ASSERT_EQ(xs.size(), c.like.size());
    for (std::size_t i = 0; i < xs.size(); ++i) ASSERT_EQ(xs[i], c.like[i]) << "frame " << i;
  }
}

}  // namespace
}  // namespace brak::test
