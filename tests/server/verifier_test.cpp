// The verifier's two ways to a verdict: a child that reads the game data itself, and the worker's
// way, children forked from the data prepared once. Runs recorded by the game binary; each is
// verified cold once and warm twice through one verifier, in turn with the other runs, and the
// three verdicts must agree to the letter (a refusal's reason gives the played-back score, end
// frame and digest).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "backends/desktop/replay_file.h"
#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"
#include "server/recorded_runs.h"
#include "server/sandbox.h"

namespace brak::test {
namespace {

TEST(ServerVerifier, ForkedFromPreparedDataItGivesTheVerdictsOfAColdChild) {
  const ScratchDir dir;
  const std::string steered =
      recordRun(dir, "steered", "30 click startButton\n100 down LeftButton\n130 up LeftButton\n");
  const std::string plain = recordRun(dir, "plain", "30 click startButton\n");
  const std::string learner = recordRun(dir, "learner", "30 click startButton\n", {}, true);
  const ReplayRead read = parseReplay(steered);
  ASSERT_TRUE(read) << read.error;
  const ReplayRead plainRead = parseReplay(plain);
  ASSERT_TRUE(plainRead) << plainRead.error;
  const std::string score = std::to_string(read.replay.score);
  const std::string end = std::to_string(read.replay.endFrame);

  struct Row {
    const char* what;
    std::string replay;
    std::int64_t score, endFrame;  // the claim
    const char* reason;            // empty: verified with the claimed score
  };
  const Row rows[] = {
      {"a steered run", steered, read.replay.score, static_cast<std::int64_t>(read.replay.endFrame), ""},
      {"inputs moved after recording", replaced(steered, "\"f\":", "\"f\":1"), read.replay.score,
       static_cast<std::int64_t>(read.replay.endFrame), "played back it scores"},
      {"a plain run", plain, plainRead.replay.score, static_cast<std::int64_t>(plainRead.replay.endFrame),
       ""},
      {"a score raised after recording",
       replaced(steered, "{\"end\":" + end + ",\"score\":" + score,
                "{\"end\":" + end + ",\"score\":" + std::to_string(read.replay.score + 50)),
       read.replay.score + 50, static_cast<std::int64_t>(read.replay.endFrame), "played back it scores"},
      {"a learner run", learner, parseReplay(learner).replay.score,
       static_cast<std::int64_t>(parseReplay(learner).replay.endFrame), "SlowGameSpeed"},
      {"a malformed replay", replaced(steered, "\"inputs\":[", "\"inputs\":{"), read.replay.score,
       static_cast<std::int64_t>(read.replay.endFrame), "malformed"},
  };

  const server::Verifier verifier(BRAKKALOR_DATA);
  ASSERT_EQ(verifier.error(), "");
  for (const Row& r : rows) {
    const server::Claim claim{"City", r.score, r.endFrame, r.replay};
    const server::Verdict cold = server::verifyInSandbox(claim, BRAKKALOR_DATA, {});
    if (*r.reason == '\0') {
      EXPECT_TRUE(cold.verified) << r.what << ": " << cold.reason;
      EXPECT_EQ(cold.score, r.score) << r.what;
    } else {
      EXPECT_FALSE(cold.verified) << r.what;
      EXPECT_NE(cold.reason.find(r.reason), std::string::npos) << r.what << ": " << cold.reason;
    }
    for (int time = 1; time <= 2; ++time) {
      const server::Verdict warm = verifier.verify(claim, {});
      EXPECT_EQ(warm.verified, cold.verified) << r.what << ", warm " << time << ": " << warm.reason;
      EXPECT_EQ(warm.score, cold.score) << r.what << ", warm " << time;
      EXPECT_EQ(warm.reason, cold.reason) << r.what << ", warm " << time;
      EXPECT_EQ(warm.isolation, cold.isolation) << r.what << ", warm " << time;
    }
  }
}

// Prepared from a folder without the game data, the verifier says why, and its children read the
// folder themselves and refuse each run as a cold child does.
TEST(ServerVerifier, BrokenDataIsReadByEachChildAndRefusedAsAColdChildRefusesIt) {
  const ScratchDir dir;
  const std::string steered = recordRun(dir, "steered", "30 click startButton\n");
  const ReplayRead read = parseReplay(steered);
  ASSERT_TRUE(read) << read.error;
  const std::string empty = dir / "no-data";
  std::filesystem::create_directories(empty);
  const server::Verifier verifier(empty);
  EXPECT_NE(verifier.error(), "");
  const server::Claim claim{"City", read.replay.score, static_cast<std::int64_t>(read.replay.endFrame),
                            steered};
  const server::Verdict cold = server::verifyInSandbox(claim, empty, {});
  const server::Verdict warm = verifier.verify(claim, {});
  EXPECT_FALSE(cold.verified);
  EXPECT_NE(cold.reason.find("the game refused the replay"), std::string::npos) << cold.reason;
  EXPECT_EQ(warm.verified, cold.verified);
  EXPECT_EQ(warm.reason, cold.reason);
}

}  // namespace
}  // namespace brak::test
