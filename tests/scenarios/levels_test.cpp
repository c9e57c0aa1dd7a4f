// Every level on the real binary: the autopilot drives a fresh save's run and the trace shows the
// level's spawner row and its numbers: the obstacle spacing between the score's steps, Rally's
// hidden obstacles under a rising score, Touge's obstacles on its lane bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "backends/desktop/sqlite_store.h"
#include "core/keys.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

struct LevelRun {
  const char* level;
  int car;      // a car that drives there
  int spacing;  // of its obstacle rows on a fresh save (0: collect mode, the score is not by rows)
};
void PrintTo(const LevelRun& r, std::ostream* os) { *os << r.level; }

constexpr LevelRun kRuns[] = {
    {"City", 0, 20},      {"Bridge", 5, 20},     {"Farmland", 2, 20},  {"Touge", 12, 20},
    {"Wardesert", 6, 20}, {"Zombieland", 11, 0}, {"Desert", 3, 40},    {"Rally", 7, 20},
    {"Port", 13, 25},     {"AuBeach", 8, 20},    {"RusWinter", 16, 0}, {"SurfSpot", 25, 20},
    {"Formula1", 21, 20}, {"SkyRocks", 19, 20},
};

// Touge's obstacle bands, by distance into the segment when the row is recycled.
bool inTougeBand(float t, float x) {
  struct Band {
    float from, lo, hi;
  };
  constexpr Band kBands[] = {{-35, -3, 10.8f}, {0, -10, 0.9f},  {35, -20, -1.6f},
                             {70, -14, -0.7f}, {105, -3.3f, 7}, {140, 1.4f, 17.9f}};
  for (int i = 5; i >= 0; --i)
    if (t >= kBands[i].from && (i == 5 ? t < 175 : true) && t < kBands[i].from + 35)
      return x >= kBands[i].lo - 1e-3f && x <= kBands[i].hi + 1e-3f;
  return x >= 1.2f - 1e-3f && x <= 7.7f + 1e-3f;
}

class LevelScenario : public ::testing::TestWithParam<LevelRun> {
 protected:
  ScratchDir dir;
};

TEST_P(LevelScenario, TheTraceShowsTheLevelsRowAndNumbers) {
  const LevelRun& run = GetParam();
  const std::string save = dir / "save.db";
  {
    ManualClock clock{kUnixEpochTicks};
    SqliteStore::open(save, clock)->setInt(keys::kCurrentCar, run.car);
  }
  const std::string trace = dir / "trace.jsonl";
  const GameRun game = runGame(dir, {"--headless", "--save", save, "--seed", "3", "--scene", run.level,
                                     "--frames", "2700", "--autopilot", "--trace", trace});
  ASSERT_EQ(game.status, 0) << game.err;
  const auto frames = readTrace(trace);
  ASSERT_GT(frames.size(), 2000u);

  std::vector<float> stepZ;  // distance travelled at each one-point step of the score
  int lastScore = 0;
  int shownEver = 0;
  int banded = 0, unbanded = 0;
  std::multiset<float> lastXs;
  for (const auto& f : frames) {
    if (!f.contains("road")) continue;
    const auto& road = f.at("road");
    EXPECT_EQ(road.at("level").get<std::string>(), run.level);
    const int score = f.at("run").at("score").get<int>();
    const float z = road.at("z").get<float>();
    std::multiset<float> xs;
    for (const auto& x : road.at("obstacles")) xs.insert(x.get<float>());
    shownEver += static_cast<int>(xs.size());
    if (score == lastScore + 1) {
      stepZ.push_back(z);
      if (std::string(run.level) == "Touge") {
        const float t = z - road.at("begin").get<float>();
        for (float x : xs)
          if (!lastXs.count(x)) (inTougeBand(t, x) ? banded : unbanded) += 1;
      }
    }
    lastXs = std::move(xs);
    lastScore = score;
  }
  if (run.spacing == 0) {
    EXPECT_GT(lastScore, 0) << "collect mode: figures run over";
    return;
  }
  ASSERT_GT(stepZ.size(), 10u);
  std::vector<float> gaps;
  for (std::size_t i = 1; i < stepZ.size(); ++i) gaps.push_back(stepZ[i] - stepZ[i - 1]);
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  EXPECT_NEAR(gaps[gaps.size() / 2], run.spacing, 1.5f);
  if (std::string(run.level) == "Rally") {
    EXPECT_EQ(shownEver, 0);
  }
  if (std::string(run.level) == "Touge") {
    // Pillar stretches keep to one side instead; most rows follow the bands.
    EXPECT_GT(banded, 20);
    EXPECT_GT(banded, 4 * unbanded);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScenario, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LevelRun>& info) {
                           return std::string(info.param.level);
                         });

// The main menu's difficulty on the same seed: easy is what a save that never chose one plays,
// to the byte, and normal and hard bring the obstacle rows measurably closer, in that order.
TEST(DifficultyScenario, TheSameSeedPlaysItsObstaclesCloserFromEasyToHard) {
  ScratchDir dir;
  const auto play = [&](int hardness, std::string& text) {
    const std::string save = dir / ("save" + std::to_string(hardness) + ".db");
    if (hardness >= 0) {
      ManualClock clock{kUnixEpochTicks};
      SqliteStore::open(save, clock)->setInt(keys::kHardness, hardness);
    }
    const std::string trace = dir / ("trace" + std::to_string(hardness) + ".jsonl");
    const GameRun game = runGame(dir, {"--headless", "--save", save, "--seed", "3", "--scene", "City",
                                       "--frames", "1800", "--autopilot", "--trace", trace});
    EXPECT_EQ(game.status, 0) << game.err;
    text = readText(trace);
    // The median distance between the score's one-point steps: the spacing of the rows.
    std::vector<float> stepZ;
    int last = 0;
    for (const auto& f : readTrace(trace)) {
      if (!f.contains("road")) continue;
      const int score = f.at("run").at("score").get<int>();
      if (score == last + 1) stepZ.push_back(f.at("road").at("z").get<float>());
      last = score;
    }
    std::vector<float> gaps;
    for (std::size_t i = 1; i < stepZ.size(); ++i) gaps.push_back(stepZ[i] - stepZ[i - 1]);
    EXPECT_GT(gaps.size(), 10u) << hardness;
    if (gaps.empty()) return 0.0f;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
  };
  std::string never, easy, normal, hard;
  const float neverSpacing = play(-1, never);
  const float easySpacing = play(0, easy);
  const float normalSpacing = play(1, normal);
  const float hardSpacing = play(2, hard);
  EXPECT_EQ(never, easy) << "a save that never chose plays easy";
  EXPECT_EQ(neverSpacing, easySpacing);
  EXPECT_NEAR(easySpacing, 20, 1.5f);
  EXPECT_NEAR(normalSpacing, 15, 1.5f);
  EXPECT_NEAR(hardSpacing, 10, 1.5f);
  EXPECT_GT(easySpacing, normalSpacing + 3);
  EXPECT_GT(normalSpacing, hardSpacing + 3);
}

}  // namespace
}  // namespace brak::test
