// The session's log file: the previous session's log kept as .1, each line stamped and written
// whole, a session's log cut at its cap with one line that says so, a name that is no file
// refused without touching it; and the folder it lives in by the XDG rule.
#include "backends/desktop/log_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "backends/desktop/save_path.h"

namespace brak {
namespace {

namespace fs = std::filesystem;

// Each test works in an empty folder of its own: it opens a LogFile on a path there, writes a few
// lines and reads the file back through a separate stream. The LogFile is still open during those
// reads, so the tests also rely on a written line being visible on disk at once. Most checks strip
// the time stamp first and compare only the text. The last test needs no folder: it maps pairs of
// environment values to a path.
class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart, the test's name the tests of one run.
    dir_ = fs::temp_directory_path() / ("brakkalor-logfile-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& p) {
    // A missing file reads as an empty string, so lines() returns no entries and the size checks
    // catch it.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> lines(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(read(p));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // A line without its time stamp.
  static std::string text(const std::string& line) { return line.size() > 20 ? line.substr(20) : line; }

  fs::path dir_;
};

TEST_F(LogFileTest, KeepsThePreviousSessionsLogAsDotOne) {
  // In the third case .1 must end up holding "session two\n"; "session one\n" is gone, as only one
  // earlier session is kept.
  const struct {
    const char* name;
    const char* earlier;  // the log there before, or null
    const char* older;    // the .1 there before, or null
  } cases[] = {
      {"first session", nullptr, nullptr},
      {"second session", "session one\n", nullptr},
      {"third session", "session two\n", "session one\n"},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir_ / "state" / c.name;
    fs::create_directories(folder);
    const fs::path path = folder / "brakkalor.log";
    // The temporary stream closes at the end of the statement, so the old log is on disk before
    // open() looks for it.
    if (c.earlier) std::ofstream(path) << c.earlier;
    if (c.older) std::ofstream(folder / "brakkalor.log.1") << c.older;
    LogFile log;
    std::string why;
    ASSERT_TRUE(log.open(path, why)) << c.name << ": " << why;
    log.write("this session");
    const auto now = lines(path);
    // One line proves a fresh file: appending to "session two\n" would give two.
    ASSERT_EQ(now.size(), 1u) << c.name;
    EXPECT_EQ(text(now[0]), "this session") << c.name;
    if (c.earlier) {
      EXPECT_EQ(read(folder / "brakkalor.log.1"), c.earlier) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(folder / "brakkalor.log.1")) << c.name;
    }
  }
}

TEST_F(LogFileTest, MakesItsFolderAndStampsEachLineWithTheLocalTime) {
  // Neither "a" nor "a/b" exists yet, so open() has to make both levels.
  const fs::path path = dir_ / "a" / "b" / "brakkalor.log";
  LogFile log;
  std::string why;
  ASSERT_TRUE(log.open(path, why)) << why;
  log.write("one");
  log.write("游戏结束 two");
  const auto got = lines(path);
  ASSERT_EQ(got.size(), 2u);
  // The stamp is 19 characters and a blank, the 20 that text() cuts off.
  const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(got[0], m, stamped)) << got[0];
  EXPECT_EQ(m[1], "one");
  ASSERT_TRUE(std::regex_match(got[1], m, stamped)) << got[1];
  EXPECT_EQ(m[1], "游戏结束 two");
}

TEST_F(LogFileTest, StopsAtItsCapWithOneLineThatSaysSo) {
  const fs::path path = dir_ / "brakkalor.log";
  constexpr std::uint64_t kCap = 4096;
  LogFile log;
  std::string why;
  ASSERT_TRUE(log.open(path, why, kCap)) << why;
  const std::string line(60, 'x');
  // Each line takes 20 + 60 + 1 = 81 bytes: 50 of them make 4050, and a 51st would pass 4096 with
  // 4131.
  for (int i = 0; i < 200; ++i) log.write(line);  // 16 KiB asked for
  EXPECT_TRUE(log.cut());
  const auto got = lines(path);
  ASSERT_GE(got.size(), 2u);
  // Every line but the note must be whole, so the cap never splits one.
  for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(text(got[i]), line) << i;
  EXPECT_EQ(text(got.back()), "log: this session's log reached 4 KiB; its later lines are not kept");
  // The note may lie beyond the cap; the added 1 is its newline.
  EXPECT_LE(fs::file_size(path), kCap + got.back().size() + 1);
  // The slack of 100 exceeds one 81-byte line, so stopping before the line that would not fit
  // passes.
  EXPECT_GT(fs::file_size(path), kCap - 100) << "it stopped well before its cap";
  const auto size = fs::file_size(path);
  log.write("later");
  EXPECT_EQ(fs::file_size(path), size) << "a line was written past the note";
}

TEST_F(LogFileTest, RefusesANameThatIsNoFileAndLeavesItAlone) {
  std::ofstream(dir_ / "plain") << "x";
  fs::create_directories(dir_ / "folder.log" / "inside");
  const struct {
    const char* name;
    fs::path path;
    const char* why;
  } cases[] = {
      {"a folder under the log's name", dir_ / "folder.log", "is not a regular file"},
      {"a file where its folder belongs", dir_ / "plain" / "brakkalor.log", "cannot make the folder"},
  };
  for (const auto& c : cases) {
    LogFile log;
    std::string why;
    EXPECT_FALSE(log.open(c.path, why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    EXPECT_FALSE(log.isOpen()) << c.name;
    log.write("nowhere");  // a log that did not open drops its lines
  }
  // Moving the old log aside before checking its type would have renamed this folder to
  // folder.log.1.
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.log" / "inside"));
  EXPECT_FALSE(fs::exists(dir_ / "folder.log.1"));
}

// Only an absolute XDG value counts; unset, empty and relative ones fall back to the home folder,
// and without either the path is relative to the working directory.
TEST(StateDirTest, FollowsTheXdgRule) {
  const struct {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {"/s", "/h", "/s/brakkalor"},
      {nullptr, "/h", "/h/.local/state/brakkalor"},
      {"", "/h", "/h/.local/state/brakkalor"},
      {"relative", "/h", "/h/.local/state/brakkalor"},
      {nullptr, nullptr, "./brakkalor-state"},
  };
  // Null pointers are printed as "(unset)" because streaming a null C string is undefined.
  for (const auto& c : cases)
    EXPECT_EQ(stateDirFor(c.xdg, c.home), c.want)
        << "XDG_STATE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace brak
