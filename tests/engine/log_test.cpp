// Log lines from outside the game are made printable and bounded, and floods are held back.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace brak {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh second of the log's clock, so that earlier lines of this program do not count.
    setLogClock(start_ += 100);
    previous_ = setLogSink([this](std::string_view t) { lines.emplace_back(t); });
  }
  void TearDown() override {
    clearLogClock();
    setLogSink(std::move(previous_));
  }
  std::vector<std::string> lines;
  double now() const { return start_; }
  inline static double start_ = 0;  // seconds of the log's clock at the test's start

 private:
  LogSink previous_;
};

TEST_F(LogTest, EscapesControlCharactersAndBytesThatAreNotUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain line", "plain line"},
      {"two\nlines", "two\\nlines"},
      {"bell\a and escape \x1b[2J", "bell\\x07 and escape \\x1b[2J"},
      {"tab\there", "tab\\there"},
      {"delete \x7f", "delete \\x7f"},
      {"ключ 車 🚗", "ключ 車 🚗"},                               // valid UTF-8 stays
      {"cut \xe2\x82", "cut \\xe2\\x82"},                       // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},             // an overlong '/'
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},  // UTF-16 surrogates are not UTF-8
      {std::string("nul\0inside", 10), "nul\\x00inside"},
  };
  for (const Case& c : cases) {
    lines.clear();
    logLine(c.in);
    ASSERT_EQ(lines.size(), 1u) << c.out;
    EXPECT_EQ(lines[0], c.out);
  }
}

TEST_F(LogTest, ALongLineIsCutWithACount) {
  logLine(std::string(5000, 'x'));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(kMaxLogLineBytes, 'x') + "... (4000 more bytes)");
}

TEST_F(LogTest, ARepeatedLineBecomesACount) {
  for (int i = 0; i < 1000; ++i) logLine("the layer said nothing useful");
  logLine("something else");
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "the layer said nothing useful");
  EXPECT_EQ(lines[20], "log: the line before repeated 980 more times");
  EXPECT_EQ(lines[21], "something else");
}

TEST_F(LogTest, AFloodOfDifferentLinesIsCappedAndCounted) {
  for (int i = 0; i < 100000; ++i) logLine("random line " + std::to_string(i));
  EXPECT_EQ(lines.size(), 500u);
  setLogClock(now() + 1);
  logLine("after the flood");
  ASSERT_EQ(lines.size(), 502u);
  EXPECT_EQ(lines[500], "log: 99500 lines dropped in one second");
  EXPECT_EQ(lines[501], "after the flood");
}

// The second that the limits count is one of the clock the game gives, never of the wall clock:
// a run played faster or slower than real time holds back the same lines.
TEST_F(LogTest, TheWindowFollowsTheGivenClockNotTheWallClock) {
  for (int i = 0; i < 600; ++i) logLine("flood " + std::to_string(i));
  ASSERT_EQ(lines.size(), 500u);
  struct Step {
    double clock;     // seconds after the test's start
    bool sleep;       // a second and more of wall-clock time passes first
    std::size_t out;  // lines written for the next one logged, with any count before it
  } steps[] = {
      {0.0, true, 0},  // the wall clock moved on, the game's did not: still the flood's second
      {0.5, false, 0}, {0.999, true, 0},
      {1.0, false, 2},  // a second of the game's clock: the count of the dropped lines, then the line
      {1.2, false, 1}, {0.3, false, 1},  // the clock went back (a new run): a fresh second
  };
  for (const Step& s : steps) {
    if (s.sleep) std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    setLogClock(now() + s.clock);
    const std::size_t before = lines.size();
    logLine("at " + std::to_string(s.clock));
    EXPECT_EQ(lines.size() - before, s.out) << "at " << s.clock;
  }
  ASSERT_EQ(lines.size(), 504u);
  EXPECT_EQ(lines[500], "log: 103 lines dropped in one second");
  EXPECT_EQ(lines[501], "at 1.000000");
}

TEST_F(LogTest, RepeatsAreCountedPerSecondOfTheGivenClock) {
  // Two seconds of the game's clock in no time at all: twenty repeats pass in each.
  for (int second = 0; second < 2; ++second) {
    setLogClock(now() + second);
    for (int i = 0; i < 30; ++i) logLine("the same line");
  }
  logLine("another line");
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[20], "log: the line before repeated 10 more times");
  EXPECT_EQ(lines[41], "log: the line before repeated 10 more times");
  EXPECT_EQ(lines[42], "another line");
}

// Without a clock given (tools and tests that run no frames) the limits count seconds of the
// steady clock.
TEST_F(LogTest, WithoutAGivenClockTheSteadyClockCounts) {
  clearLogClock();
  std::this_thread::sleep_for(std::chrono::milliseconds(1001));
  for (int i = 0; i < 600; ++i) logLine("steady " + std::to_string(i));
  EXPECT_EQ(lines.size(), 500u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1001));
  logLine("a second later");
  ASSERT_EQ(lines.size(), 502u);
  EXPECT_EQ(lines[500], "log: 100 lines dropped in one second");
}

}  // namespace
}  // namespace brak
