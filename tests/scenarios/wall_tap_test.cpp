// Wall-tap stages in the real game: the autopilot drives a City run and takes its first wall-tap
// zone; replays of the same run hand the steering to the input script, which puts the car onto
// the zone's wall early (won), late (lost while on the wall), or not at all (lost). The same seed
// and script replay the autopilot's run exactly up to the moment the script takes over.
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
  bool left;          // the wall lies at +x
  float begin;        // the road's `begin` while the zone's segment is under the car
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
    if (current >= 0 && c != current && nextTag.rfind("Wall Tap ", 0) == 0 &&
        f.at("car").at("enabled").get<bool>())
      return Zone{nextTag == "Wall Tap Left", road.at("begin").get<float>(), i};
    current = c;
    nextTag = road.at("nextTag").get<std::string>();
  }
  return std::nullopt;
}

std::vector<std::string> baseArgs(const ScratchDir& dir, const std::string& name) {
  return {"--headless",
          "--save",
          dir / (name + ".db"),
          "--seed",
          std::to_string(kSeed),
          "--scene",
          "City",
          "--frames",
          std::to_string(kFrames),
          "--autopilot",
          "--trace",
          dir / (name + ".jsonl")};
}

// What the trace shows of the zone, from its first frame until its segment is left.
struct Outcome {
  bool carAlive = false;  // through the whole zone
  bool onWall = false;    // the stage flag was set (the car went onto the wall)
  float timerMax = 0;     // the longest the timer ran, seconds
  bool decided = false;   // the zone was decided (won or lost)
  float decidedAt = 0;    // how far into the segment
  float maxAbsX = 0;
  float absXAtEnd = 0;
  int scoreGain = 0;
  int bannerIns = 0;  // WallTapZoneIn plays after the zone began
  int bannerOuts = 0;
  int bonuses = 0;  // bonus pop-ups (no turn-360 pickup or pillar lies in a zone)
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
      o.bonuses += e == "anim:incScorePanel:IncScore";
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

  // The first frame of the autopilot's run at which the road has come `into` past the zone's
  // begin (and, when `settled`, the car runs straight: no yaw left to drift on).
  std::size_t frameAt(float into, bool settled = false) const {
    std::size_t at = 0;
    while (at < plain.size() && (!plain[at].contains("road") || roadZ(plain[at]) < zone.begin + into ||
                                 (settled && std::fabs(plain[at].at("car").at("yaw").get<float>()) > 0.01f)))
      ++at;
    EXPECT_LT(at, plain.size());
    return at;
  }

  // Replays the run with a script: `off` switches the autopilot off (it lets go of its side a
  // frame later); from `press` the wall's side is held for 50 frames; at `on` the autopilot
  // takes over again.
  std::vector<nlohmann::json> replay(const std::string& name, std::size_t off, std::size_t press,
                                     std::size_t on) {
    const std::string button = zone.left ? "LeftButton" : "RightButton";
    std::ofstream script(dir / (name + ".txt"));
    script << "# take the wheel\n" << off << " key Autopilot down\n" << off + 1 << " key Autopilot up\n";
    if (press > 0) script << press << " down " << button << "\n" << press + 50 << " up " << button << "\n";
    script << on << " key Autopilot down\n" << on + 1 << " key Autopilot up\n";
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

void expectWon(const Outcome& o) {
  EXPECT_TRUE(o.carAlive);
  EXPECT_TRUE(o.onWall);
  EXPECT_GE(o.timerMax, 1.5f - 0.02f);
  EXPECT_TRUE(o.decided);
  EXPECT_LT(o.decidedAt, 170);
  EXPECT_GT(o.maxAbsX, 10.5f);  // rode the wall
  EXPECT_LT(o.absXAtEnd, 9);    // and came down again
  EXPECT_GE(o.scoreGain, 10);   // the level's wall-tap bonus, besides passed obstacles
  EXPECT_EQ(o.bonuses, 1);
  EXPECT_GE(o.bannerIns, 2);  // the announcement and "Perfect!"
  EXPECT_GE(o.bannerOuts, 2);
}

TEST_F(WallTapScenario, TheAutopilotTakesTheZoneAsAGoodPlayerWould) { expectWon(outcome(plain, zone)); }

TEST_F(WallTapScenario, OntoTheWallEarlyTheTimerFillsAndTheZoneIsWon) {
  const std::size_t at = frameAt(-20);
  expectWon(outcome(replay("won", at, at + 2, at + 51), zone));
}

TEST_F(WallTapScenario, KeptOffTheWallTheZoneIsLostAt170WithTheBanner) {
  const std::size_t off = frameAt(-60, true);
  const Outcome o = outcome(replay("lost", off, 0, frameAt(180)), zone);
  EXPECT_TRUE(o.carAlive);
  EXPECT_FALSE(o.onWall);
  EXPECT_TRUE(o.decided);
  EXPECT_GT(o.decidedAt, 170);
  EXPECT_LT(o.decidedAt, 175);
  EXPECT_EQ(o.bonuses, 0);
  EXPECT_GT(o.bannerIns, 1);  // the announcement, then the loss banner on every losing frame
  EXPECT_GT(o.bannerOuts, 1);
}

TEST_F(WallTapScenario, OntoTheWallLateTheZoneIsLostOnTheWallAndTheCarComesDown) {
  const std::size_t off = frameAt(-60, true);
  const std::size_t press = frameAt(60);
  const Outcome o = outcome(replay("late", off, press, press + 51), zone);
  EXPECT_TRUE(o.carAlive);
  EXPECT_TRUE(o.onWall);
  EXPECT_GT(o.timerMax, 0);
  EXPECT_LT(o.timerMax, 1.5f);
  EXPECT_TRUE(o.decided);
  EXPECT_GT(o.decidedAt, 170);
  EXPECT_GT(o.maxAbsX, 10.5f);
  EXPECT_LT(o.absXAtEnd, 9);
  EXPECT_EQ(o.bonuses, 0);
}

// Three minutes of City with the autopilot: it takes coins, turns a 360 on a pickup (the car's yaw
// spins round and comes back), kicks a pillar's ball, and meets wall-tap zones it wins and one it
// cannot take in time.
TEST(AutopilotCityRun, TheTraceShowsCoinsATurn360ABallKickAndZonesWonAndLost) {
  ScratchDir dir;
  const GameRun r = runGame(dir, {"--headless", "--save", dir / "s.db", "--seed", "2", "--scene", "City",
                                  "--frames", "10800", "--autopilot", "--trace", dir / "t.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = readTrace(dir / "t.jsonl");
  int coins = 0, kicks = 0, spins = 0, won = 0, lost = 0;
  bool kicked = false, spinning = false, crashed = false;
  std::string nextTag;
  int current = -1;
  std::optional<Zone> zone;
  std::optional<Outcome> last;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    if (!f.contains("road") || !f.contains("car")) continue;
    coins = f.at("run").at("coins").get<int>();
    crashed = crashed || !f.at("car").at("enabled").get<bool>();
    const bool k = f.at("road").at("ballKicked").get<bool>();
    kicks += k && !kicked;
    kicked = k;
    const float yaw = std::fabs(f.at("car").at("yaw").get<float>());
    if (yaw > 90 && !spinning) ++spins;
    spinning = yaw > 30 && (spinning || yaw > 90);
    const int c = f.at("road").at("current").get<int>();
    if (current >= 0 && c != current && nextTag.rfind("Wall Tap ", 0) == 0) {
      const Outcome o =
          outcome(frames, Zone{nextTag == "Wall Tap Left", f.at("road").at("begin").get<float>(), i});
      if (o.carAlive && o.decided) (o.timerMax >= 1.48f && o.decidedAt < 170 ? won : lost) += 1;
    }
    current = c;
    nextTag = f.at("road").at("nextTag").get<std::string>();
  }
  EXPECT_FALSE(crashed);
  EXPECT_GE(coins, 5);
  EXPECT_GE(spins, 1);
  EXPECT_FALSE(spinning);  // the last spin came back
  EXPECT_GE(kicks, 1);
  EXPECT_GE(won, 3);
  EXPECT_GE(lost, 1);
}

}  // namespace
}  // namespace brak::test
