// The seams around a run's finish panel on the real game, in pictures and in the trace: the best
// score's confetti stays with the run that set it.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

const char* kRunOverLog = "log:游戏结束===============================";

// Pixels of a PNG whose colour lies within 24 (0-255, each channel) of one of the confetti's six
// paper colours; -1 when the picture cannot be read. A City start screen holds a few such pixels
// (the yellow kerbs, the shield button), the same in every run.
long confettiPixels(const std::string& path) {
  static constexpr std::array<unsigned, 6> kPaper = {0xe74c3c, 0xf1c40f, 0x2ecc71,
                                                     0x3498db, 0x9b59b6, 0xff66cc};
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!px) return -1;
  long count = 0;
  for (long i = 0; i < static_cast<long>(w) * h; ++i) {
    const unsigned char* p = px + i * 3;
    for (unsigned c : kPaper) {
      const int r = static_cast<int>(c >> 16 & 255u), g = static_cast<int>(c >> 8 & 255u),
                b = static_cast<int>(c & 255u);
      if (std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24) {
        ++count;
        break;
      }
    }
  }
  stbi_image_free(px);
  return count;
}

class FinishPanelScenario : public ::testing::Test {
 protected:
  // A City run from the save at `save` (a missing file is a fresh save) with `script` as input.
  std::vector<nlohmann::json> play(const std::string& save, const std::string& script, int frames,
                                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--save",  save,   "--seed",   "3",
                                  "--scene", "City", "--frames", std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    ScriptedRun r = runScript(dir, script, args);
    last = std::move(r.game);
    return std::move(r.frames);
  }

  ScratchDir dir;
  GameRun last;
};

TEST_F(FinishPanelScenario, TheConfettiOfABestScoreLeavesWithItsRun) {
  // The same seed and input replay the same run: the first one tells when it ends and its score.
  const auto first = play(dir / "probe.db", "30 click startButton\n", 1300);
  const auto over = firstWith(first, kRunOverLog);
  ASSERT_TRUE(over) << "the car never crashed";
  const int score = first[*over]["run"]["score"].get<int>();
  ASSERT_GT(score, 0) << "a run of no points sets no best score";

  // Run 1 with its finish panel pictured (a headless run draws only the frames it pictures; a
  // window draws them all), a restart, and run 2 pictured on its start screen: once from a fresh
  // save (run 1 sets the best score, and its confetti falls behind the finish panel), once from a
  // save that holds that score already (no best, no confetti).
  const std::size_t finishShot = *over + 20, restart = *over + 30, runTwoShot = restart + 150;
  const std::string script = "30 click startButton\n" + std::to_string(restart) + " click RestartLevel\n";
  {
    ManualClock clock(0);
    SqliteStore::open(dir / "known.db", clock)->setInt("Best ScoreCity", score);
  }
  struct Case {
    const char* save;
    bool best;
  };
  std::array<long, 2> runTwo{};
  const std::array<Case, 2> cases{{{"fresh.db", true}, {"known.db", false}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string tag = cases[i].save;
    const auto frames = play(dir / cases[i].save, script, static_cast<int>(runTwoShot) + 1,
                             {"--screenshot", dir / (tag + "-finish.png@" + std::to_string(finishShot)),
                              "--screenshot", dir / (tag + "-run2.png@" + std::to_string(runTwoShot))});
    if (last.err.find("no screenshots") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    ASSERT_EQ(firstWith(frames, kRunOverLog), over) << tag;
    EXPECT_EQ(hasEvent(frames[*over], "save:Best ScoreCity=" + std::to_string(score)), cases[i].best) << tag;
    ASSERT_TRUE(firstWith(frames, "scene:City", restart)) << tag << ": no restart";
    runTwo[i] = confettiPixels(dir / (tag + "-run2.png"));
    ASSERT_GE(runTwo[i], 0) << tag;
  }
  // The run after a best score shows none of its confetti: it looks as one after a run without.
  EXPECT_EQ(runTwo[0], runTwo[1]);
}

}  // namespace
}  // namespace brak::test
