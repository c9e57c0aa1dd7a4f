// The replay file: what is written reads back to the same run, and a broken or hostile text is
// refused with a message that names the line and the field. The keep rule: the best run of each
// level and the last 20 runs, within 2 MiB.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/desktop/replay_file.h"
#include "backends/desktop/replay_shelf.h"

namespace brak {
namespace {

Replay sampleReplay() {
  Replay r;
  r.rules = 1;
  r.game = "1.0.0";
  r.level = "City";
  r.car = 3;
  r.seed = 18446744073709551615ull;
  r.startFrame = 1204;
  r.dt = 1.0f / 60.0f;
  r.clock = 639159120000166667;
  r.random = {3674312685u, 487265508u, 2072095113u, 3007737738u};
  r.time.time = 12.016666928306222;
  r.time.realtimeSinceStartup = 20.1000001;
  r.time.frameCount = 1204;
  r.time.deltaTime = 0.016666668f;
  r.time.unscaledDeltaTime = 0.016666668f;
  r.timeScale = 1;
  r.accumulator = 0.0133333;
  r.held.keys[static_cast<std::size_t>(Key::Left)] = true;
  r.held.horizontal = -0.35f;
  r.state = {{"Best ScoreCity", 31}, {"Coins", 250}, {"locale", std::string("en")}};
  ReplayInput click;
  click.frame = 29;
  click.isKey = false;
  click.pointer.kind = PointerAction::Kind::Click;
  click.pointer.pointerId = 2;
  click.pointer.widget = "startButton";
  ReplayInput left;
  left.frame = 40;
  left.key = Key::Left;
  left.down = false;
  ReplayInput touch;
  touch.frame = 40;
  touch.isKey = false;
  touch.pointer.kind = PointerAction::Kind::Down;
  touch.pointer.position = {640.25f, 100.125f};
  touch.pointer.fromKey = true;
  r.inputs = {click, left, touch};
  r.endFrame = 988;
  r.score = 23;
  r.digest = 0x74b7c1a1efd7acb5ull;
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackToTheSameRun) {
  for (const bool window : {false, true}) {
    Replay r = sampleReplay();
    if (window)
      for (std::uint64_t f = 0; f <= r.endFrame; ++f)
        r.frameMicros.push_back(16000 + static_cast<std::uint32_t>(f % 900));
    const std::string text = writeReplay(r);
    const ReplayRead read = parseReplay(text);
    ASSERT_TRUE(read) << read.error;
    const Replay& b = read.replay;
    EXPECT_EQ(b.level, "City");
    EXPECT_EQ(b.car, 3);
    EXPECT_EQ(b.seed, r.seed);
    EXPECT_EQ(b.startFrame, 1204u);
    EXPECT_EQ(b.dt, r.dt);
    EXPECT_EQ(b.clock, r.clock);
    EXPECT_EQ(b.random, r.random);
    EXPECT_EQ(b.time.time, r.time.time);
    EXPECT_EQ(b.time.realtimeSinceStartup, r.time.realtimeSinceStartup);
    EXPECT_EQ(b.time.deltaTime, r.time.deltaTime);
    EXPECT_EQ(b.accumulator, r.accumulator);
    EXPECT_EQ(b.held.keys, r.held.keys);
    EXPECT_EQ(b.held.horizontal, r.held.horizontal);
    EXPECT_EQ(b.state, r.state);
    ASSERT_EQ(b.inputs.size(), 3u);
    EXPECT_EQ(b.inputs[0].pointer.widget, "startButton");
    EXPECT_EQ(b.inputs[0].pointer.pointerId, 2);
    EXPECT_EQ(b.inputs[1].frame, 40u);
    EXPECT_TRUE(b.inputs[1].isKey);
    EXPECT_FALSE(b.inputs[1].down);
    EXPECT_EQ(b.inputs[2].pointer.position.x, 640.25f);
    EXPECT_TRUE(b.inputs[2].pointer.fromKey);
    EXPECT_EQ(b.frameMicros, r.frameMicros);
    EXPECT_EQ(b.endFrame, 988u);
    EXPECT_EQ(b.score, 23);
    EXPECT_EQ(b.digest, r.digest);
    EXPECT_EQ(writeReplay(b), text);  // nothing is lost on the way
  }
}

// A window run paused by its focus going holds the application pause among its inputs: it must
// read back as that, not as another key (a replay would then press the wrong one).
TEST(ReplayFile, TheApplicationPauseReadsBackAsItself) {
  Replay r = sampleReplay();
  ReplayInput away;
  away.frame = 50;
  away.key = Key::AppPause;
  away.down = true;
  ReplayInput back = away;
  back.frame = 80;
  back.down = false;
  r.inputs.push_back(away);
  r.inputs.push_back(back);
  r.held.keys[static_cast<std::size_t>(Key::AppPause)] = true;
  const std::string text = writeReplay(r);
  EXPECT_NE(text.find("KAppPause+"), std::string::npos) << text;
  const ReplayRead read = parseReplay(text);
  ASSERT_TRUE(read) << read.error;
  ASSERT_EQ(read.replay.inputs.size(), 5u);
  EXPECT_EQ(read.replay.inputs[3].key, Key::AppPause);
  EXPECT_TRUE(read.replay.inputs[3].down);
  EXPECT_EQ(read.replay.inputs[4].key, Key::AppPause);
  EXPECT_FALSE(read.replay.inputs[4].down);
  EXPECT_EQ(read.replay.held.keys, r.held.keys);
}

TEST(ReplayFile, ManyDistinctInputsTakeTwoLettersEach) {
  Replay r = sampleReplay();
  r.inputs.clear();
  for (int i = 0; i < 300; ++i) {
    ReplayInput in;
    in.frame = static_cast<std::uint64_t>(i) * 2;
    in.isKey = false;
    in.pointer.kind = PointerAction::Kind::Move;
    in.pointer.position = {static_cast<float>(i), 3.5f};
    r.inputs.push_back(in);
  }
  const ReplayRead read = parseReplay(writeReplay(r));
  ASSERT_TRUE(read) << read.error;
  ASSERT_EQ(read.replay.inputs.size(), 300u);
  EXPECT_EQ(read.replay.inputs[299].pointer.position.x, 299.0f);
  EXPECT_EQ(read.replay.inputs[299].frame, 598u);
}

// Each row changes one thing in a good file and names what the message must hold.
TEST(ReplayFile, BrokenTextIsRefusedNamingTheLineAndTheField) {
  const std::string good = writeReplay(sampleReplay());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const std::string lastLine = good.substr(good.rfind('\n', good.size() - 2) + 1);
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {"", "empty"},
      {good.substr(0, good.size() - 10), "cut short"},
      {good.substr(0, good.size() - lastLine.size()), "end line is missing"},
      {good.substr(0, good.find('\n') + 1), "line 2"},
      {replaced("\"replay\":\"brakkalor\"", "\"replay\":\"other\""), "\"replay\""},
      {replaced("\"format\":1", "\"format\":7"), "\"format\""},
      {replaced("\"rules\":1", "\"rules\":-1"), "\"rules\""},
      {replaced("\"width\":1280", "\"width\":1e9"), "\"width\""},
      {replaced("\"dt\":", "\"dt\":-1,\"x\":"), "\"dt\""},
      {replaced("\"random\":[", "\"random\":[0,"), "\"random\""},
      {replaced("\"held\":[\"Left\"]", "\"held\":[\"Jump\"]"), "\"held\""},
      {replaced("\"Coins\":250", "\"Coins\":4294967296"), "\"state\""},
      {replaced("\"Coins\":250", "\"Coins\":[[[[[[1]]]]]]"), "nested deeper"},
      {replaced("c2:startButton", "x2:startButton"), "\"inputs\""},
      {replaced("\"seq\":\"0a 11bc\"", "\"seq\":\"0a 11bz\""), "\"seq\""},
      {replaced("\"seq\":\"0a 11bc\"", "\"seq\":\"0a 0bc\""), "\"seq\""},
      {replaced("\"end\":988", "\"end\":5"), "\"end\""},
      {replaced("\"digest\":\"74b7c1a1efd7acb5\"", "\"digest\":\"xyz\""), "\"digest\""},
      {replaced("\"score\":23", "\"score\":\"23\""), "\"score\""},
      {good + "{\"f\":1}\n", "after the end line"},
      {std::string(kMaxReplayBytes + 1, ' '), "larger than"},
      {replaced("{\"state\"", "not json {\"state\""), "line 2: not a JSON object"},
  };
  for (const auto& c : cases) {
    const ReplayRead read = parseReplay(c.text);
    EXPECT_FALSE(read) << c.says;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error << " / expected " << c.says;
  }
}

TEST(ReplayFile, AFileThatIsNoReplayIsNamedInTheMessage) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("brakkalor-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const ReplayRead missing = readReplay(dir / "none.jsonl");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.jsonl"), std::string::npos) << missing.error;
  const ReplayRead folder = readReplay(dir);
  EXPECT_FALSE(folder);
  std::filesystem::remove_all(dir);
}

class ReplayShelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("brakkalor-shelf-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::size_t count(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with(prefix)) ++n;
    return n;
  }
  std::filesystem::path dir;
};

TEST_F(ReplayShelfTest, KeepsTheLastTwentyAndEachLevelsBestWithinTheCapAfterAHundredRuns) {
  ReplayShelf shelf(dir);
  const char* levels[] = {"City", "Bridge", "Farmland", "Touge", "Rally", "Port", "Desert"};
  std::map<std::string, std::string> best;
  for (int run = 0; run < 100; ++run) {
    const std::string level = levels[run % 7];
    // Replays of every size up to the file cap, each telling which run it was.
    const std::size_t size = 1000 + static_cast<std::size_t>(run * 7919) % (kMaxReplayBytes - 1000);
    std::string text = "run " + std::to_string(run) + "\n";
    text.resize(size, 'x');
    const bool isBest = run % 11 == 0 || !best.count(level);
    ASSERT_TRUE(shelf.keep(level, text, isBest));
    if (isBest) best[level] = text;
    EXPECT_LE(shelf.totalBytes(), ReplayShelf::kMaxTotalBytes) << run;
  }
  EXPECT_LE(count("run-"), ReplayShelf::kLastRuns);
  EXPECT_GE(count("run-"), 1u);
  for (const auto& [level, text] : best) {
    const auto path = shelf.bestOf(level);
    ASSERT_FALSE(path.empty()) << level;
    std::ifstream in(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text) << level;
  }
  // The newest run is always there.
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000100.jsonl"));
}

TEST_F(ReplayShelfTest, SmallRunsKeepExactlyTheLastTwenty) {
  ReplayShelf shelf(dir);
  for (int run = 1; run <= 30; ++run)
    ASSERT_TRUE(shelf.keep("City", "run " + std::to_string(run) + "\n", false));
  EXPECT_EQ(count("run-"), 20u);
  EXPECT_FALSE(std::filesystem::exists(dir / "run-000010.jsonl"));
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000011.jsonl"));
  EXPECT_TRUE(shelf.bestOf("City").empty());
  EXPECT_FALSE(shelf.keep("../City", "x\n", true));  // a level name never leaves the folder
}

}  // namespace
}  // namespace brak
