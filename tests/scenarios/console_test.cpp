// What a player's session prints: a window says nothing on the terminal but its summary line and
// keeps its log in a file under XDG_STATE_HOME (on stderr too with --verbose, and on stderr alone
// when the file cannot be made); the demo where there is no display says in one line why, and sums
// up its run at the end; a session in memory raises no alarm about its save.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenarios/game_process.h"
#include "support/xvfb.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two lines every session logs: the game's own note of its data folder, and a fixed text the
// publisher bridge logs at boot.
const char* const kNoteLine = "brakkalor: data from ";
const char* const kGameLine = "==================================checkInit false";

// The one line stdout holds: the summary of the headless contract.
void expectOnlyTheSummary(const std::string& out, int frames) {
  const auto lines = linesOf(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  const auto summary = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(summary.at("frames"), frames) << out;
}

// ---- a window --------------------------------------------------------------------------------

enum class StateFolder { Writable, AFile, ReadOnly };

struct WindowCase {
  const char* name;
  std::vector<std::string> extra;
  StateFolder state;
  bool logOnStderr;  // the log's lines show on stderr
  bool fileKept;     // and in the log file
  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class WindowConsole : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowConsole, KeepsTheLogWhereTheSessionSays) {
  const WindowCase& c = GetParam();
  XvfbDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  ScratchDir dir;
  const fs::path state = dir.path() / "state";
  const fs::path logs = state / "brakkalor";
  fs::create_directories(logs);
  // The log a session before this one left.
  std::ofstream(logs / "brakkalor.log") << "an earlier session\n";
  std::string stateHome = state.string();
  const bool root = ::geteuid() == 0;
  if (c.state == StateFolder::AFile) {
    std::ofstream(dir / "not-a-folder") << "x";
    stateHome = dir / "not-a-folder";
  } else if (c.state == StateFolder::ReadOnly) {
    if (root && !(reachableByAll(BRAKKALOR_BINARY) && reachableByAll(BRAKKALOR_DATA)))
      GTEST_SKIP() << "the game's folders are closed to other users; run from a clone others can read";
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(state.c_str(), 0755);
    ::chmod(logs.c_str(), 0555);  // root writes anyway: the game runs as another user then
    if (root) ::setenv("BRAKKALOR_TEST_RUN_AS", "65534", 1);
  }
  std::ofstream(dir / "quit.txt") << "90 quit\n";
  std::vector<std::string> args{"--save", ":memory:", "--input", dir / "quit.txt"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const GameRun run = runProgram(
      dir, BRAKKALOR_BINARY, args, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
      {"DISPLAY=" + x.display(), "XDG_STATE_HOME=" + stateHome, "XDG_CACHE_HOME=" + (dir / "cache")});
  ::unsetenv("BRAKKALOR_TEST_RUN_AS");
  ::chmod(logs.c_str(), 0755);
  if (holds(run.err, "no OpenGL 3.3")) GTEST_SKIP() << "no GL 3.3 on Xvfb: " << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(holds(run.err, "headless demo")) << "it should have opened a window: " << run.err;
  expectOnlyTheSummary(run.out, 90);

  const std::string log = readText(logs / "brakkalor.log");
  if (c.fileKept) {
    EXPECT_TRUE(holds(log, kNoteLine)) << log;
    EXPECT_TRUE(holds(log, kGameLine)) << log;
    EXPECT_EQ(readText(logs / "brakkalor.log.1"), "an earlier session\n") << "the earlier log was not kept";
  } else {
    EXPECT_EQ(log, "an earlier session\n") << "the earlier log was moved or written over";
  }
  if (!c.logOnStderr) {
    EXPECT_EQ(run.err, "") << "a window printed on the terminal";
    return;
  }
  EXPECT_TRUE(holds(run.err, kNoteLine)) << run.err;
  EXPECT_TRUE(holds(run.err, kGameLine)) << run.err;
  // A fallback says once why; --verbose needs no word.
  const std::size_t fallback = holds(run.err, "the log cannot be kept") ? 1 : 0;
  EXPECT_EQ(fallback, c.fileKept ? 0u : 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WindowConsole,
    testing::Values(WindowCase{"Quiet", {}, StateFolder::Writable, false, true},
                    WindowCase{"Verbose", {"--verbose"}, StateFolder::Writable, true, true},
                    WindowCase{"StateFolderIsAFile", {}, StateFolder::AFile, true, false},
                    WindowCase{"ReadOnlyStateFolder", {}, StateFolder::ReadOnly, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the demo where there is no display ------------------------------------------------------

struct DemoCase {
  const char* name;
  std::vector<std::string> args;
  int frames;
  std::string summary;  // what its closing line says of the runs
  friend void PrintTo(const DemoCase& c, std::ostream* os) { *os << c.name; }
};

class DemoConsole : public testing::TestWithParam<DemoCase> {};

TEST_P(DemoConsole, SaysWhyInOneLineAndSumsUpAtTheEnd) {
  const DemoCase& c = GetParam();
  ScratchDir dir;
  std::ofstream(dir / "start.txt") << "60 click startButton\n";
  std::vector<std::string> args;
  for (const auto& a : c.args) args.push_back(a.front() == '@' ? dir / a.substr(1) : a);
  const GameRun run = runGame(dir, args, {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_EQ(run.status, 0) << run.err;
  expectOnlyTheSummary(run.out, c.frames);

  const auto lines = linesOf(run.err);
  EXPECT_LT(lines.size(), 10u) << run.err;
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(holds(lines.front(), "no display (DISPLAY and WAYLAND_DISPLAY unset)")) << lines.front();
  EXPECT_TRUE(holds(lines.front(), "running the headless demo")) << lines.front();
  EXPECT_TRUE(holds(lines.front(), "desktop session")) << "no word on how to get a window: " << lines.front();
  EXPECT_TRUE(holds(run.err, "the demo played " + std::to_string(c.frames) + " frames")) << run.err;
  EXPECT_TRUE(holds(run.err, c.summary)) << run.err;
  EXPECT_FALSE(holds(run.err, kGameLine)) << "the game's log reached the terminal";

  const std::string log = readText(dir.path() / "state/brakkalor/brakkalor.log");
  EXPECT_TRUE(holds(log, kGameLine)) << log;
  EXPECT_TRUE(holds(run.err, (dir.path() / "state/brakkalor/brakkalor.log").string())) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DemoConsole,
    testing::Values(DemoCase{"AutopilotCity", {"--frames", "600"}, 600, "1 run of City, no crash"},
                    DemoCase{"ACrash",
                             {"--scene", "City", "--input", "@start.txt", "--frames", "900"},
                             900,
                             "1 run of City, 1 crash"}),
    [](const auto& info) { return std::string(info.param.name); });

// A replay watched from the leaderboard runs beside the session that started it: its log is a
// file of its own, and the session's log stays where it is.
TEST(DemoConsoleReplay, AReplayKeepsALogOfItsOwn) {
  ScratchDir dir;
  std::ofstream(dir / "start.txt") << "30 click startButton\n";
  const GameRun session = runGame(dir, {"--headless", "--save", dir / "save.db", "--scene", "City", "--input",
                                        dir / "start.txt", "--frames", "900"});
  ASSERT_EQ(session.status, 0) << session.err;
  const std::string replay = dir / "replays/run-000001.jsonl";
  ASSERT_TRUE(fs::exists(replay)) << "no run was kept: " << session.err;
  const fs::path logs = dir.path() / "state/brakkalor";
  fs::create_directories(logs);
  std::ofstream(logs / "brakkalor.log") << "the session's log\n";

  const GameRun watched =
      runGame(dir, {"--replay", replay, "--frames", "600"}, {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_EQ(watched.status, 0) << watched.err;
  EXPECT_EQ(readText(logs / "brakkalor.log"), "the session's log\n");
  EXPECT_FALSE(fs::exists(logs / "brakkalor.log.1"));
  EXPECT_TRUE(holds(readText(logs / "replay.log"), kNoteLine));
  EXPECT_TRUE(holds(watched.err, "a replay of " + replay)) << watched.err;
}

// ---- a session in memory ---------------------------------------------------------------------

// A session asked to keep nothing has nothing to warn about: through the menu, a run, its crash
// and the finish panel, neither stderr nor the trace says a word about the save or the reminders.
TEST(InMemorySession, RaisesNoAlarmAboutItsSave) {
  ScratchDir dir;
  std::ofstream(dir / "start.txt") << "60 click startButton\n";
  const GameRun run = runGame(dir, {"--headless", "--save", ":memory:", "--scene", "City", "--input",
                                    dir / "start.txt", "--frames", "900", "--trace", dir / "t.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto events = traceEvents(readTrace(dir / "t.jsonl"));
  ASSERT_TRUE(std::find(events.begin(), events.end(), "sound:crashClip") != events.end())
      << "the run never crashed, so the finish panel's writes were not seen";
  for (const char* alarm : {"saved state", "cannot be saved", "notifications:", "save file", "in memory"}) {
    EXPECT_FALSE(holds(run.err, alarm)) << alarm << " in:\n" << run.err;
    for (const auto& e : events) {
      if (e.starts_with("log:")) {
        EXPECT_FALSE(holds(e, alarm)) << e;
      }
    }
  }
}

}  // namespace
}  // namespace brak::test
