// The level table: every level row builds its scene with what its kind needs (a leaderboard, a
// sky, music, a spawner and road templates of its road's kind), and a row that lacks one of them
// is named and gets no scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/levels.h"
#include "content/scenes.h"
#include "core/level_info.h"
#include "services/brakkalor_gps.h"
#include "support/game_data.h"
#include "support/log_capture.h"
#include "track/spawner_tuning.h"

namespace brak::test {
namespace {

// Both registries are filled in the constructor body, once the members exist, from the shared game
// data. Each test that needs the full game makes its own const instance, so nothing one test
// registers reaches another.
struct Registered {
  SceneRegistry scenes;
  TemplateLibrary templates;
  Registered() { content::registerAll(scenes, templates, gameData(), "MainMenu"); }
};

// Runs both checks on one row and returns their sentences in a single list, those about the scene
// first and those about the templates after. An empty list means the row has passed both.
std::vector<std::string> problemsOf(const LevelInfo& row, const TemplateLibrary& templates) {
  std::vector<std::string> out = content::levelSceneProblems(row);
  for (std::string& p : content::levelTemplateProblems(row, templates, gameData()))
    out.push_back(std::move(p));
  return out;
}

// Puts "; " after each sentence, the last included, so "a" and "b" give "a; b; " and an empty list
// gives an empty string. It serves only the failure message of the bad row test.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "; ";
  return out;
}

TEST(LevelTable, EveryRowBuildsItsSceneWithWhatItsKindNeeds) {
  const Registered game;
  // These hold the scene and leaderboard names met so far, so that a repeat shows up across rows.
  std::set<std::string_view> scenes, boards;
  for (const LevelInfo& row : kLevelInfos) {
    SCOPED_TRACE(std::string(row.scene));
    // Comparing with an empty vector, rather than asking whether the list is empty, makes a
    // failure print the sentences themselves.
    EXPECT_EQ(problemsOf(row, game.templates), std::vector<std::string>{});
    EXPECT_NE(game.scenes.find(row.scene), nullptr);
    // The lookups must lead back to the same row: its scene name to its level, and that level to
    // its leaderboard.
    EXPECT_EQ(levelFromName(row.scene), row.level);
    EXPECT_EQ(leaderboardOf(row.level), row.leaderboard);
    // insert gives false in second when the name is already in the set, so of two rows that share
    // one, the later is reported, under its own trace.
    EXPECT_TRUE(scenes.insert(row.scene).second) << "two rows share a scene";
    EXPECT_TRUE(boards.insert(row.leaderboard).second) << "two levels share a leaderboard";
  }
  // The menu is a scene but not a level, so looking it up by name must give null.
  EXPECT_EQ(levelInfo("MainMenu"), nullptr);
}

// The templates count of a copies rule holds what the spawner's rows make of it: as many copies
// as its most obstacles, at every difficulty's own rows.
TEST(LevelTable, CopiesCountsAreTheSpawnerRowsMostObstacles) {
  for (const LevelInfo& row : kLevelInfos) {
    const LevelTemplates& t = row.templates;
    // The count is checked for these three rules alone; a row with any other rule is passed over.
    if (t.copies != ObstacleCopies::CopyI && t.copies != ObstacleCopies::Pairs &&
        t.copies != ObstacleCopies::RunsOfThree)
      continue;
    const SpawnerTuning& spawner = spawnerTuning(row.level);
    // The larger of the two difficulties decides: counts of 2 and 3 require exactly 3, so a figure
    // that is too high fails as well as one that is too low.
    EXPECT_EQ(t.mostCopies, std::max(spawner.fewRaces.count, spawner.manyRaces.count)) << row.scene;
  }
}

constexpr auto kStraight = RoadKind::Straight;
constexpr auto kWinding = RoadKind::Winding;
constexpr auto kBuild = kWindingRoadBuild;

// A faulty row with what the checks must say about it. The text in why only labels the trace, and
// problems holds fragments of the sentences, not whole ones.
struct BadRow {
  const char* why;
  LevelInfo row;
  // Every sentence names one of these parts, and every part is named.
  std::vector<std::string> problems;
};

// A field left out keeps its default, which is how most rows come to lack something. The rows
// borrow real levels, except the last, whose level number is one past the end of Levels and so has
// no entry in the other tables.
const BadRow kBadRows[] = {
    {"no leaderboard",
     {.level = Levels::City, .scene = "NoBoard", .titleKey = "levelCity"},
     {"no leaderboard id"}},
    {"no name key",
     {.level = Levels::City, .scene = "NoKey", .leaderboard = "board_nokey"},
     {"no localisation key"}},
    {"no scene name",
     {.level = Levels::City, .titleKey = "levelCity", .leaderboard = "board_noname"},
     {"no scene name"}},
    {"winding without the winding road build",
     {.level = Levels::Touge,
      .scene = "BareTouge",
      .titleKey = "levelTouge",
      .leaderboard = "board_bare",
      .road = kWinding,
      .templates = {.copies = ObstacleCopies::Winding}},
     {"winding build of its road templates"}},
    {"winding without the winding copies",
     {.level = Levels::Touge,
      .scene = "CopiedTouge",
      .titleKey = "levelTouge",
      .leaderboard = "board_copied",
      .road = kWinding,
      .templates = {.roadBuild = kBuild}},
     {"winding obstacle copies"}},
    {"a winding build that no template has",
     {.level = Levels::Touge,
      .scene = "BentTouge",
      .titleKey = "levelTouge",
      .leaderboard = "board_bent",
      .road = kWinding,
      .templates = {.copies = ObstacleCopies::Winding, .roadBuild = "@bent"}},
     {"winding build", "drives it but has no road template \"road/", "@bent\""}},
    {"a straight road on a winding spawner",
     {.level = Levels::Touge,
      .scene = "FlatTouge",
      .titleKey = "levelTouge",
      .leaderboard = "board_flat",
      .road = kStraight},
     {"spawner's strategy disagree"}},
    {"the rally rules on Touge's spawner",
     {.level = Levels::Touge,
      .scene = "RallyTouge",
      .titleKey = "levelTouge",
      .leaderboard = "board_rt",
      .road = RoadKind::Rally,
      .templates = {.copies = ObstacleCopies::Winding, .roadBuild = kBuild}},
     {"spawner's strategy disagree"}},
    {"a straight road laying winding builds",
     {.level = Levels::City,
      .scene = "WoundCity",
      .titleKey = "levelCity",
      .leaderboard = "board_wound",
      .templates = {.roadBuild = kBuild}},
     {"straight road lays its road templates as they are"}},
    {"copy i of template i without a count",
     {.level = Levels::Desert,
      .scene = "CountlessDesert",
      .titleKey = "levelDesert",
      .leaderboard = "board_countless",
      .templates = {.copies = ObstacleCopies::CopyI}},
     {"most copies"}},
    {"a fifteenth level with no sky, music or spawner",
     {.level = static_cast<Levels>(kLevelCount),
      .scene = "Level15",
      .titleKey = "level15",
      .leaderboard = "board_15"},
     {"no sky", "no style", "not in Levels"}},
};

TEST(LevelTable, NamesWhatABadRowLacks) {
  const Registered game;
  for (const BadRow& bad : kBadRows) {
    SCOPED_TRACE(bad.why);
    const std::vector<std::string> got = problemsOf(bad.row, game.templates);
    // A plain substring search, so one sentence can answer several fragments. The @bent row uses
    // this: its fragments stand on either side of the road's name, which the test leaves open.
    auto names = [](const std::string& sentence, const std::string& part) {
      return sentence.find(part) != std::string::npos;
    };
    // The match is checked both ways. This loop fails on a sentence nobody expected, the next on
    // an expected fragment that no sentence holds.
    for (const std::string& sentence : got)
      EXPECT_TRUE(std::any_of(bad.problems.begin(), bad.problems.end(),
                              [&](const std::string& part) { return names(sentence, part); }))
          << "unexpected: " << sentence;
    for (const std::string& part : bad.problems)
      EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                              [&](const std::string& sentence) { return names(sentence, part); }))
          << "missing: " << part << " in " << joined(got);
  }
}

TEST(LevelTable, ABadRowGetsNoSceneAndTheOthersDo) {
  // The bad rows stand between two good ones, so if registration stopped at the first bad row,
  // Rally would be missing from the names below.
  std::vector<LevelInfo> rows = {kLevelInfos[0]};
  for (const BadRow& bad : kBadRows) rows.push_back(bad.row);
  // Indexing by the enum value relies on the table being in the order of Levels.
  rows.push_back(kLevelInfos[static_cast<std::size_t>(Levels::Rally)]);

  SceneRegistry scenes;
  TemplateLibrary templates;
  // The capture has to exist before registration, which is when the lines it looks for are logged.
  LogCapture log;
  content::registerLevelScenes(scenes, templates, gameData(), rows);
  // The whole list is compared, so a scene registered for any bad row fails here, even the one
  // with an empty name.
  EXPECT_EQ(scenes.names(), (std::vector<std::string>{"City", "Rally"}));
  EXPECT_TRUE(log.contains("Levels: NoBoard: the level has no leaderboard id"));
  EXPECT_TRUE(log.contains("Levels: Level15: the music table has no style for it"));
}

}  // namespace
}  // namespace brak::test
