// The whole game, headless: the trace names every clip started after the field that holds it,
// and the saved mute setting is written once, on the first launch only.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

std::vector<std::string> soundEvents(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.rfind("sound:", 0) == 0) out.push_back(e);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(SoundTrace, ALevelRunTracesItsMusicEngineAndButtonClips) {
  ScratchDir dir;
  {
    std::ofstream in(dir / "input.txt");
    in << "30 click startButton\n200 click pauseButton\n260 click Resume\n";
  }
  const GameRun r =
      runGame(dir, {"--headless", "--save", ":memory:", "--seed", "3", "--scene", "City", "--frames", "400",
                    "--input", dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto sounds = soundEvents(traceEvents(readTrace(dir / "trace.jsonl")));
  EXPECT_TRUE(has(sounds, "sound:levelSounds"));     // level music at scene creation
  EXPECT_TRUE(has(sounds, "sound:carEngineClips"));  // the engine at the start tap
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sound:pauseTapSound"), 2);  // pause and resume
}

TEST(SoundTrace, MuteIsWrittenOnTheFirstLaunchOnly) {
  ScratchDir dir;
  const std::string save = dir / "save.db";
  for (int launch = 0; launch < 2; ++launch) {
    const std::string trace = dir / ("trace" + std::to_string(launch) + ".jsonl");
    const GameRun r = runGame(dir, {"--headless", "--save", save, "--frames", "5", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto events = traceEvents(readTrace(trace));
    EXPECT_EQ(has(events, "save:Mute=0"), launch == 0) << "launch " << launch;
  }
}

}  // namespace
}  // namespace brak::test
