// The replay file: what is written reads back to the same run, and a broken or hostile text is
// refused with a message that names the line and the field. The keep rule: the best run of each
// level and the last 20 runs, within 2 MiB.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
  r.held.axis = -0.35f;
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

TEST(ReplayFile, EveryKeyIsWrittenByItsOwnNameAndReadBackAsItself) {
  // A gamepad's steering and the focus keys too: a key without its own name would come back as
  // another (a pad-steered run replayed as Escape presses).
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
    SCOPED_TRACE(k);
    Replay r = sampleReplay();
    r.held = {};
    r.held.keys[k] = true;
    ReplayInput in;
    in.frame = 40;
    in.key = static_cast<Key>(k);
    in.down = true;
    r.inputs = {in};
    const ReplayRead read = parseReplay(writeReplay(r));
    ASSERT_TRUE(read) << read.error;
    ASSERT_EQ(read.replay.inputs.size(), 1u);
    EXPECT_EQ(read.replay.inputs[0].key, static_cast<Key>(k));
    EXPECT_EQ(read.replay.held.keys, r.held.keys);
  }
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
    EXPECT_EQ(b.held.axis, r.held.axis);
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
    // x differs in each input, so no two are alike and 300 distinct ones need names, more than
    // single letters can give. The last sits at frame 299 * 2 = 598, still before the sample's end
    // at 988.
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
      {replaced("\"format\":2", "\"format\":7"), "\"format\""},
      {replaced("\"format\":2", "\"format\":0"), "\"format\""},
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

// A replay written by an earlier release, format 1: a touch run and a keyboard run play as they
// were recorded; a gamepad run, whose steering that format wrote as the Escape key, is refused.
TEST(ReplayFile, FormatOneFilesStillRead) {
  const std::string head =
      "{\"replay\":\"brakkalor\",\"format\":1,\"rules\":1,\"game\":\"1.0.0\",\"level\":\"City\",\"car\":0,"
      "\"seed\":3,\"startFrame\":1,\"width\":1280,\"height\":720,\"dt\":0.01666666753590107,"
      "\"clock\":639159120000166667,\"random\":[3674312685,487265508,2072095113,3007737738],"
      "\"time\":{\"time\":0.01666666753590107,\"realTime\":0.01666666753590107,\"frameCount\":1,"
      "\"deltaTime\":0.01666666753590107,\"unscaledDeltaTime\":0.01666666753590107,\"timeScale\":1.0,"
      "\"accumulator\":0.01666666753590107},\"held\":[],\"axis\":0.0}\n{\"state\":{\"Mute\":0}}\n";
  const std::string end = "{\"end\":349,\"score\":3,\"digest\":\"559cb0be3809a812\"}\n";
  const struct {
    const char* kind;
    std::string inputs;
    bool reads;
  } rows[] = {
      {"touch",
       "{\"inputs\":[\"c0:startButton\",\"d0:LeftButton\",\"u0:LeftButton\"]}\n{\"f\":29,\"seq\":\"0a 70b "
       "30c\"}\n",
       true},
      {"keyboard",
       "{\"inputs\":[\"c0:startButton\",\"KA+\",\"d1001!:LeftButton\",\"KA-\",\"u1001!:LeftButton\"]}\n"
       "{\"f\":29,\"seq\":\"0a 70bc 30de\"}\n",
       true},
      {"gamepad",
       "{\"inputs\":[\"c0:startButton\",\"KEscape+\",\"d2001!:RightButton\",\"KEscape-\",\"u2001!:"
       "RightButton\"]}\n"
       "{\"f\":29,\"seq\":\"0a 70bc 30de\"}\n",
       false},
      {"gamepad key name", "{\"inputs\":[\"KPadLeft+\"]}\n{\"f\":29,\"seq\":\"0a\"}\n", false},
  };
  for (const auto& r : rows) {
    const ReplayRead read = parseReplay(head + r.inputs + end);
    EXPECT_EQ(static_cast<bool>(read), r.reads) << r.kind << ": " << read.error;
    if (r.reads) {
      EXPECT_EQ(read.replay.endFrame, 349u) << r.kind;
      EXPECT_FALSE(read.replay.inputs.empty()) << r.kind;
    }
  }
  EXPECT_NE(parseReplay(head + rows[2].inputs + end).error.find("gamepad"), std::string::npos);
}

// Every input a device queues writes a token that reads back to the same input: the keys by
// their names (the gamepad's steering keys too) and each pointer source by its ids.
TEST(ReplayFile, EveryKeyAndEveryPointerSourceReadsBack) {
  Replay r = sampleReplay();
  r.inputs.clear();
  std::uint64_t frame = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
    ReplayInput in;
    in.frame = frame++;
    in.key = static_cast<Key>(k);
    in.down = true;
    r.inputs.push_back(in);
    r.held.keys[k] = k % 2 == 0;
  }
  for (const PointerIds& ids : kPointerIds)
    for (const int id : {ids.first, ids.last}) {
      ReplayInput in;
      in.frame = frame++;
      in.isKey = false;
      in.pointer.kind = PointerAction::Kind::Down;
      in.pointer.pointerId = id;
      in.pointer.fromKey = ids.source != PointerSource::Touch;
      in.pointer.widget = "LeftButton";
      r.inputs.push_back(in);
    }
  r.endFrame = frame;
  const ReplayRead read = parseReplay(writeReplay(r));
  ASSERT_TRUE(read) << read.error;
  ASSERT_EQ(read.replay.inputs.size(), r.inputs.size());
  for (std::size_t i = 0; i < r.inputs.size(); ++i) {
    EXPECT_EQ(read.replay.inputs[i].isKey, r.inputs[i].isKey) << i;
    EXPECT_EQ(read.replay.inputs[i].key, r.inputs[i].key) << i;
    EXPECT_EQ(read.replay.inputs[i].pointer.pointerId, r.inputs[i].pointer.pointerId) << i;
  }
  EXPECT_EQ(read.replay.held.keys, r.held.keys);
}

// The size cap is 144 KiB, and the message says so in KiB.
TEST(ReplayFile, AFileOverTheCapNamesTheCapInKiB) {
  const auto file =
      std::filesystem::temp_directory_path() / ("brakkalor-big-" + std::to_string(::getpid()) + ".jsonl");
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(145u << 10, 'x');
  }
  const ReplayRead read = readReplay(file);
  std::filesystem::remove(file);
  EXPECT_FALSE(read);
  EXPECT_NE(read.error.find("larger than 144 KiB"), std::string::npos) << read.error;
  EXPECT_NE(parseReplay(std::string(145u << 10, 'x')).error.find("larger than 144 KiB"), std::string::npos);
}

TEST(ReplayFile, AFileThatIsNoReplayIsNamedInTheMessage) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("brakkalor-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const ReplayRead missing = readReplay(dir / "none.jsonl");
  // EXPECT rather than ASSERT, so a failure still reaches the remove_all at the end.
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.jsonl"), std::string::npos) << missing.error;
  // The path exists but is a folder; it must be refused rather than taken for an empty file.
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
    // Clears what an earlier process with the same id may have left. The folder is not created
    // here: the shelf must do that before count runs, as directory_iterator throws on a missing
    // path.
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
    // Pads to the chosen size, which lies from 1000 to kMaxReplayBytes - 1: run 0 gets 1000 bytes,
    // run 1 gets 8919.
    text.resize(size, 'x');
    // A level's first run counts as its best, then any run divisible by 11. City is best at run 0
    // and again at run 77, which must replace the first.
    const bool isBest = run % 11 == 0 || !best.count(level);
    ASSERT_TRUE(shelf.keep(level, text, isBest));
    if (isBest) best[level] = text;
    // Checked after each keep, since an overshoot that a later run trims away would not show at
    // the end.
    EXPECT_LE(shelf.totalBytes(), ReplayShelf::kMaxTotalBytes) << run;
  }
  // An upper bound only: large runs can reach the byte cap before there are twenty of them.
  EXPECT_LE(count("run-"), ReplayShelf::kLastRuns);
  EXPECT_GE(count("run-"), 1u);
  for (const auto& [level, text] : best) {
    const auto path = shelf.bestOf(level);
    ASSERT_FALSE(path.empty()) << level;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration.
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text) << level;
  }
  // The newest run is always there.
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000100.jsonl"));
}

// These texts are tiny, so only the count decides: of files 1 to 30, the first ten go and 11 is
// the oldest left.
TEST_F(ReplayShelfTest, SmallRunsKeepExactlyTheLastTwenty) {
  ReplayShelf shelf(dir);
  for (int run = 1; run <= 30; ++run)
    ASSERT_TRUE(shelf.keep("City", "run " + std::to_string(run) + "\n", false));
  EXPECT_EQ(count("run-"), 20u);
  EXPECT_FALSE(std::filesystem::exists(dir / "run-000010.jsonl"));
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000011.jsonl"));
  // No run was marked as best, so there is no path to give.
  EXPECT_TRUE(shelf.bestOf("City").empty());
  EXPECT_FALSE(shelf.keep("../City", "x\n", true));  // a level name never leaves the folder
}

// A symbolic link where the game might put a temporary file is never written through.
TEST_F(ReplayShelfTest, ALinkInTheFolderIsNeverWrittenThrough) {
  std::filesystem::create_directories(dir);
  const auto target = dir.parent_path() / (dir.filename().string() + "-target");
  { std::ofstream(target) << "precious\n"; }
  std::filesystem::create_symlink(target, dir / "run-000001.jsonl.part");
  std::filesystem::create_symlink(target, dir / "best-City.jsonl.part");
  ReplayShelf shelf(dir);
  ASSERT_TRUE(shelf.keep("City", "the run\n", true));
  std::ifstream in(target);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(target);
  EXPECT_EQ(kept, "precious\n");
  std::ifstream run(dir / "run-000001.jsonl");
  const std::string written((std::istreambuf_iterator<char>(run)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "the run\n");
  EXPECT_FALSE(shelf.bestOf("City").empty());
}

// Names that do not fit the numbering (too many digits, or a number at its very end) never stop
// the history: the last twenty runs stay, each in a file of its own.
TEST_F(ReplayShelfTest, RunNumbersOutOfBoundsNeverCollapseTheHistory) {
  for (const char* stray :
       {"run-999999999999.jsonl", "run-99999999999999999999.jsonl", "run-0000000000001.jsonl"}) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / stray) << "stray\n";
    ReplayShelf shelf(dir);
    for (int run = 1; run <= 25; ++run)
      ASSERT_TRUE(shelf.keep("City", "run " + std::to_string(run) + "\n", false));
    std::set<std::string> texts;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.starts_with("run ")) texts.insert(text);
    }
    EXPECT_EQ(texts.size(), ReplayShelf::kLastRuns) << stray;
    EXPECT_EQ(texts.count("run 25\n"), 1u) << stray;
    EXPECT_EQ(texts.count("run 6\n"), 1u) << stray;
  }
}

// The folder is listed once: the shelf then lives in memory, so files that other programs put in
// the folder later (or a folder full of them) cost nothing per finished run.
TEST_F(ReplayShelfTest, TheFolderIsListedOnceASession) {
  ReplayShelf shelf(dir);
  ASSERT_TRUE(shelf.keep("City", "run 1\n", true));
  const auto before = shelf.totalBytes();
  // Written behind the shelf's back: this session neither counts nor prunes them.
  std::ofstream(dir / "run-000500.jsonl") << "from elsewhere\n";
  std::ofstream(dir / "best-Bridge.jsonl") << "from elsewhere\n";
  EXPECT_EQ(shelf.totalBytes(), before);
  EXPECT_TRUE(shelf.bestOf("Bridge").empty());
  ASSERT_TRUE(shelf.keep("City", "run 2\n", false));
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000002.jsonl"));
  // A new session lists the folder again and sees them.
  ReplayShelf next(dir);
  EXPECT_FALSE(next.bestOf("Bridge").empty());
  ASSERT_TRUE(next.keep("City", "run 3\n", false));
  EXPECT_TRUE(std::filesystem::exists(dir / "run-000501.jsonl"));
}

}  // namespace
}  // namespace brak
