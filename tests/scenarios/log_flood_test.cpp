// A headless run that logs quickly: the log's flood limits count seconds of the game's own clock,
// so the trace is the same however fast the machine plays the frames, and two runs of the same
// seed and script are the same byte for byte. The game logs a line for each click on a widget
// that is not shown, which makes a script that logs as fast as it likes.
#include <fstream>
#include <string>
#include <vector>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

// A script that clicks `perFrame` different missing widgets on every one of `frames` frames.
std::string floodScript(int frames, int perFrame) {
  std::string s;
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < perFrame; ++i)
      s += std::to_string(f) + " click missing" + std::to_string(f) + "x" + std::to_string(i) + "\n";
  return s;
}

struct FloodCase {
  const char* name;
  int perFrame;          // missing widgets clicked per frame, at 60 frames a game second
  bool droppedExpected;  // more than 500 lines a game second
};

TEST(LogFlood, TheLimitsCountGameSecondsSoTheTraceRepeats) {
  constexpr int kFrames = 600;  // ten game seconds, played in a fraction of one real second
  const FloodCase cases[] = {
      // 480 lines a game second: under the limit, every one reaches the trace, however many pass
      // in a second of real time.
      {"under the limit", 8, false},
      // 1200 a game second: 500 pass in each, and each second's rest is counted.
      {"over the limit", 20, true},
  };
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::ofstream(dir / "flood.txt") << floodScript(kFrames, c.perFrame);
    std::string traces[2];
    for (int run = 0; run < 2; ++run) {
      const std::string trace = dir / ("trace" + std::to_string(run) + ".jsonl");
      const GameRun r = runGame(dir, {"--headless", "--save", ":memory:", "--frames", std::to_string(kFrames),
                                      "--input", dir / "flood.txt", "--trace", trace});
      ASSERT_EQ(r.status, 0) << r.err;
      traces[run] = readText(trace);
    }
    EXPECT_TRUE(traces[0] == traces[1]) << "two runs of the same script left different traces";
    int clicks = 0, dropNotes = 0;
    for (const std::string& e : traceEvents(readTrace(dir / "trace0.jsonl"))) {
      clicks += e.rfind("log:input: no shown widget named missing", 0) == 0;
      dropNotes += e.find("lines dropped in one second") != std::string::npos;
    }
    if (c.droppedExpected) {
      // One count for each game second but the last, whose rest no later line reports.
      EXPECT_GE(dropNotes, kFrames / 60 - 1);
      EXPECT_LE(clicks, 500 * (kFrames / 60 + 1));
      EXPECT_GE(clicks, 500 * (kFrames / 60 - 1));
    } else {
      EXPECT_EQ(dropNotes, 0);
      EXPECT_EQ(clicks, kFrames * c.perFrame);
    }
  }
}

}  // namespace
}  // namespace brak::test
