// The car in the whole game, headless: City with a start tap drives, the road rolls 0.2 a step
// before the tap and by the car's speed after, gear 2 comes at about 0.667, driving straight
// ends in a crash, and the autopilot drives far longer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

struct CityRun {
  std::vector<nlohmann::json> frames;
  std::optional<std::size_t> crash;  // first frame whose car is disabled
};

CityRun runCity(const ScratchDir& dir, int seed, int frames, bool autopilot) {
  const std::string input = dir / "input.txt";
  std::ofstream(input) << "10 click startButton\n";
  const std::string trace = dir / ("trace-" + std::to_string(seed) + ".jsonl");
  std::vector<std::string> args{"--headless",
                                "--save",
                                ":memory:",
                                "--scene",
                                "City",
                                "--seed",
                                std::to_string(seed),
                                "--frames",
                                std::to_string(frames),
                                "--input",
                                input,
                                "--trace",
                                trace};
  if (autopilot) args.push_back("--autopilot");
  const GameRun r = runGame(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  CityRun run{readTrace(trace), std::nullopt};
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    const auto& f = run.frames[i];
    if (f.contains("car") && !f["car"]["enabled"].get<bool>()) {
      run.crash = i;
      break;
    }
  }
  return run;
}

TEST(CarRun, CityDrivesTheRoadBySpeedAndChangesToGear2Near0667) {
  ScratchDir dir;
  const CityRun run = runCity(dir, 1, 1200, false);
  ASSERT_GT(run.frames.size(), 300u);
  bool started = false, sawCar = false;
  std::optional<float> gear2Speed;
  for (std::size_t i = 1; i < run.frames.size(); ++i) {
    const auto& prev = run.frames[i - 1];
    const auto& f = run.frames[i];
    if (!f.contains("car") || !prev.contains("car") || !f.contains("road")) continue;
    sawCar = true;
    for (const char* field : {"x", "yaw", "speed", "gear", "mayMove", "enabled"})
      ASSERT_TRUE(f["car"].contains(field)) << field;
    if (!f["car"]["enabled"].get<bool>()) break;
    const float dz = f["road"]["z"].get<float>() - prev["road"]["z"].get<float>();
    started = started || f["run"]["started"].get<bool>();
    // One physics step at most per 1/60 s frame: the road moves by 0 or by one step's distance.
    const float step = f["run"]["started"].get<bool>() ? prev["car"]["speed"].get<float>() : 0.2f;
    EXPECT_TRUE(std::fabs(dz) < 1e-4f || std::fabs(dz - step) < 1e-3f) << "frame " << i << " dz " << dz;
    if (!gear2Speed && f["car"]["gear"].get<float>() == 2) gear2Speed = f["car"]["speed"].get<float>();
  }
  EXPECT_TRUE(sawCar);
  EXPECT_TRUE(started);
  ASSERT_TRUE(gear2Speed.has_value());
  EXPECT_NEAR(*gear2Speed, 0.667f, 0.005f);
}

// With the asserts on (Debug, the sanitizers) the game runs several times slower: one seed takes
// the same code paths there, and the Release run drives all three.
#ifdef NDEBUG
constexpr int kCitySeeds[] = {1, 2, 3};
#else
constexpr int kCitySeeds[] = {1};
#endif

TEST(CarRun, DrivingStraightCrashesAndTheAutopilotLastsFarLonger) {
  ScratchDir dir;
  for (int seed : kCitySeeds) {
    const CityRun straight = runCity(dir, seed, 3600, false);
    ASSERT_TRUE(straight.crash.has_value()) << "seed " << seed;
    EXPECT_FALSE(straight.frames[*straight.crash]["car"]["mayMove"].is_null());
    const CityRun pilot = runCity(dir, seed, 6000, true);
    const std::size_t lasted = pilot.crash.value_or(pilot.frames.size());
    EXPECT_GT(lasted, 5 * *straight.crash) << "seed " << seed;
  }
}

}  // namespace
}  // namespace brak::test
