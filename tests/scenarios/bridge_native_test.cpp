// The publisher bridge in the whole game, run headless as a child process: the init message in
// the trace with the stand-in, an external native layer named on the command line, a layer that
// cannot start, and a broken settings file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenarios/game_process.h"

namespace brak {
namespace {

namespace fs = std::filesystem;

bool has(const std::vector<std::string>& events, const std::string& e) {
  return std::find(events.begin(), events.end(), e) != events.end();
}

TEST(BridgeScenario, TheStandinReceivesTheInitMessageAtBoot) {
  test::ScratchDir dir;
  const auto run =
      test::runGame(dir, {"--headless", "--save", ":memory:", "--frames", "3", "--trace", dir / "t.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto frames = test::readTrace(dir / "t.jsonl");
  ASSERT_FALSE(frames.empty());
  // Only the first frame's events are kept, so an init message sent later would fail the test.
  const auto first = test::traceEvents({frames[0]});
  EXPECT_TRUE(has(first, R"(native>{"cmd":"2","exit":"0"})"));
  EXPECT_TRUE(has(first, "log:==================================checkInit false"));
}

TEST(BridgeScenario, AnExternalLayerAnswersThroughItsStandardOutput) {
  test::ScratchDir dir;
  // The script first prints a line that is not JSON, then appends each line it receives to the
  // file given as its argument and answers with one fixed message.
  std::ofstream(dir / "layer.sh") << "echo 'layer up'\n"
                                     "while IFS= read -r line; do\n"
                                     "  printf '%s\\n' \"$line\" >> \"$1\"\n"
                                     "  printf '%s\\n' '{\"cmd\":\"9\",\"flag\":\"1\"}'\n"
                                     "done\n";
  // Enough frames for the child's answer to come back while the game still runs.
  const auto run =
      test::runGame(dir, {"--headless", "--save", ":memory:", "--frames", "100000", "--native-layer",
                          "sh '" + (dir / "layer.sh") + "' '" + (dir / "got.txt") + "'"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Comparing the whole file proves that the init message was the only one sent, and that the
  // layer's reply set off no further message.
  EXPECT_EQ(test::readText(dir / "got.txt"), "{\"cmd\":\"2\",\"exit\":\"0\"}\n");
  EXPECT_NE(run.err.find("native layer: not a JSON line, ignored: layer up"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("=============={\"cmd\":\"9\",\"flag\":\"1\"}"), std::string::npos) << run.err;
}

TEST(BridgeScenario, ALayerThatCannotStartLeavesTheGameRunning) {
  test::ScratchDir dir;
  const auto run = test::runGame(dir, {"--headless", "--save", ":memory:", "--frames", "10", "--native-layer",
                                       "/nonexistent/native-layer"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native layer: cannot start"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\"frames\":10"), std::string::npos) << run.out;
}

TEST(BridgeScenario, ABrokenSettingsFileIsNamedOnceAndTheGameRuns) {
  test::ScratchDir dir;
  const fs::path data = dir.path() / "data";
  fs::copy(BRAKKALOR_DATA, data, fs::copy_options::recursive);
  // The folder is copied whole because --data replaces all of it; only this file is then cut off
  // after the colon, which leaves it unparsable.
  std::ofstream(data / "settings.json", std::ios::trunc) << "{ \"GAME_ID\": ";
  const auto run = test::runGame(dir, {"--headless", "--save", ":memory:", "--frames", "5", "--data",
                                       data.string(), "--trace", dir / "t.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t lines = 0;
  // Counts each occurrence of the prefix by resuming one character past the last match, so a
  // repeated warning gives 2 and fails.
  for (std::size_t at = run.err.find("settings: "); at != std::string::npos;
       at = run.err.find("settings: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << run.err;
  EXPECT_NE(run.err.find("settings.json is not a JSON object; using the default settings"),
            std::string::npos);
  // The default settings still lead to the same init message.
  EXPECT_TRUE(has(test::traceEvents(test::readTrace(dir / "t.jsonl")), R"(native>{"cmd":"2","exit":"0"})"));
}

}  // namespace
}  // namespace brak
