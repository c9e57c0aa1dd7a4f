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
    // A fresh second of real time, so that earlier lines of this program do not count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1001));
    previous_ = setLogSink([this](std::string_view t) { lines.emplace_back(t); });
  }
  void TearDown() override { setLogSink(std::move(previous_)); }
  std::vector<std::string> lines;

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
  std::this_thread::sleep_for(std::chrono::milliseconds(1001));
  logLine("after the flood");
  ASSERT_EQ(lines.size(), 502u);
  EXPECT_EQ(lines[500], "log: 99500 lines dropped in one second");
  EXPECT_EQ(lines[501], "after the flood");
}

}  // namespace
}  // namespace brak
