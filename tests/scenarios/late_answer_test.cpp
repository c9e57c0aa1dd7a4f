// Answers that come after the scene that asked for them is gone, on the real game: a rewarded
// video asked for on the finish panel and watched to its end behind a restart. The answer reaches
// the bridge, which outlives the scene, after the level was loaded again; it must reward no scene
// that is gone (under the sanitizer build that call would be a use after free) and the game goes
// on to a clean stop.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game_process.h"

namespace brak::test {
namespace {

// The index of the first frame at or after `from` whose events hold `event`, or -1.
int frameWith(const std::vector<nlohmann::json>& frames, const std::string& event, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(from); i < frames.size(); ++i)
    for (const auto& e : frames[i]["events"])
      if (e.get<std::string>() == event) return static_cast<int>(i);
  return -1;
}

TEST(LateAnswer, AVideoWatchedBehindARestartRewardsNoSceneThatIsGone) {
  ScratchDir dir;
  {
    std::ofstream in(dir / "input.txt");
    // The stand-in's bonus screen keeps the keys and the pointer from the level under it, so the
    // restart is pressed by name, as a layer whose video plays outside the game's window leaves
    // the finish panel within reach.
    in << "60 click startButton\n850 click adsButton\n900 click RestartLevel\n";
  }
  const GameRun r = runGame(dir, {"--headless", "--scene", "City", "--save", ":memory:", "--input",
                                  dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
  const auto frames = readTrace(dir / "trace.jsonl");
  ASSERT_EQ(frames.size(), 3600u) << "the game runs to its last frame";

  // The run ends on an obstacle, the video is asked for, the level restarts, and the answer
  // comes only once the level was loaded again.
  const int asked = frameWith(frames, R"(native>{"cmd":"6"})");
  ASSERT_EQ(asked, 850);
  const int reloaded = frameWith(frames, "scene:City", asked);
  ASSERT_GT(reloaded, asked) << "the restart button restarted the level";
  const int answered = frameWith(frames, R"(native<{"cmd":"8","flag":"1"})", asked);
  ASSERT_GT(answered, reloaded) << "the answer came after the scene that asked was replaced";

  // Nothing of the reward is paid: not by the run that is gone, not into the new one.
  EXPECT_EQ(frameWith(frames, "log:Video completed - Offer a reward to the player"), -1);
  for (std::size_t i = static_cast<std::size_t>(asked); i < frames.size(); ++i)
    for (const auto& e : frames[i]["events"]) {
      const std::string event = e.get<std::string>();
      EXPECT_NE(event.rfind("save:Coins=", 0), 0u) << "frame " << i << ": " << event;
      EXPECT_NE(event.rfind("save:AdsShownCount=", 0), 0u) << "frame " << i << ": " << event;
    }
  EXPECT_EQ(frames.back()["scene"], "City");
  EXPECT_EQ(frames.back()["run"]["coins"], 0);
  EXPECT_NE(r.out.find(R"("scene":"City")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("coins":0})"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace brak::test
