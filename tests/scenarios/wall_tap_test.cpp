// Wall-tap stages in the real game: the autopilot drives a City run to its first wall-tap zone,
// then the input script takes the steering and puts the car onto the zone's wall early (won),
// late (lost while on the wall), or leaves it to the autopilot, which keeps off walls (lost).
// A first run finds where the zone lies; the same seed and script replay it exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

constexpr int kSeed = 3;
constexpr int kFrames = 4000;

struct Zone {
  bool left;        // the wall lies at +x
  float begin;      // the road's `begin` while the zone's segment is under the car
  std::size_t frame;  // the first frame with that segment under the car
};

float roadZ(const nlohmann::json& f) { return f.at("road").at("z").get<float>(); }

// The first wall-tap segment that becomes the current one while the car runs.
std::optional<Zone> firstZone(const std::vector<nlohmann::json>& frames) {
  std::string nextTag;
  int current = -1;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    if (!f.contains("road") || !f.contains("car")) continue;
    const auto& road = f.at("road");
    const int c = road.at("current").get<int>();
    if (current >= 0 && c != current && nextTag.rfind("Wall Tap ", 0) == 0 && f.at("car").at("enabled").get<bool>())
      return Zone{nextTag == "Wall Tap Left", road.at("begin").get<float>(), i};
    current = c;
    nextTag = road.at("nextTag").get<std::string>();
  }
  return std::nullopt;
}

std::vector<std::string> baseArgs(const ScratchDir& dir, const std::string& name) {
  return {"--headless", "--save", dir / (name + ".db"), "--seed", std::to_string(kSeed), "--scene", "City",
          "--frames", std::to_string(kFrames), "--autopilot", "--trace", dir / (name + ".jsonl")};
}

// What the trace shows of the zone, from its first frame until its segment is left.
struct Outcome {
  bool carAlive = false;   // through the whole zone
  bool onWall = false;     // the stage flag was set (the car went onto the wall)
  float timerMax = 0;      // the longest the timer ran, seconds
  bool decided = false;    // the zone was decided (won or lost)
  float decidedAt = 0;     // how far into the segment
  float maxAbsX = 0;
  float absXAtEnd = 0;
  int scoreGain = 0;
  int bannerIns = 0;       // WallTapZoneIn plays after the zone began
  int bannerOuts = 0;
};

Outcome outcome(const std::vector<nlohmann::json>& frames, const Zone& z) {
  Outcome o;
  o.carAlive = true;
  const int score0 = frames[z.frame].at("run").at("score").get<int>();
  for (std::size_t i = z.frame; i < frames.size(); ++i) {
    const auto& f = frames[i];
    if (!f.contains("car") || !f.contains("road")) break;
    if (roadZ(f) > z.begin + 205) {
      // The last banner goes out a second later.
      for (std::size_t k = i; k < frames.size() && k < i + 90; ++k)
        for (const auto& e : frames[k].at("events")) o.bannerOuts += e == "anim:wallTapPanel:WallTapZoneOut";
      break;
    }
    const auto& car = f.at("car");
    const auto& w = f.at("run").at("wallTap");
    o.carAlive = o.carAlive && car.at("enabled").get<bool>();
    o.onWall = o.onWall || w.at("stage").get<bool>();
    o.timerMax = std::max(o.timerMax, w.at("time").get<float>());
    if (!o.decided && w.at("finished").get<bool>()) {
      o.decided = true;
      o.decidedAt = roadZ(f) - z.begin;
    }
    const float x = std::fabs(car.at("x").get<float>());
    o.maxAbsX = std::max(o.maxAbsX, x);
    o.absXAtEnd = x;
    o.scoreGain = f.at("run").at("score").get<int>() - score0;
    for (const auto& e : f.at("events")) {
      o.bannerIns += e == "anim:wallTapPanel:WallTapZoneIn";
      o.bannerOuts += e == "anim:wallTapPanel:WallTapZoneOut";
    }
  }
  return o;
}

class WallTapScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    const GameRun r = runGame(dir, baseArgs(dir, "autopilot"));
    ASSERT_EQ(r.status, 0) << r.err;
    plain = readTrace(dir / "autopilot.jsonl");
    auto z = firstZone(plain);
    ASSERT_TRUE(z) << "no wall-tap zone reached";
    zone = *z;
  }

  // Replays the run, and from the first frame at which the road has come `into` past the zone's
  // begin, the script steers toward the wall (the autopilot switched off) for 50 frames.
  std::vector<nlohmann::json> steerOnto(float into, const std::string& name) {
    std::size_t at = zone.frame;
    while (at < plain.size() && roadZ(plain[at]) < zone.begin + into) ++at;
    EXPECT_LT(at, plain.size());
    const std::string button = zone.left ? "LeftButton" : "RightButton";
    std::ofstream script(dir / (name + ".txt"));
    // The autopilot sees its key a frame later and lets go of its side then; the script's
    // button goes down after that.
    script << "# take the wheel\n"
           << at << " key Autopilot down\n"
           << at + 1 << " key Autopilot up\n"
           << at + 2 << " down " << button << "\n"
           << at + 51 << " up " << button << "\n"
           << at + 51 << " key Autopilot down\n"
           << at + 52 << " key Autopilot up\n";
    script.close();
    std::vector<std::string> args = baseArgs(dir, name);
    args.insert(args.end(), {"--input", dir / (name + ".txt")});
    const GameRun r = runGame(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return readTrace(dir / (name + ".jsonl"));
  }

  ScratchDir dir;
  std::vector<nlohmann::json> plain;
  Zone zone{};
};

TEST_F(WallTapScenario, LeftToTheAutopilotTheZoneIsLostAt170WithTheBanner) {
  const Outcome o = outcome(plain, zone);
  EXPECT_TRUE(o.carAlive);
  EXPECT_FALSE(o.onWall);
  EXPECT_TRUE(o.decided);
  EXPECT_GT(o.decidedAt, 170);
  EXPECT_LT(o.decidedAt, 175);
  EXPECT_GT(o.bannerIns, 1);  // the announcement, then the loss banner on every losing frame
  EXPECT_GT(o.bannerOuts, 1);
}

TEST_F(WallTapScenario, OntoTheWallEarlyTheTimerFillsAndTheZoneIsWon) {
  const auto frames = steerOnto(-20, "won");
  const Outcome o = outcome(frames, zone);
  EXPECT_TRUE(o.carAlive);
  EXPECT_TRUE(o.onWall);
  EXPECT_GE(o.timerMax, 1.5f - 0.02f);
  EXPECT_TRUE(o.decided);
  EXPECT_LT(o.decidedAt, 170);
  EXPECT_GT(o.maxAbsX, 10.5f);   // rode the wall
  EXPECT_LT(o.absXAtEnd, 9);     // and came down again
  EXPECT_GE(o.scoreGain, 10);    // the level's wall-tap bonus, besides passed obstacles
  EXPECT_GE(o.bannerIns, 2);     // the announcement and "Perfect!"
}

TEST_F(WallTapScenario, OntoTheWallLateTheZoneIsLostOnTheWallAndTheCarComesDown) {
  const auto frames = steerOnto(60, "late");
  const Outcome o = outcome(frames, zone);
  EXPECT_TRUE(o.carAlive);
  EXPECT_TRUE(o.onWall);
  EXPECT_GT(o.timerMax, 0);
  EXPECT_LT(o.timerMax, 1.5f);
  EXPECT_TRUE(o.decided);
  EXPECT_GT(o.decidedAt, 170);
  EXPECT_GT(o.maxAbsX, 10.5f);
  EXPECT_LT(o.absXAtEnd, 9);
}

}  // namespace
}  // namespace brak::test
