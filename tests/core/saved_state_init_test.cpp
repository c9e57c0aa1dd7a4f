// The first-launch initialisation and the first-start reset: which keys they write, with which
// values, in which order, and which keys they leave alone.
#include "core/saved_state_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "engine/memory_store.h"
#include "platform/log.h"

namespace brak {
namespace {

// Passes every call to a MemoryStore and records each write, delete and save in order.
class RecordingStore final : public Store {
 public:
  // Reads go straight to inner and leave no entry, so an empty log proves that nothing was
  // written, deleted or saved, not that nothing was looked up.
  std::int32_t getInt(std::string_view key) override { return inner.getInt(key); }
  std::string getString(std::string_view key) override { return inner.getString(key); }
  bool hasKey(std::string_view key) override { return inner.hasKey(key); }
  void setInt(std::string_view key, std::int32_t value) override {
    inner.setInt(key, value);
    // Integers are logged bare and strings in quotes, so a number 0 under Coins gives Coins=0
    // while the text 0 would give Coins="0". A write of the wrong type therefore fails a
    // comparison.
    log.push_back(std::string(key) + "=" + std::to_string(value));
  }
  void setString(std::string_view key, std::string_view value) override {
    inner.setString(key, value);
    log.push_back(std::string(key) + "=\"" + std::string(value) + "\"");
  }
  void deleteKey(std::string_view key) override {
    inner.deleteKey(key);
    log.push_back("delete " + std::string(key));
  }
  // A save is not passed on to inner. It only leaves its mark in the log, where its position shows
  // which writes came before it.
  void save() override { log.push_back("save"); }

  // Public so that a test can prepare or alter the saved state through it without adding entries
  // to the log.
  MemoryStore inner;
  std::vector<std::string> log;
};

// Captures log lines for the life of the object.
class LogCapture {
 public:
  // setLogSink hands back the sink it replaces, which is kept for the destructor. The lambda holds
  // this object's address, and lines is declared before previous_ so that the vector exists by the
  // time the new sink can fill it.
  LogCapture() : previous_(setLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  // Without this the installed sink would go on writing into a destroyed object. Captures that
  // overlap have to end in the reverse order of their creation, or an outer one would be replaced
  // too early.
  ~LogCapture() { setLogSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

// A small catalogue in which cars and extras grow together, so that an index means the same car in
// both. Alpha, at index 0, is the one put in the Start group, and it is the car the tests expect
// to find unlocked.
Catalogue threeCars() {
  Catalogue c;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    LevelSettings s;
    s.carName = name;
    c.cars.push_back(s);
    c.extras.push_back({});
  }
  c.extras[0].group = CarGroup::Start;
  c.endCommon = 2;
  c.endRare = 3;
  c.endEpic = 3;
  return c;
}

// The order counts as well as the names, because the order tests append this list to the expected
// log as it stands. A key added here also changes the literal 14 in the fresh store's key count.
const std::vector<std::string> kBestScoreKeys = {
    "Best ScoreCity",      "Best ScoreBridge",     "Best ScoreFarmland",  "Best ScoreTouge",
    "Best ScoreWardesert", "Best ScoreZombieland", "Best ScoreDesert",    "Best ScoreRally",
    "Best ScorePort",      "Best ScoreAuBeach",    "Best ScoreRusWinter", "Best ScoreSurfSpot",
    "Best ScoreFormula1",  "Best ScoreSkyRocks"};

// --- first launch ---

TEST(FirstLaunchInit, FreshStoreWithTheGameDataEndsInTheNewPlayerState) {
  Loaded<GameData> data = loadGameData(BRAKKALOR_DATA);
  // Stops the test here when loading fails, since the next line reads through data.value. The
  // catalogue is then used by reference, so data has to stay alive to the end of the test.
  ASSERT_TRUE(data) << data.error;
  const Catalogue& c = data.value->catalogue;
  MemoryStore store;
  runFirstLaunchInit(store, c);

  // A fatal check, because the loop below and the total of 49 keys at the end both rest on this
  // number of cars.
  ASSERT_EQ(c.size(), 31);
  EXPECT_EQ(store.getInt("Car Unlock" + c.cars[0].carName), 1);
  for (int i = 1; i < c.size(); ++i) {
    const std::string key = "Car Unlock" + c.cars[static_cast<std::size_t>(i)].carName;
    // Presence is checked apart from the value, so the test does not depend on what reading an
    // absent key gives. The three hasKey checks further down do the same for the single keys that
    // hold 0.
    ASSERT_TRUE(store.hasKey(key)) << key;
    EXPECT_EQ(store.getInt(key), 0) << key;
  }
  for (const std::string& key : kBestScoreKeys) {
    ASSERT_TRUE(store.hasKey(key)) << key;
    EXPECT_EQ(store.getInt(key), 0) << key;
  }
  EXPECT_EQ(store.getInt("Current Car"), 0);
  EXPECT_EQ(store.getInt("TemporaryGift"), 0);
  EXPECT_EQ(store.getInt("FirstQuests"), 0);
  EXPECT_EQ(store.getInt("GameStartedFirstTime"), 1);
  EXPECT_TRUE(store.hasKey("Current Car"));
  EXPECT_TRUE(store.hasKey("TemporaryGift"));
  EXPECT_TRUE(store.hasKey("FirstQuests"));
  // 31 unlock flags, 14 best scores and the four keys above: nothing else.
  EXPECT_EQ(store.size(), 31u + 14u + 4u);
  // This initialisation writes the race count for the next lent car when it ends a loan, as the
  // TemporaryGiftAtMenu cases show. A fresh store has no loan to end.
  EXPECT_FALSE(store.hasKey("TemporaryGiftRaceCount"));
}

// The locked cars come first, then the best scores, then the starting car's flag and the single
// keys: 2 + 14 + 5 = 21 entries for three cars. Comparing the whole log also shows that this
// function does not call save, unlike setFirstStart.
TEST(FirstLaunchInit, WritesInOrderOnAFreshStore) {
  RecordingStore store;
  runFirstLaunchInit(store, threeCars());
  std::vector<std::string> expected = {"Car UnlockBeta=0", "Car UnlockGamma=0"};
  for (const std::string& key : kBestScoreKeys) expected.push_back(key + "=0");
  for (const char* w :
       {"Car UnlockAlpha=1", "GameStartedFirstTime=1", "Current Car=0", "TemporaryGift=0", "FirstQuests=0"}) {
    expected.push_back(w);
  }
  EXPECT_EQ(store.log, expected);
}

TEST(FirstLaunchInit, SecondRunRewritesNothingEvenAfterProgress) {
  RecordingStore store;
  const Catalogue c = threeCars();
  runFirstLaunchInit(store, c);
  // These writes go through inner, so they stand for play between two launches and stay out of the
  // log that is checked below.
  store.inner.setInt("Best ScoreTouge", 4200);
  store.inner.setInt("Car UnlockGamma", 1);
  // Car 2 is a legal choice only because Gamma was unlocked on the line before. With its flag
  // still 0 the second run would put Current Car back to 0, as the LockedCar case shows.
  store.inner.setInt("Current Car", 2);
  // The key stays present with the value 0, so this also shows that the second run goes by more
  // than a value of 1: it must not start the first-time experience again.
  store.inner.setInt("GameStartedFirstTime", 0);  // the first-time experience is over
  store.log.clear();

  runFirstLaunchInit(store, c);
  // The streamed message is evaluated only when the check fails, and then the log has at least one
  // entry, so front() is never called on an empty vector.
  EXPECT_TRUE(store.log.empty()) << store.log.front();
  EXPECT_EQ(store.inner.getInt("Best ScoreTouge"), 4200);
  EXPECT_EQ(store.inner.getInt("Car UnlockGamma"), 1);
  EXPECT_EQ(store.inner.getInt("Car UnlockBeta"), 0);
  EXPECT_EQ(store.inner.getInt("Current Car"), 2);
}

// One saved Current Car and what a second initialisation should do about it. An empty
// expectedWrites means that the stored choice stands.
struct CurrentCarCase {
  const char* name;
  std::optional<std::int32_t> currentCar;  // nullopt = absent
  std::int32_t unlockOfThatCar;            // written to the car's flag when it is in range
  std::vector<std::string> expectedWrites;
  // True for an index outside the catalogue, which is expected to log exactly one line. An absent
  // key or a locked car is put right without a word.
  bool logs;
};
// GoogleTest finds this overload by the argument's type and uses it to show the parameter. Without
// it a failure would print the struct as raw bytes.
void PrintTo(const CurrentCarCase& c, std::ostream* os) { *os << c.name; }

class CurrentCarRepair : public testing::TestWithParam<CurrentCarCase> {};

TEST_P(CurrentCarRepair, PointsAtAnUnlockedCar) {
  const CurrentCarCase& k = GetParam();
  RecordingStore store;
  const Catalogue c = threeCars();
  runFirstLaunchInit(store, c);  // initialised store: Alpha unlocked, Beta and Gamma locked
  // The first run has just written Current Car=0, so it has to go before the case applies.
  // Otherwise the Absent case would be a test of a stored 0.
  store.inner.deleteKey("Current Car");
  if (k.currentCar) {
    store.inner.setInt("Current Car", *k.currentCar);
    // The cases include -1, 3 and the largest int32, none of which may index the three cars. For
    // those there is no flag to write, and unlockOfThatCar is ignored.
    if (*k.currentCar >= 0 && *k.currentCar < 3) {
      store.inner.setInt("Car Unlock" + c.cars[static_cast<std::size_t>(*k.currentCar)].carName,
                         k.unlockOfThatCar);
    }
  }
  // Drops the entries of the set-up run. The log capture starts after it for the same reason, so
  // that both hold only what the second run did.
  store.log.clear();
  LogCapture logs;
  runFirstLaunchInit(store, c);
  EXPECT_EQ(store.log, k.expectedWrites);
  EXPECT_EQ(logs.lines.size(), k.logs ? 1u : 0u);
}

// Index 3 is the first one past three cars, and the largest int32 covers the far end. In
// StartingCarLocked the expected log has Current Car=0 alone: the value is written again although
// it was already 0, and Alpha's flag, which is present as 0, is not turned back to 1.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentCarRepair,
                         testing::Values(CurrentCarCase{"Absent", std::nullopt, 0, {"Current Car=0"}, false},
                                         CurrentCarCase{"LockedCar", 2, 0, {"Current Car=0"}, false},
                                         CurrentCarCase{"UnlockedCar", 2, 1, {}, false},
                                         // Only a flag of exactly 0 means locked.
                                         CurrentCarCase{"FlagTwoCountsAsUnlocked", 1, 2, {}, false},
                                         CurrentCarCase{"StartingCarLocked", 0, 0, {"Current Car=0"}, false},
                                         CurrentCarCase{"Negative", -1, 0, {"Current Car=0"}, true},
                                         CurrentCarCase{"PastTheCatalogue", 3, 0, {"Current Car=0"}, true},
                                         CurrentCarCase{"FarPastTheCatalogue",
                                                        std::numeric_limits<std::int32_t>::max(),
                                                        0,
                                                        {"Current Car=0"},
                                                        true}),
                         [](const testing::TestParamInfo<CurrentCarCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique within the suite, so the name of a
                           // new case has to keep to that.
                           return std::string(info.param.name);
                         });

// A saved state of the lent car and the writes that the next visit to the initialisation should
// make. The two optional fields tell an absent key from a stored 0.
struct TempGiftCase {
  const char* name;
  std::optional<std::int32_t> temporaryGift;
  std::int32_t raceCount;
  std::optional<std::int32_t> allTempCarShown;
  std::vector<std::string> expectedWrites;
};
void PrintTo(const TempGiftCase& c, std::ostream* os) { *os << c.name; }

class TemporaryGiftAtMenu : public testing::TestWithParam<TempGiftCase> {};

TEST_P(TemporaryGiftAtMenu, EndsALentCarAndSchedulesTheNext) {
  const TempGiftCase& k = GetParam();
  RecordingStore store;
  const Catalogue c = threeCars();
  runFirstLaunchInit(store, c);
  // The set-up run wrote TemporaryGift=0, so the key is removed first. The Absent case would
  // otherwise be the same as NoneLent.
  store.inner.deleteKey("TemporaryGift");
  if (k.temporaryGift) store.inner.setInt("TemporaryGift", *k.temporaryGift);
  store.inner.setInt("RaceCount", k.raceCount);
  // Stored only when the case gives a value, so that LentSixLater runs without the key and
  // LentShownFlagZero with a 0. Both must lead to the same gap.
  if (k.allTempCarShown) store.inner.setInt("AllTempCarShown", *k.allTempCarShown);
  store.log.clear();
  runFirstLaunchInit(store, c);
  EXPECT_EQ(store.log, k.expectedWrites);
}

// Only a TemporaryGift of 1 counts as a loan to end; 3 is left as it is. The next loan is set 6
// races on, 9 + 6 = 15, or 18 races on when AllTempCarShown is 1, 9 + 18 = 27. In the last case
// the count is 2 below the int32 maximum, so adding 18 would overflow, and the result has to stop
// at the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryGiftAtMenu,
    testing::Values(
        TempGiftCase{"Absent", std::nullopt, 9, std::nullopt, {"TemporaryGift=0"}},
        TempGiftCase{"NoneLent", 0, 9, std::nullopt, {}},
        TempGiftCase{"LentSixLater", 1, 9, std::nullopt, {"TemporaryGift=0", "TemporaryGiftRaceCount=15"}},
        TempGiftCase{"LentShownFlagZero", 1, 9, 0, {"TemporaryGift=0", "TemporaryGiftRaceCount=15"}},
        TempGiftCase{"LentAllShownEighteenLater", 1, 9, 1, {"TemporaryGift=0", "TemporaryGiftRaceCount=27"}},
        TempGiftCase{"NoCarLeftToLend", 3, 9, 1, {}},
        TempGiftCase{"HugeRaceCountSaturates",
                     1,
                     std::numeric_limits<std::int32_t>::max() - 2,
                     1,
                     {"TemporaryGift=0",
                      "TemporaryGiftRaceCount=" + std::to_string(std::numeric_limits<std::int32_t>::max())}}),
    [](const testing::TestParamInfo<TempGiftCase>& info) { return std::string(info.param.name); });

// FirstQuests is filled in when it is absent, but a count that is already there is progress and
// must survive each later launch.
TEST(FirstLaunchInit, KeepsAnExistingFirstQuestsCount) {
  RecordingStore store;
  const Catalogue c = threeCars();
  runFirstLaunchInit(store, c);
  store.inner.setInt("FirstQuests", 3);
  store.log.clear();
  runFirstLaunchInit(store, c);
  EXPECT_TRUE(store.log.empty());
  EXPECT_EQ(store.inner.getInt("FirstQuests"), 3);
}

TEST(FirstLaunchInit, EmptyCatalogueLogsAndDoesNotCrash) {
  RecordingStore store;
  LogCapture logs;
  runFirstLaunchInit(store, Catalogue{});
  // The writes that do not depend on a car still happen, so the store is marked as started even
  // when the catalogue has nothing in it.
  EXPECT_EQ(store.inner.getInt("GameStartedFirstTime"), 1);
  EXPECT_EQ(store.inner.getInt("Current Car"), 0);
  EXPECT_EQ(logs.lines.size(), 2u);  // no starting car; "Current Car" 0 names no car
}

// --- first-start reset ---

std::vector<QuestInfo> twoQuests() {
  // Only the tags are set, because they become part of the saved keys: QA gives Quest BeatenQA
  // and, for car 0, Car0QuestQACurrent.
  QuestInfo a;
  a.tag = "QA";
  QuestInfo b;
  b.tag = "QB";
  return {a, b};
}

TEST(FirstStartReset, WritesEverythingInOrderThenSaves) {
  RecordingStore store;
  const Catalogue c = threeCars();
  setFirstStart(store, 3, twoQuests(), c.cars);
  // The two gift times are deleted and not set to 0, since they are stored as text.
  // TemporaryGiftRaceCount=6 with RaceCount=0 keeps the same gap of six races as the menu uses.
  // Beta and Gamma each get an unlock flag and a ShownTempCar flag side by side, while Alpha gets
  // only its unlock flag, later on.
  std::vector<std::string> expected = {"delete LastEnter",
                                       "delete First Gift Time",
                                       "Gift Count=0",
                                       "Has Magnet=0",
                                       "Has Shield=0",
                                       "AllTempCarShown=0",
                                       "TutorialWallTapCount=0",
                                       "TemporaryGiftRaceCount=6",
                                       "TemporaryGift=0",
                                       "RaceCount=0",
                                       "GameStartedFirstTime=1",
                                       "ShownFirstTutorial=0",
                                       "Shown360Tutorial=0",
                                       "ShownWallTapTutorial=0",
                                       "ShownZombieTutorial=0",
                                       "FirstLaunchCoinReward=0",
                                       "Coins=0",
                                       "AdsShownCount=0",
                                       "Temp Magnet=0",
                                       "Race Count On Start Magnet Reward=0",
                                       "Temp Shield=0",
                                       "Race Count On Start Shield Reward=0",
                                       "Car UnlockBeta=0",
                                       "ShownTempCar Beta=0",
                                       "Car UnlockGamma=0",
                                       "ShownTempCar Gamma=0"};
  for (const std::string& key : kBestScoreKeys) expected.push_back(key + "=0");
  for (const char* w : {"Car UnlockAlpha=1", "Current Car=0", "Rate=0", "FirstQuests=0"})
    expected.push_back(w);
  // The reset writes all three keys for each pair of car and quest, so some keys come up more than
  // once: Car0Has Quest once per quest and Quest BeatenQA once per car. That makes 3 x 2 x 3 = 18
  // writes for 11 different keys, and the log has to show the repeats.
  for (int car = 0; car < 3; ++car) {
    for (const char* tag : {"QA", "QB"}) {
      const std::string i = std::to_string(car);
      expected.push_back("Car" + i + "Has Quest=0");
      expected.push_back(std::string("Quest Beaten") + tag + "=0");
      expected.push_back("Car" + i + "Quest" + tag + "Current=0");
    }
  }
  // A single save comes after the last write, so what is saved is the complete reset state.
  expected.push_back("save");
  EXPECT_EQ(store.log, expected);
}

TEST(FirstStartReset, LeavesRouletteQuestSelectionAndSettingsKeysAlone) {
  RecordingStore store;
  const Catalogue c = threeCars();
  // Every value is other than 0, so a key that was wrongly reset to 0 would show up in the loop
  // below.
  const std::pair<const char*, std::int32_t> kept[] = {{"RollCount", 12},
                                                       {"CommonCarRollCount", 7},
                                                       {"RareCarRollCount", 4},
                                                       {"EpicCarRollCount", 1},
                                                       {"Roulette Type", 2},
                                                       {"Roll Car", 2},
                                                       {"New", 1},
                                                       {"Current Quest", 3},
                                                       {"Car0Set Quest", 1},
                                                       {"Car2Set Quest", 4},
                                                       {"TempCar", 2},
                                                       {"Quality", 1},
                                                       {"Mute", 1},
                                                       {"Hardness", 2}};
  for (const auto& [key, value] : kept) store.inner.setInt(key, value);
  store.inner.setString("LastEnter", "638400000000000000");
  store.inner.setString("First Gift Time", "638400000000000001");
  store.inner.setInt("Coins", 950);
  store.inner.setInt("Car UnlockGamma", 1);

  setFirstStart(store, 3, twoQuests(), c.cars);
  for (const auto& [key, value] : kept) EXPECT_EQ(store.inner.getInt(key), value) << key;
  EXPECT_FALSE(store.inner.hasKey("LastEnter"));
  EXPECT_FALSE(store.inner.hasKey("First Gift Time"));
  EXPECT_EQ(store.inner.getInt("Coins"), 0);
  EXPECT_EQ(store.inner.getInt("Car UnlockGamma"), 0);
  // The starting car has no ShownTempCar flag at all, so the reset must not create one for Alpha.
  EXPECT_FALSE(store.inner.hasKey("ShownTempCar Alpha"));
}

TEST(FirstStartReset, CarsLengthBoundsTheUnlockResetOnly) {
  RecordingStore store;
  const Catalogue c = threeCars();
  store.inner.setInt("Car UnlockGamma", 1);
  // A length of 2 covers the indices 0 and 1, so Beta is locked again and Gamma, at index 2, keeps
  // the 1 it was given above.
  setFirstStart(store, 2, twoQuests(), c.cars);
  EXPECT_EQ(store.inner.getInt("Car UnlockGamma"), 1);
  EXPECT_EQ(store.inner.getInt("Car UnlockBeta"), 0);
  // Quest progress is reset for every car of the catalogue, whatever carsLength says.
  EXPECT_TRUE(store.inner.hasKey("Car2QuestQBCurrent"));
}

TEST(FirstStartReset, CarsLengthPastTheCatalogueIsClampedWithOneLogLine) {
  RecordingStore store;
  const Catalogue c = threeCars();
  LogCapture logs;
  // Cars 3 to 39 do not exist, and a loop that trusted 40 would read past the end of the vector.
  // The length is cut to 3 with one line in all, not one for each missing car, and the reset still
  // runs through to its save.
  setFirstStart(store, 40, twoQuests(), c.cars);
  EXPECT_EQ(logs.lines.size(), 1u);
  EXPECT_EQ(store.inner.getInt("Car UnlockGamma"), 0);
  EXPECT_EQ(store.log.back(), "save");
}

// --- the player's reset of their progress ---

std::vector<std::string> keysOf(const MemoryStore& store) {
  // Keys are copied out in the order in which forEach visits them. The callers compare the result
  // with a sorted vector and do not sort it themselves, so they rely on the store visiting its
  // keys in ascending order.
  std::vector<std::string> out;
  store.forEach([&](std::string_view key, const MemoryStore::Value&) { out.emplace_back(key); });
  return out;
}

// Every kind of key the game writes, each as a player's save holds it after some play: the reset
// takes exactly the progress and leaves the settings and key bindings, and the main menu's
// first-launch initialisation then writes the starting state as on a fresh store.
TEST(ResetProgress, TakesExactlyTheProgressAndKeepsTheSettingsAndKeyBindings) {
  const Catalogue cars = threeCars();
  std::vector<QuestInfo> quests(2);
  quests[0].tag = "Q1";
  quests[1].tag = "Q2";
  const std::vector<std::string> kept = {"Quality",       "Mute",       "ShowFPS",       "MusicVolume",
                                         "EffectsVolume", "Fullscreen", "Hardness",      "ColourBlindPalette",
                                         "ReducedMotion", "LargeText",  "SlowGameSpeed", "SteeringAssist"};
  const std::vector<std::string> keptText = {"locale",    "Key Steer Left", "Key Steer Right", "Key Back",
                                             "Key Pause", "Key Autopilot",  "Key Fullscreen"};
  // This list goes further than setFirstStart, which leaves the roll counts, Roulette Type, New,
  // Current Quest, Set Quest and TempCar alone. Cars appear by name in the unlock keys and by
  // index in the quest keys, and the keys for a car or quest are a sample of the possible
  // combinations.
  std::vector<std::string> gone = {"Coins",
                                   "Current Car",
                                   "AdsShownCount",
                                   "Has Magnet",
                                   "Has Shield",
                                   "RollCount",
                                   "CommonCarRollCount",
                                   "RareCarRollCount",
                                   "EpicCarRollCount",
                                   "Roulette Type",
                                   "Roll Car",
                                   "New",
                                   "RaceCount",
                                   "Current Quest",
                                   "FirstQuests",
                                   "Gift Count",
                                   "FirstLaunchCoinReward",
                                   "TemporaryGift",
                                   "TemporaryGiftRaceCount",
                                   "TempCar",
                                   "AllTempCarShown",
                                   "Temp Shield",
                                   "Race Count On Start Shield Reward",
                                   "Temp Magnet",
                                   "Race Count On Start Magnet Reward",
                                   "Rate",
                                   "GameStartedFirstTime",
                                   "ShownFirstTutorial",
                                   "Shown360Tutorial",
                                   "ShownWallTapTutorial",
                                   "ShownZombieTutorial",
                                   "TutorialWallTapCount",
                                   "Car UnlockAlpha",
                                   "Car UnlockBeta",
                                   "Car UnlockGamma",
                                   "ShownTempCar Beta",
                                   "ShownTempCar Gamma",
                                   "Car0Has Quest",
                                   "Car2Has Quest",
                                   "Car0Set Quest",
                                   "Car1Set Quest",
                                   "Car0QuestQ1Current",
                                   "Car2QuestQ2Current",
                                   "Quest BeatenQ1",
                                   "Quest BeatenQ2"};
  gone.insert(gone.end(), kBestScoreKeys.begin(), kBestScoreKeys.end());
  const std::vector<std::string> goneText = {"First Gift Time", "LastEnter"};

  MemoryStore store;
  for (const auto& k : kept) store.setInt(k, 1);
  for (const auto& k : keptText) store.setString(k, "J");
  for (const auto& k : gone) store.setInt(k, 7);
  for (const auto& k : goneText) store.setString(k, "638000000000000000");
  LogCapture log;
  // The return value counts the keys that were removed: 45 listed above, 14 best scores and 2 gift
  // times make 61. The log line checked below must give the same number.
  EXPECT_EQ(resetProgress(store, cars, quests), static_cast<int>(gone.size() + goneText.size()));

  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), keptText.begin(), keptText.end());
  // The order of the two lists above is arbitrary, so they are sorted to match the ascending order
  // of keysOf.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keysOf(store), expected);
  for (const auto& k : kept) EXPECT_EQ(store.getInt(k), 1) << k;
  for (const auto& k : keptText) EXPECT_EQ(store.getString(k), "J") << k;
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(std::to_string(gone.size() + goneText.size()) + " keys"), std::string::npos);

  // What the next main menu makes of it: the settings, and the state of a first launch.
  runFirstLaunchInit(store, cars);
  // An untouched store run through the same initialisation gives the expected state, so this check
  // follows any change in what a first launch writes.
  MemoryStore fresh;
  runFirstLaunchInit(fresh, cars);
  std::vector<std::string> afterMenu = keysOf(fresh);
  // The lists can simply be joined because no kept key is also written by the initialisation; a
  // shared key would appear twice here and once in the store. For three cars that is 21 new keys
  // and 19 kept ones, 40 in all.
  afterMenu.insert(afterMenu.end(), expected.begin(), expected.end());
  std::sort(afterMenu.begin(), afterMenu.end());
  EXPECT_EQ(keysOf(store), afterMenu);
  // Compares values for the keys of a first launch only. A leftover 7 from the save above would
  // fail here even though its key is expected.
  fresh.forEach([&](std::string_view key, const MemoryStore::Value&) {
    EXPECT_EQ(store.getInt(key), fresh.getInt(key)) << key;
  });
}

// A save that holds nothing to reset loses nothing and deletes nothing.
TEST(ResetProgress, DeletesOnlyKeysThatAreThere) {
  RecordingStore store;
  store.inner.setInt("Quality", 0);
  EXPECT_EQ(resetProgress(store, threeCars(), {}), 0);
  // The save is made even when no key was removed, and there is no delete entry for the keys that
  // were looked for and not found.
  EXPECT_EQ(store.log, std::vector<std::string>{"save"});
  EXPECT_EQ(store.inner.getInt("Quality"), 0);
}

}  // namespace
}  // namespace brak
