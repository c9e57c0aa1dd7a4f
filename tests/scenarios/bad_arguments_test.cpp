// Every command-line value and every file named on it is checked: a bad one stops the run at
// once with a message (exit 2 for a bad argument, 1 for an output that could not be written or a
// broken data file), never runs forever or exits 0 as if nothing had happened.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

struct BadRun {
  std::string name;
  std::vector<std::string> args;  // after --headless (and --save :memory: unless they name one)
  int status;
  std::string says;  // on stderr
};
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class BadArgument : public testing::TestWithParam<BadRun> {};

TEST_P(BadArgument, StopsWithAMessage) {
  const BadRun& c = GetParam();
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::vector<std::string> args{"--headless"};
  if (std::find(c.args.begin(), c.args.end(), "--save") == c.args.end())
    args.insert(args.end(), {"--save", ":memory:"});
  for (std::string a : c.args) {
    if (const auto at = a.find("$DIR"); at != std::string::npos) a.replace(at, 4, dir.path().string());
    args.push_back(a);
  }
  const GameRun r = runGame(dir, args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadArgument,
    testing::Values(
        BadRun{"NegativeFrames", {"--frames", "-1"}, 2, "--frames: expected a whole number"},
        BadRun{"FramesPast64Bits", {"--frames", "18446744073709551616"}, 2, "--frames: expected"},
        BadRun{"EmptyFrames", {"--frames", ""}, 2, "--frames: expected"},
        BadRun{"HexFrames", {"--frames", "0x10"}, 2, "got \"0x10\""},
        BadRun{"NanDt", {"--dt", "nan"}, 2, "--dt: expected seconds"},
        BadRun{"InfiniteDt", {"--dt", "inf"}, 2, "--dt: expected seconds"},
        BadRun{"ClockAtTheLimit", {"--clock", "9223372036854775807"}, 2, "--clock: expected ticks"},
        BadRun{"HugeSeed", {"--seed", "99999999999999999999999"}, 2, "--seed: expected"},
        BadRun{"SignedSeed", {"--seed", "-5"}, 2, "--seed: expected"},
        BadRun{"UnknownScene", {"--scene", "Moon"}, 2, "unknown scene \"Moon\""},
        BadRun{"BothWindowModes", {"--fullscreen", "--windowed"}, 2, "--fullscreen and --windowed exclude"},
        BadRun{"FullscreenHeadless", {"--fullscreen"}, 2, "--fullscreen needs a window"},
        BadRun{"WindowedHeadless", {"--windowed"}, 2, "--windowed needs a window"},
        BadRun{"InputIsADevice", {"--input", "/dev/zero"}, 2, "/dev/zero: is a device, FIFO or socket"},
        BadRun{"InputIsAFifo", {"--input", "$DIR/fifo"}, 2, "fifo: is a device, FIFO or socket"},
        BadRun{"InputIsAFolder", {"--input", "$DIR"}, 2, ": is a folder, not a file"},
        BadRun{"InputIsMissing", {"--input", "$DIR/none.txt"}, 2, "none.txt: no such file"},
        BadRun{
            "TraceOnAFullDisk", {"--frames", "5", "--trace", "/dev/full"}, 1, "trace could not be written"},
        BadRun{"TraceInAMissingFolder",
               {"--frames", "5", "--trace", "$DIR/none/trace.jsonl"},
               1,
               "/none/trace.jsonl: No such file or directory"},
        BadRun{"TraceUnderAFile",
               {"--frames", "5", "--trace", "$DIR/fifo/trace.jsonl"},
               1,
               "the trace cannot be written to"},
        BadRun{"TraceIsAFolder", {"--frames", "5", "--trace", "$DIR"}, 1, "the trace cannot be written to"},
        BadRun{"ScreenshotInAMissingFolder",
               {"--frames", "5", "--screenshot", "$DIR/none/shot.png@3"},
               1,
               "screenshot could not be written"},
        BadRun{"ScreenshotOnAFullDisk",
               {"--frames", "5", "--screenshot", "/dev/full@3"},
               1,
               "screenshot could not be written"},
        BadRun{"SaveInAFolderThatCannotBeMade",
               {"--frames", "5", "--save", "/dev/null/x/saved.db"},
               2,
               "--save: the folder /dev/null/x does not exist and cannot be made"}),
    [](const testing::TestParamInfo<BadRun>& i) { return i.param.name; });

// A trace in a folder the game may not write to is an output that cannot be written: exit 1
// before the first frame, with the reason. Root writes anyway, so the game runs as another user
// then.
TEST(UnwritableOutput, ATraceInAReadOnlyFolderExitsOne) {
  ScratchDir dir;
  const fs::path folder = dir.path() / "ro";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  const bool root = ::geteuid() == 0;
  if (root && !(reachableByAll(BRAKKALOR_BINARY) && reachableByAll(BRAKKALOR_DATA)))
    GTEST_SKIP() << "the game's folders are closed to other users; run from a clone others can read";
  if (root) ::setenv("BRAKKALOR_TEST_RUN_AS", "65534", 1);
  const GameRun r = runGame(dir, {"--headless", "--save", ":memory:", "--frames", "5", "--trace",
                                  (folder / "trace.jsonl").string()});
  ::unsetenv("BRAKKALOR_TEST_RUN_AS");
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the trace cannot be written to " + (folder / "trace.jsonl").string() +
                       ": Permission denied"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "") << "the run went on";
}

// A data folder whose files link to the real ones, except the one a case replaces.
class BadDataFile : public testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(BadDataFile, IsRefusedWithExitOneAndItsName) {
  const auto& [file, target] = GetParam();
  ScratchDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(BRAKKALOR_DATA))
    fs::create_symlink(entry.path(), data / entry.path().filename());
  fs::remove(data / file);
  if (target == "fifo") {
    ASSERT_EQ(::mkfifo((data / file).c_str(), 0600), 0);
  } else if (target == "big") {
    std::ofstream(data / file) << std::string((16u << 20) + 1, ' ');
  } else {
    fs::create_symlink(target, data / file);
  }
  const GameRun r =
      runGame(dir, {"--headless", "--save", ":memory:", "--frames", "3", "--data", data.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find((data / file).string() + ": "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no such file"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, BadDataFile,
                         testing::Values(std::pair{"catalogue.json", "/dev/zero"},
                                         std::pair{"quests.json", "fifo"},
                                         std::pair{"settings.json", "/dev/zero"},
                                         std::pair{"settings.json", "big"},
                                         std::pair{"catalogue.json", "big"}));

// The demo that runs where there is no display plays by itself; the player's save is not its to
// change, so it keeps its state in memory unless --save names a file.
TEST(HeadlessDemo, LeavesTheDefaultSaveAlone) {
  ScratchDir dir;
  const fs::path home = dir.path() / "xdg";
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  const GameRun r = runGame(dir, {"--frames", "240"}, {"DISPLAY", "WAYLAND_DISPLAY"});
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("running the headless demo"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(home / "brakkalor")) << "the demo wrote into the default save folder";
}

// DISPLAY naming no X server must not give a window nobody sees: the run says so and falls back.
TEST(HeadlessDemo, ADisplayWithNoServerFallsBackWithItsLine) {
  ScratchDir dir;
  ::setenv("DISPLAY", ":97", 1);
  const GameRun r = runGame(dir, {"--frames", "30", "--save", ":memory:"}, {"WAYLAND_DISPLAY"});
  ::unsetenv("DISPLAY");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("running the headless demo"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace brak::test
