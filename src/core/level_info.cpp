// The lookups and checks of the level rows; the rows themselves are in the header, where they
// can be read at compile time.
#include "core/level_info.h"

namespace brak {
namespace {

// levelInfo(Levels) uses the enum value as an index into kLevelInfos, so a row out of place would
// hand one level another's facts. The assertion below turns that into a build error.
constexpr bool rowsInLevelsOrder() {
  for (std::size_t i = 0; i < kLevelInfos.size(); ++i)
    if (static_cast<std::size_t>(kLevelInfos[i].level) != i) return false;
  return true;
}
static_assert(rowsInLevelsOrder(), "a level row out of Levels order");

}  // namespace

// Matches the whole name, case included. The pointer leads into the constant table, so it stays
// valid for the whole program and must not be freed.
const LevelInfo* levelInfo(std::string_view scene) {
  for (const LevelInfo& row : kLevelInfos)
    if (row.scene == scene) return &row;
  return nullptr;
}

std::optional<Levels> levelFromName(std::string_view name) {
  if (const LevelInfo* row = levelInfo(name)) return row->level;
  return std::nullopt;
}

// Counts for the largest number of copies, so that no copy asks for a template the car lacks.
int obstacleTemplatesNeeded(const LevelTemplates& t) {
  switch (t.copies) {
    case ObstacleCopies::CopyI:
      return t.mostCopies;
    case ObstacleCopies::Pairs:
      // Rounds up, so an odd last copy still has its template: 8 copies need 4 templates, 7 also
      // need 4.
      return (t.mostCopies + 1) / 2;
    case ObstacleCopies::RunsOfThree:
      // Rounds up as well: 10 copies need (10 + 2) / 3 = 4 templates, the fourth used once.
      return (t.mostCopies + 2) / 3;
    case ObstacleCopies::OfTemplate:
      // The index counts from 0, so copying template 2 takes a car with 3 templates.
      return t.obstacle + 1;
    case ObstacleCopies::Winding:
      // Winding copies go through however many templates the car has, so one is enough.
      break;
  }
  return 1;
}

// Words the same cases as obstacleTemplatesNeeded; a change to a rule there needs its text changed
// here.
std::string obstacleTemplatesWhy(const LevelTemplates& t) {
  const std::string most = std::to_string(t.mostCopies);
  switch (t.copies) {
    case ObstacleCopies::CopyI:
      return "copy i of template i for up to " + most + " obstacles";
    case ObstacleCopies::Pairs:
      return "two copies of each template for " + most + " obstacles";
    case ObstacleCopies::RunsOfThree:
      return "runs of three for " + most + " obstacles";
    case ObstacleCopies::OfTemplate:
      return "its obstacles are copies of template " + std::to_string(t.obstacle) +
             (t.loneTractor ? ", or one tractor alone" : "");
    case ObstacleCopies::Winding:
      break;
  }
  return "copies of every template in order";
}

// Gathers the problems instead of stopping at the first, so one call shows all that these checks
// find in the row.
std::vector<std::string> levelRowProblems(const LevelInfo& row) {
  std::vector<std::string> out;
  const LevelTemplates& t = row.templates;
  if (row.scene.empty()) out.push_back("the level has no scene name");
  if (row.titleKey.empty()) out.push_back("the level has no localisation key for its name");
  if (row.leaderboard.empty()) out.push_back("the level has no leaderboard id");
  if (isWinding(row.road)) {
    if (t.roadBuild != kWindingRoadBuild)
      out.push_back("a winding road lays the winding build of its road templates (\"" +
                    std::string(kWindingRoadBuild) + "\")");
    if (t.copies != ObstacleCopies::Winding)
      out.push_back("a winding road makes the winding obstacle copies");
  } else {
    if (!t.roadBuild.empty()) out.push_back("a straight road lays its road templates as they are");
    if (t.copies == ObstacleCopies::Winding) out.push_back("the winding obstacle copies need a winding road");
  }
  const bool counted = t.copies == ObstacleCopies::CopyI || t.copies == ObstacleCopies::Pairs ||
                       t.copies == ObstacleCopies::RunsOfThree;
  // With mostCopies at 0, the three counted rules would come out as needing 0 templates, and the
  // car check would ask for nothing.
  if (counted && t.mostCopies <= 0) out.push_back("its obstacle copies need the most copies its rows make");
  if (t.road < 0 || t.obstacle < 0) out.push_back("a template index below 0");
  return out;
}

}  // namespace brak
