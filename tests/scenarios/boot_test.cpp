// Whole-game headless runs from boot to the main menu: the saved state a fresh install and a
// second visit leave behind, the trace, determinism, and how bad input stops the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/sqlite_store.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

// Starts the built game as a child process in a scratch folder and judges it from outside: exit
// status, the JSON summary on standard output, messages on standard error, the trace file and the
// SQLite save. The expected first-visit state is built from the same shipped catalogue the game
// loads, so the car keys follow the data. Where a test boots more than once on one save, order
// matters: the first boot creates the state, the test edits it through the store, and the next
// boot must read it.
const Catalogue& shippedCatalogue() {
  // Loaded on the first call and kept for the life of the process, so the returned reference stays
  // valid. A failed load throws, which fails the test that asked with the loader's message.
  static const GameData data = [] {
    auto loaded = loadGameData(BRAKKALOR_DATA);
    if (!loaded) throw std::runtime_error(loaded.error);
    return *loaded.value;
  }();
  return data.catalogue;
}

// Every integer key the first visit must leave, with its value.
std::map<std::string, int> firstLaunchState() {
  std::map<std::string, int> want;
  const auto& cars = shippedCatalogue().cars;
  // Only the first car starts unlocked: three cars would give 1, 0, 0.
  for (std::size_t i = 0; i < cars.size(); ++i) want[keys::carUnlock(cars[i].carName)] = i == 0 ? 1 : 0;
  for (int l = 0; l < kLevelCount; ++l) want[keys::bestScore(static_cast<Levels>(l))] = 0;
  want[std::string(keys::kCurrentCar)] = 0;
  want[std::string(keys::kTemporaryGift)] = 0;
  want[std::string(keys::kFirstQuests)] = 0;
  want[std::string(keys::kQuality)] = 2;
  want[std::string(keys::kGameStartedFirstTime)] = 1;
  return want;
}

// Opens the save file the way the game does, to read or to prepare it.
std::unique_ptr<SqliteStore> openSave(const std::string& path) {
  ManualClock clock{kUnixEpochTicks};
  return SqliteStore::open(path, clock);
}

// Tests that call boot() repeatedly reuse one save path, so each later boot sees what the earlier
// one stored.
class BootScenario : public ::testing::Test {
 protected:
  GameRun boot(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--save", save, "--frames", "120", "--trace", trace};
    args.insert(args.end(), extra.begin(), extra.end());
    return runGame(dir, args);
  }
  // Must stay ahead of the two paths: members are initialised in declaration order and both are
  // built from dir.
  ScratchDir dir;
  std::string save = dir / "saved_state.db";
  std::string trace = dir / "trace.jsonl";
};

TEST_F(BootScenario, AFreshInstallReachesTheMenuWithTheFirstLaunchStateSavedAndTraced) {
  const GameRun run = boot();
  ASSERT_EQ(run.status, 0) << run.err;

  const auto summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary.at("frames"), 120);
  EXPECT_EQ(summary.at("scene"), "MainMenu");
  EXPECT_EQ(summary.at("coins"), 0);

  const auto frames = readTrace(trace);
  // One trace record is expected per frame. The assertion also guards the back() call below
  // against an empty trace.
  ASSERT_EQ(frames.size(), 120u);
  EXPECT_EQ(frames.back().at("scene"), "MainMenu");
  const auto events = traceEvents(frames);
  EXPECT_NE(std::find(events.begin(), events.end(), "scene:MainMenu"), events.end());

  const auto want = firstLaunchState();
  auto store = openSave(save);
  for (const auto& [key, value] : want) {
    // Many of the wanted values are 0, so presence is checked separately from the value. The trace
    // must show the same write as an event, in the form save:key=value.
    EXPECT_TRUE(store->hasKey(key)) << key;
    EXPECT_EQ(store->getInt(key), value) << key;
    const std::string event = "save:" + key + "=" + std::to_string(value);
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
  }
}

TEST_F(BootScenario, ASecondVisitKeepsWhatTheFirstSavedAndThePlayerEarned) {
  ASSERT_EQ(boot().status, 0);
  const auto& cars = shippedCatalogue().cars;
  // Car 4 is unlocked together with being made the current car, because a current car that is
  // still locked would be reset to 0 at boot.
  const std::string owned = keys::carUnlock(cars[4].carName);
  const std::string best = keys::bestScore(Levels::City);
  {
    // The inner scope destroys this store before the second boot opens the same file.
    auto store = openSave(save);
    store->setInt(owned, 1);
    store->setInt(best, 4321);
    store->setInt(keys::kCurrentCar, 4);
    store->setInt(keys::kQuality, 5);
  }
  const GameRun run = boot();
  ASSERT_EQ(run.status, 0) << run.err;

  // Starting from the first-visit values and overriding four of them also proves that the second
  // boot leaves the remaining keys unchanged.
  auto want = firstLaunchState();
  want[owned] = 1;
  want[best] = 4321;
  want[std::string(keys::kCurrentCar)] = 4;
  want[std::string(keys::kQuality)] = 5;
  auto store = openSave(save);
  for (const auto& [key, value] : want) EXPECT_EQ(store->getInt(key), value) << key;

  // Nothing of the first-visit block is written again, except car 0's unlock, which the menu
  // asserts every visit with the value it already holds.
  const std::string car0 = keys::carUnlock(cars[0].carName);
  for (const auto& e : traceEvents(readTrace(trace))) {
    if (e.rfind("save:", 0) != 0) continue;
    // Skips the five characters of "save:" and stops before the equals sign: in "save:Best
    // ScoreCity=4321" the sign is at index 19, so 14 characters are taken, giving "Best
    // ScoreCity".
    const std::string key = e.substr(5, e.find('=') - 5);
    if (key == car0) continue;
    // rfind with position 0 matches only at the start, so it serves as a prefix test. Writes to
    // keys outside this list, such as the current car, are let through.
    EXPECT_TRUE(key.rfind(keys::kCarUnlockPrefix, 0) != 0 && key.rfind(keys::kBestScorePrefix, 0) != 0 &&
                key != keys::kGameStartedFirstTime && key != keys::kQuality)
        << e;
  }
}

TEST_F(BootScenario, ALockedOrUnknownCurrentCarIsResetToTheStartingCar) {
  ASSERT_EQ(boot().status, 0);
  for (int current : {7, 99, -3}) {
    // The temporary store is gone at the end of this statement, before the game opens the file.
    // After the first boot only car 0 is unlocked, so each of these indexes must fall back to 0.
    openSave(save)->setInt(keys::kCurrentCar, current);
    ASSERT_EQ(boot().status, 0);
    EXPECT_EQ(openSave(save)->getInt(keys::kCurrentCar), 0) << current;
  }
}

TEST_F(BootScenario, TheSameSeedAndInputGiveTheSameTraceByteForByte) {
  const std::string input = dir / "input.txt";
  std::ofstream(input) << "# a few taps and keys at the menu\n"
                          "5 key Left down\n20 key Left up\n30 click coinText\n40 down Title\n41 up Title\n";
  // The menu with scripted input, and a City run the autopilot plays: obstacles, coins and
  // pickups are placed by random draws, and the car's crash ends the run at a seeded moment.
  const std::vector<std::vector<std::string>> runs{
      {"--seed", "1234", "--frames", "90", "--input", input},
      {"--seed", "77", "--frames", "1500", "--scene", "City", "--autopilot"}};
  for (const auto& extra : runs) {
    std::vector<std::size_t> hashes;
    for (const char* name : {"a.jsonl", "b.jsonl"}) {
      const std::string path = dir / name;
      // Both runs must start without a save. If the first run's file stayed, the second would be a
      // return visit, would skip the first-launch writes and so trace different events.
      std::filesystem::remove(save);
      std::vector<std::string> args{"--headless", "--save", save, "--trace", path};
      args.insert(args.end(), extra.begin(), extra.end());
      const GameRun run = runGame(dir, args);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string text = readText(path);
      // Two empty traces would hash alike and pass the comparison below.
      ASSERT_FALSE(text.empty());
      hashes.push_back(std::hash<std::string>{}(text));
    }
    EXPECT_EQ(hashes[0], hashes[1]) << extra[1];
  }
}

TEST_F(BootScenario, WithoutADisplayTheDemoShowsTheAutopilotDrivingACityRun) {
  // No --headless here: the switch to the demo is itself under test, so the run is started without
  // either display variable.
  const GameRun run = runGame(dir, {"--save", save, "--frames", "900"}, {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("running the headless demo"), std::string::npos) << run.err;
  const auto summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary.at("scene"), "City");
  EXPECT_GT(summary.at("score").get<int>(), 0) << "the autopilot passed no obstacle";
}

struct BadStartCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> errMentions;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
  // raw bytes of the struct.
  friend void PrintTo(const BadStartCase& r, std::ostream* os) { *os << r.name; }
};

class BadStart : public ::testing::TestWithParam<BadStartCase> {};

TEST_P(BadStart, StopsWithTheStatusAndAMessageThatSaysWhy) {
  ScratchDir dir;
  const BadStartCase& c = GetParam();
  std::vector<std::string> args;
  // The first character is read unconditionally, so no argument in the table may be empty. Names
  // such as "@absent.txt" and "@nowhere" are expanded too but never created, which is what makes
  // them missing.
  for (const auto& a : c.args) {
    // "@name" is a file of the scratch folder, prepared below.
    args.push_back(a.front() == '@' ? dir / a.substr(1) : a);
  }
  // The fault is on the third line, after a comment and a valid key event. The comment counts as a
  // line, hence the ":3" expected in the message.
  std::ofstream(dir / "bad-input.txt") << "# fine\n0 key Left down\n12 jump high\n";
  std::filesystem::create_directories(dir / "broken-data");
  for (const char* f : {"catalogue.json", "quests.json"})
    std::filesystem::copy_file(std::filesystem::path(BRAKKALOR_DATA) / f, dir.path() / "broken-data" / f);
  {
    // The second car takes the first car's name.
    auto j = nlohmann::json::parse(readText(dir / "broken-data/catalogue.json"));
    // Index 1 is the second car, and the expected message counts from zero as well, so it says
    // "car 1".
    j["cars"][1]["carName"] = j["cars"][0]["carName"];
    std::ofstream(dir / "broken-data/catalogue.json") << j.dump(2);
  }

  const GameRun run = runGame(dir, args);
  EXPECT_EQ(run.status, c.status) << run.err;
  for (const auto& m : c.errMentions) {
    // Expanded the same way as the arguments: "@bad-input.txt:3" becomes the scratch path of the
    // file followed by ":3".
    const std::string want = m.front() == '@' ? dir / m.substr(1) : m;
    EXPECT_NE(run.err.find(want), std::string::npos) << "stderr lacks \"" << want << "\":\n" << run.err;
  }
}

// Bad options and input scripts exit with 2, faults in the data folder with 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStart,
    ::testing::Values(
        BadStartCase{"UnknownOption", {"--headless", "--bogus"}, 2, {"--bogus", "usage: brakkalor"}},
        BadStartCase{
            "FramesNotANumber", {"--headless", "--frames", "many"}, 2, {"--frames", "usage: brakkalor"}},
        BadStartCase{"FrameTimeOutOfRange", {"--headless", "--dt", "0"}, 2, {"--dt", "usage: brakkalor"}},
        BadStartCase{"BadInputLine",
                     {"--headless", "--save", ":memory:", "--input", "@bad-input.txt"},
                     2,
                     {"@bad-input.txt:3", "jump"}},
        BadStartCase{"MissingInputFile",
                     {"--headless", "--save", ":memory:", "--input", "@absent.txt"},
                     2,
                     {"@absent.txt"}},
        BadStartCase{"DuplicateCarName",
                     {"--headless", "--save", ":memory:", "--data", "@broken-data"},
                     1,
                     {"catalogue.json", "car 1", "must be unique"}},
        BadStartCase{"MissingDataFolder",
                     {"--headless", "--save", ":memory:", "--data", "@nowhere"},
                     1,
                     {"catalogue.json"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brak::test
