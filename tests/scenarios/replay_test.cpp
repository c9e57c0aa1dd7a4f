// Replays on the real binary: every finished run of a session leaves one beside the save;
// --replay plays it back to the same trace lines, byte for byte; --verify-replay tells a faithful
// copy (exit 0) from one whose inputs moved (exit 1) and from a broken or refused file (exit 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/replay_file.h"
#include "backends/desktop/sqlite_store.h"
#include "backends/loopback_http.h"
#include "core/version.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class ReplayScenario : public ::testing::Test {
 protected:
  std::filesystem::path replays() const { return dir.path() / "replays"; }
  std::string run(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "run-%06d.jsonl", n);
    return (replays() / name).string();
  }
  GameRun verify(const std::string& file) { return runGame(dir, {"--verify-replay", file}); }

  ScratchDir dir;
};

// A session from the main menu: play, then Enter taps start, confirms the tutorials and, on each
// finish panel, restarts; a few steering presses in between.
std::string menuSession() {
  std::string s = "20 click startGame\n";
  for (int f = 300; f < 3300; f += 120)
    s += std::to_string(f) + " key Enter down\n" + std::to_string(f + 1) + " key Enter up\n";
  s += "700 down LeftButton\n712 up LeftButton\n1500 key Right down\n1520 key Right up\n";
  return s;
}

TEST_F(ReplayScenario, EveryRunOfASessionReplaysToItsTraceLinesByteForByte) {
  writeText(dir / "input.txt", menuSession());
  const auto original = runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "5", "--frames",
                                      "3400", "--input", dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(original.status, 0) << original.err;
  const auto session = lines(readText(dir / "trace.jsonl"));
  int runs = 0;
  for (int n = 1; std::filesystem::exists(run(n)); ++n) {
    ++runs;
    const auto played = runGame(dir, {"--headless", "--replay", run(n), "--trace", dir / "replayed.jsonl"});
    ASSERT_EQ(played.status, 0) << played.err;
    const auto replayed = lines(readText(dir / "replayed.jsonl"));
    ASSERT_FALSE(replayed.empty());
    const auto first = nlohmann::json::parse(replayed.front())["frame"].get<std::size_t>();
    ASSERT_LE(first + replayed.size(), session.size()) << n;
    for (std::size_t i = 0; i < replayed.size(); ++i)
      ASSERT_EQ(replayed[i], session[first + i]) << "run " << n << ", session frame " << first + i;
    // The replay holds the run up to its finish panel.
    const auto last = nlohmann::json::parse(replayed.back());
    EXPECT_TRUE(last.contains("run")) << n;

    const auto checked = verify(run(n));
    EXPECT_EQ(checked.status, 0) << checked.err;
    const auto line = nlohmann::json::parse(checked.out);
    EXPECT_EQ(line["verify"], "match");
    EXPECT_EQ(line["score"], last["run"]["score"]);
    EXPECT_EQ(line["score"], line["recordedScore"]);
  }
  EXPECT_GE(runs, 3) << "the session should have finished several runs";
  // The session's first run set the level's first best; it is kept apart from the last runs.
  EXPECT_TRUE(std::filesystem::exists(replays() / "best-City.jsonl"));
}

// One run per way of steering, each recorded by a session and checked by --verify-replay: the
// keys and the gamepad stand in for touches with pointer ids of their own, and the gamepad's
// steering keys have names of their own.
TEST_F(ReplayScenario, EveryKindOfInputRecordsARunThatVerifies) {
  const struct {
    const char* kind;
    std::string script;
    std::vector<std::string> recorded;  // what the file must hold: the kind was recorded
  } rows[] = {
      {"touch",
       "30 click startButton\n100 down LeftButton\n130 up LeftButton\n200 down RightButton\n230 up "
       "RightButton\n",
       {"\"d0:LeftButton\"", "\"u0:RightButton\""}},
      {"key",
       "30 click startButton\n100 key Left down\n130 key Left up\n200 key D down\n230 key D up\n",
       {"\"KLeft+\"", "\"KD-\""}},
      {"keyboard",
       "30 click startButton\n100 keyboard A down\n130 keyboard A up\n200 keyboard Right down\n"
       "230 keyboard Right up\n",
       {"\"KA+\"", "\"d1001!:LeftButton\"", "\"u1004!:RightButton\""}},
      {"pad",
       "30 pad A down\n31 pad A up\n100 pad DpadLeft down\n130 pad DpadLeft up\n200 pad RightShoulder down\n"
       "230 pad RightShoulder up\n",
       {"\"KEnter+\"", "\"KPadLeft+\"", "\"d2000!:LeftButton\"", "\"u2001!:RightButton\""}},
      {"stick",
       "30 click startButton\n100 stick -0.8\n130 stick 0\n200 stick 0.9\n230 stick 0.2\n",
       {"\"KPadLeft-\"", "\"d2001!:RightButton\""}},
      {"stick held as the level is built",
       "0 stick -0.9\n30 click startButton\n90 stick 0\n",
       {"\"held\":[\"PadLeft\"]", "\"u2000!:LeftButton\""}},
      {"drag",
       "30 click startButton\n100 down @300,300\n110 move @320,310\n120 move @900,300\n140 up @900,300\n",
       {"\"d0@300,300\"", "\"m0@900,300\""}},
  };
  int row = 0;
  for (const auto& r : rows) {
    const std::filesystem::path folder = dir.path() / ("row" + std::to_string(row++));
    std::filesystem::create_directories(folder);
    writeText((folder / "input.txt").string(), r.script);
    const auto session =
        runGame(dir, {"--headless", "--save", (folder / "save.db").string(), "--seed", "3", "--scene", "City",
                      "--input", (folder / "input.txt").string(), "--frames", "2500"});
    ASSERT_EQ(session.status, 0) << r.kind << ": " << session.err;
    const std::string file = (folder / "replays" / "run-000001.jsonl").string();
    ASSERT_TRUE(std::filesystem::exists(file)) << r.kind << ": no run was kept: " << session.err;
    const std::string text = readText(file);
    for (const auto& token : r.recorded)
      EXPECT_NE(text.find(token), std::string::npos) << r.kind << ": " << token;
    const auto checked = verify(file);
    EXPECT_EQ(checked.status, 0) << r.kind << ": " << checked.err;
    ASSERT_FALSE(checked.out.empty()) << r.kind << ": " << checked.err;
    EXPECT_EQ(nlohmann::json::parse(checked.out)["verify"], "match") << r.kind << ": " << checked.out;
  }
}

// A run at the learner's pace replays as faithfully as any, but the check says which option
// shaped it, and it never becomes the level's best.
TEST_F(ReplayScenario, ALearnerRunIsMarkedWhenCheckedAndNeverKeptAsABest) {
  {
    ManualClock clock(0);
    SqliteStore::open(dir / "save.db", clock)->setInt("SlowGameSpeed", 1);
  }
  writeText(dir / "input.txt", "30 click startButton\n");
  const auto session = runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene",
                                     "City", "--input", dir / "input.txt", "--frames", "2500"});
  ASSERT_EQ(session.status, 0) << session.err;
  ASSERT_TRUE(std::filesystem::exists(run(1))) << session.err;
  ASSERT_GT(readReplay(run(1)).replay.score, 0);
  EXPECT_FALSE(std::filesystem::exists(replays() / "best-City.jsonl"));
  const auto checked = verify(run(1));
  EXPECT_EQ(checked.status, 0) << checked.err;
  const auto line = nlohmann::json::parse(checked.out);
  EXPECT_EQ(line["verify"], "match");
  EXPECT_EQ(line["options"], nlohmann::json::array({"SlowGameSpeed"})) << checked.out;
  EXPECT_NE(checked.err.find("SlowGameSpeed on"), std::string::npos) << checked.err;

  // A run at the usual pace says so too: no option shaped it.
  {
    ManualClock clock(0);
    SqliteStore::open(dir / "save.db", clock)->setInt("SlowGameSpeed", 0);
  }
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City",
                          "--input", dir / "input.txt", "--frames", "1300"})
                .status,
            0);
  EXPECT_TRUE(std::filesystem::exists(replays() / "best-City.jsonl"));
  EXPECT_EQ(nlohmann::json::parse(verify(run(2)).out)["options"], nlohmann::json::array());
}

// A run that the window's focus going paused, and the player resumed, replays to the same lines:
// the pause is among the run's inputs.
TEST_F(ReplayScenario, ARunPausedByTheWindowsFocusReplaysToItsTraceLines) {
  writeText(dir / "input.txt", "30 click startButton\n200 focus lost\n230 focus gained\n300 click Resume\n");
  const auto original =
      runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City", "--input",
                    dir / "input.txt", "--frames", "2400", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(original.status, 0) << original.err;
  ASSERT_TRUE(std::filesystem::exists(run(1))) << original.err;
  EXPECT_NE(readText(run(1)).find("KAppPause+"), std::string::npos);
  const auto session = lines(readText(dir / "trace.jsonl"));
  ASSERT_GT(session.size(), 300u);
  EXPECT_TRUE(nlohmann::json::parse(session[250])["run"]["paused"].get<bool>());
  const auto played = runGame(dir, {"--headless", "--replay", run(1), "--trace", dir / "replayed.jsonl"});
  ASSERT_EQ(played.status, 0) << played.err;
  const auto replayed = lines(readText(dir / "replayed.jsonl"));
  ASSERT_FALSE(replayed.empty());
  const auto first = nlohmann::json::parse(replayed.front())["frame"].get<std::size_t>();
  ASSERT_LE(first + replayed.size(), session.size());
  for (std::size_t i = 0; i < replayed.size(); ++i)
    ASSERT_EQ(replayed[i], session[first + i]) << "session frame " << first + i;
  EXPECT_EQ(verify(run(1)).status, 0);
}

// The autopilot drives, then its key (F2) hands the wheel back and the car crashes.
TEST_F(ReplayScenario, AnAutopilotRunVerifiesAndAnAlteredCopyDoesNot) {
  writeText(dir / "input.txt", "1500 key Autopilot down\n1501 key Autopilot up\n");
  const auto original =
      runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "2", "--scene", "City", "--autopilot",
                    "--input", dir / "input.txt", "--frames", "3000"});
  ASSERT_EQ(original.status, 0) << original.err;
  ASSERT_TRUE(std::filesystem::exists(run(1))) << original.err;
  const auto good = verify(run(1));
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.err.find("verifies"), std::string::npos) << good.err;

  ReplayRead read = readReplay(run(1));
  ASSERT_TRUE(read) << read.error;
  ASSERT_GT(read.replay.inputs.size(), 100u);
  // One steering input of the autopilot's (the last of its frame), moved a frame later where the
  // next input leaves room.
  auto& inputs = read.replay.inputs;
  std::size_t moved = inputs.size();
  for (std::size_t i = inputs.size() / 2; i + 1 < inputs.size(); ++i)
    if (inputs[i + 1].frame > inputs[i].frame + 1) {
      moved = i;
      break;
    }
  ASSERT_LT(moved, inputs.size());
  ++inputs[moved].frame;
  writeText(dir / "moved.jsonl", writeReplay(read.replay));
  const auto bad = verify(dir / "moved.jsonl");
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_EQ(nlohmann::json::parse(bad.out)["verify"], "mismatch");
  EXPECT_NE(bad.err.find("does not match"), std::string::npos) << bad.err;

  // A score written over by hand is a mismatch too.
  read = readReplay(run(1));
  read.replay.score += 1;
  writeText(dir / "score.jsonl", writeReplay(read.replay));
  EXPECT_EQ(verify(dir / "score.jsonl").status, 1);
}

TEST_F(ReplayScenario, ABrokenOrRefusedFileExitsTwoNamingWhatIsWrong) {
  writeText(dir / "input.txt", "30 click startButton\n");
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City",
                          "--input", dir / "input.txt", "--frames", "1300"})
                .status,
            0);
  ASSERT_TRUE(std::filesystem::exists(run(1)));
  const std::string good = readText(run(1));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const struct {
    std::string name, text, says;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "cut short"},
      {"no end", good.substr(0, good.rfind("{\"end\"")), "end line is missing"},
      {"bad digest", replaced("\"digest\":\"", "\"digest\":\"zz"), "\"digest\""},
      {"bad level", replaced("\"level\":\"City\"", "\"level\":\"Moon\""), "\"level\""},
      {"old rules", replaced("\"rules\":" + std::to_string(kGameRulesVersion), "\"rules\":0"),
       "rules version 0"},
      {"not json", replaced("{\"state\"", "{{\"state\""), "line 2"},
  };
  for (const auto& c : cases) {
    writeText(dir / "broken.jsonl", c.text);
    for (const char* option : {"--verify-replay", "--replay"}) {
      const auto r = runGame(dir, {"--headless", option, dir / "broken.jsonl"});
      EXPECT_EQ(r.status, 2) << c.name << " " << option << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    }
  }
  const auto missing = runGame(dir, {"--verify-replay", dir / "none.jsonl"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.jsonl"), std::string::npos) << missing.err;
  const auto withInput = runGame(dir, {"--replay", run(1), "--input", dir / "input.txt"});
  EXPECT_EQ(withInput.status, 2) << withInput.err;
}

TEST_F(ReplayScenario, ARunInAMemorySaveLeavesNoReplayAndItsTraceIsUnchanged) {
  writeText(dir / "input.txt", "30 click startButton\n");
  const auto a =
      runGame(dir, {"--headless", "--save", ":memory:", "--seed", "3", "--scene", "City", "--input",
                    dir / "input.txt", "--frames", "1300", "--trace", dir / "memory.jsonl"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_FALSE(std::filesystem::exists(replays()));
  // A save file keeps a replay, yet the trace of the run stays the same apart from nothing.
  const auto b =
      runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City", "--input",
                    dir / "input.txt", "--frames", "1300", "--trace", dir / "file.jsonl"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(std::filesystem::exists(run(1)));
  EXPECT_EQ(readText(dir / "memory.jsonl"), readText(dir / "file.jsonl"));
}

// A shelf already full of large replays (as a hundred earlier runs leave it) stays within its
// cap when the game adds one: the oldest runs go, the bests and the newest run stay.
TEST_F(ReplayScenario, ANewRunKeepsTheShelfWithinItsCap) {
  namespace fs = std::filesystem;
  fs::create_directories(replays());
  const std::string big(kMaxReplayBytes - 10, 'x');
  for (int n = 1; n <= 100; ++n) writeText(run(n), big);
  for (const char* level : {"Bridge", "Farmland", "Touge", "Desert"})
    writeText((replays() / (std::string("best-") + level + ".jsonl")).string(), big);
  writeText(dir / "input.txt", "30 click startButton\n");
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City",
                          "--input", dir / "input.txt", "--frames", "1300"})
                .status,
            0);
  std::uintmax_t total = 0;
  int runs = 0, bests = 0;
  for (const auto& e : fs::directory_iterator(replays())) {
    total += e.file_size();
    const std::string name = e.path().filename().string();
    runs += name.starts_with("run-");
    bests += name.starts_with("best-");
  }
  EXPECT_LE(total, 2u << 20);
  EXPECT_LE(runs, 20);
  EXPECT_EQ(bests, 5);  // the four kept and City's new one
  ASSERT_TRUE(fs::exists(run(101)));
  EXPECT_EQ(verify(run(101)).status, 0);
  EXPECT_FALSE(fs::exists(run(1)));
}

// A data folder whose connectivity probe answers at once, so that the leaderboard screen opens.
class WatchScenario : public ReplayScenario {
 protected:
  std::filesystem::path onlineData() {
    namespace fs = std::filesystem;
    const fs::path data = dir.path() / "data";
    fs::copy(BRAKKALOR_DATA, data, fs::copy_options::recursive);
    nlohmann::json settings;
    std::ifstream(data / "settings.json") >> settings;
    settings["PROBE_URL"] = server.url("/generate_204");
    settings["PROBE_TIMEOUT_SECONDS"] = 2;
    std::ofstream(data / "settings.json", std::ios::trunc) << settings.dump();
    return data;
  }
  std::vector<nlohmann::json> menu(const std::filesystem::path& data, const std::string& script) {
    writeText(dir / "menu.txt", script);
    const auto run =
        runGame(dir, {"--headless", "--save", dir / "save.db", "--data", data.string(), "--frames", "80",
                      "--input", dir / "menu.txt", "--trace", dir / "menu.jsonl"});
    EXPECT_EQ(run.status, 0) << run.err;
    return readTrace(dir / "menu.jsonl");
  }
  LoopbackHttp server{[](const HttpRequest&) { return HttpResponse{204, ""}; }};
};

// The leaderboard screen offers the best run of a level that has one kept, and plays it.
TEST_F(WatchScenario, TheLeaderboardsWatchButtonPlaysTheKeptBestRun) {
  namespace fs = std::filesystem;
  writeText(dir / "input.txt", "30 click startButton\n");
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", "City",
                          "--input", dir / "input.txt", "--frames", "1300"})
                .status,
            0);
  ASSERT_TRUE(fs::exists(replays() / "best-City.jsonl"));
  const int best = readReplay(replays() / "best-City.jsonl").replay.score;
  ASSERT_GT(best, 0);

  // Bridge (row 1) has no kept run: its watch button is not there to press.
  const auto frames =
      menu(onlineData(), "30 click GPSLeaderboard\n40 click watchButtons1\n45 click watchButtons0\n");
  EXPECT_EQ(frames[35]["menu"]["panel"], "leaderboard");
  for (const auto& e : traceEvents(frames)) {
    if (e.rfind("log:", 0) == 0) {
      EXPECT_EQ(e.find("Bridge"), std::string::npos) << e;
    }
  }
  const auto played =
      firstWith(frames, "log:replays: playing the best City run, score " + std::to_string(best));
  ASSERT_TRUE(played);
  EXPECT_EQ(*played, 45u);
  // The session goes on with its own save: the screen stays open.
  EXPECT_EQ(frames[50]["menu"]["panel"], "leaderboard");
}

// Clicked again and again, the watch button starts one copy of the game: while it plays, the
// other clicks start nothing and say so.
TEST_F(WatchScenario, TheWatchButtonStartsOneCopyAtATime) {
  // A long best run (the autopilot drives, then P hands the wheel back), so that its copy still
  // plays while the clicks come.
  writeText(dir / "input.txt", "1500 key Autopilot down\n1501 key Autopilot up\n");
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "2", "--scene", "City",
                          "--autopilot", "--input", dir / "input.txt", "--frames", "3000"})
                .status,
            0);
  ASSERT_TRUE(std::filesystem::exists(replays() / "best-City.jsonl"));
  std::string script = "30 click GPSLeaderboard\n";
  for (int f = 40; f < 70; ++f) script += std::to_string(f) + " click watchButtons0\n";
  const auto frames = menu(onlineData(), script);
  int started = 0, refused = 0;
  for (const auto& e : traceEvents(frames)) {
    started += e.starts_with("log:replays: playing the best City run");
    refused += e.starts_with("log:replays: a replay is already playing");
  }
  EXPECT_EQ(started, 1);
  EXPECT_GE(refused, 1);
  EXPECT_EQ(frames[75]["menu"]["panel"], "leaderboard");
}

}  // namespace
}  // namespace brak::test
