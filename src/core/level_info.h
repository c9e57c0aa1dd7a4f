// The levels: one row per level with every fact about it that more than one folder reads (its
// scene, its name's localisation key, its leaderboard, the kind of road it has, the templates its
// spawner asks of a car and the run's per-level extras). Every folder reads a level's row instead
// of comparing scene names or keeping a list in level order. The numbers of its track are the
// spawner's row (track/spawner_tuning.h), its sky and music content's tables, each keyed by the
// level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brak {

enum class Levels : int {
  City = 0,
  Bridge = 1,
  Farmland = 2,
  Touge = 3,
  Wardesert = 4,
  Zombieland = 5,
  Desert = 6,
  Rally = 7,
  Port = 8,
  AuBeach = 9,
  RusWinter = 10,
  SurfSpot = 11,
  Formula1 = 12,
  SkyRocks = 13,
};
inline constexpr int kLevelCount = 14;

// How a level's road differs in kind; everything outside the spawner that a road changes reads it.
enum class RoadKind : std::uint8_t {
  Straight,  // segments of the car's road templates with wall-tap segments; the music plays at once
  Winding,   // the mountain road: every template in a ring, the lane bands; the music and the tyre
             // smoke start with the run, the steering keeps its speed through the bends
  Rally,     // a winding dirt road with its own rules: slower start, no shield, score traded for
             // coins at the finish
};
constexpr bool isWinding(RoadKind road) { return road != RoadKind::Straight; }

// How the avoidance obstacles are made from the car's obstacle templates.
enum class ObstacleCopies : std::uint8_t {
  OfTemplate,   // copies of template `obstacle` (Farmland: 2, or 0 on tractor levels)
  CopyI,        // copy i of template i (Desert)
  Pairs,        // templates 0, 0, 1, 1, 2, 2, 3, 3 (Port)
  RunsOfThree,  // 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, back to 0 after the car's last template (AuBeach)
  Winding,      // (count) copies of every template in order; those of template 0 cycle
};

// The road templates of a winding level are laid in their winding build: the template's name with
// this suffix (content registers one for every road template of the catalogue).
inline constexpr std::string_view kWindingRoadBuild = "@winding";

// The templates a level's spawner asks of the car that drives it.
struct LevelTemplates {
  int road = 0;  // the ring's road template when the car has it (else its first)
  ObstacleCopies copies = ObstacleCopies::OfTemplate;
  int obstacle = 0;              // the template that OfTemplate copies
  int mostCopies = 0;            // CopyI, Pairs, RunsOfThree: the most avoidance copies the rows make
  bool loneTractor = false;      // a car with a single obstacle template drives it as a tractor level
  std::string_view roadBuild{};  // the build of each road template laid: empty (as it is) or winding
};

struct LevelInfo {
  Levels level = Levels::City;
  // The scene's name, which is also the level's name in saved keys ("Best ScoreCity"), in the
  // catalogue's level lists and in the trace.
  std::string_view scene{};
  std::string_view titleKey{};     // the localisation key of its name as the interface shows it
  std::string_view leaderboard{};  // the leaderboard its scores go to
  RoadKind road = RoadKind::Straight;
  LevelTemplates templates{};
  bool zombieTutorial = false;  // its first run (once per save) shows the zombie tutorial
  bool geese = false;           // geese cackle at times through a run
};

// One row per level, in `Levels` order. A row states what differs from the defaults above.
// clang-format off
inline constexpr std::array<LevelInfo, kLevelCount> kLevelInfos{{
    {.level = Levels::City, .scene = "City", .titleKey = "levelCity",
     .leaderboard = "leaderboard_city_level"},
    {.level = Levels::Bridge, .scene = "Bridge", .titleKey = "levelBridge",
     .leaderboard = "leaderboard_bridge_level",
     .templates = {.road = 1, .obstacle = 1}},
    {.level = Levels::Farmland, .scene = "Farmland", .titleKey = "levelFarmland",
     .leaderboard = "leaderboard_farmland_level",
     .templates = {.road = 1, .obstacle = 2, .loneTractor = true}},
    {.level = Levels::Touge, .scene = "Touge", .titleKey = "levelTouge",
     .leaderboard = "leaderboard_touge_level", .road = RoadKind::Winding,
     .templates = {.copies = ObstacleCopies::Winding, .roadBuild = kWindingRoadBuild}},
    {.level = Levels::Wardesert, .scene = "Wardesert", .titleKey = "levelWardesert",
     .leaderboard = "leaderboard_wardesert_level"},
    {.level = Levels::Zombieland, .scene = "Zombieland", .titleKey = "levelZombieland",
     .leaderboard = "leaderboard_zombieland_level", .zombieTutorial = true},
    {.level = Levels::Desert, .scene = "Desert", .titleKey = "levelDesert",
     .leaderboard = "leaderboard_desert_level",
     .templates = {.copies = ObstacleCopies::CopyI, .mostCopies = 6}},
    {.level = Levels::Rally, .scene = "Rally", .titleKey = "levelRally",
     .leaderboard = "leaderboard_rally_level", .road = RoadKind::Rally,
     .templates = {.copies = ObstacleCopies::Winding, .roadBuild = kWindingRoadBuild}},
    {.level = Levels::Port, .scene = "Port", .titleKey = "levelPort",
     .leaderboard = "leaderboard_port_level",
     .templates = {.copies = ObstacleCopies::Pairs, .mostCopies = 8}},
    {.level = Levels::AuBeach, .scene = "AuBeach", .titleKey = "levelAuBeach",
     .leaderboard = "leaderboard_beach_level",
     .templates = {.copies = ObstacleCopies::RunsOfThree, .mostCopies = 10}},
    {.level = Levels::RusWinter, .scene = "RusWinter", .titleKey = "levelRusWinter",
     .leaderboard = "leaderboard_winter_level"},
    {.level = Levels::SurfSpot, .scene = "SurfSpot", .titleKey = "levelSurfSpot",
     .leaderboard = "leaderboard_surfer_level"},
    {.level = Levels::Formula1, .scene = "Formula1", .titleKey = "levelFormula1",
     .leaderboard = "leaderboard_monzo_level"},
    {.level = Levels::SkyRocks, .scene = "SkyRocks", .titleKey = "levelSkyRocks",
     .leaderboard = "leaderboard_sky_rocks_level", .geese = true},
}};
// clang-format on

// The row of a level (a value outside `Levels` is a programmer error).
constexpr const LevelInfo& levelInfo(Levels l) { return kLevelInfos[static_cast<std::size_t>(l)]; }
// The row whose scene is `scene`, or null for a scene that is not a level.
const LevelInfo* levelInfo(std::string_view scene);
std::optional<Levels> levelFromName(std::string_view name);

constexpr std::string_view levelName(Levels l) { return levelInfo(l).scene; }
constexpr std::string_view levelTitleKey(Levels l) { return levelInfo(l).titleKey; }
// The level names in `Levels` order, as the catalogue's level lists spell them.
inline constexpr std::array<std::string_view, kLevelCount> kLevelNames = [] {
  std::array<std::string_view, kLevelCount> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kLevelInfos[i].scene;
  return names;
}();

// How many obstacle templates a car needs for its avoidance copies on a level (collect-mode
// cars have a rule of their own), and why in a few words. A lone-tractor level also takes a car
// with one template.
int obstacleTemplatesNeeded(const LevelTemplates& t);
std::string obstacleTemplatesWhy(const LevelTemplates& t);

// What a row lacks for the level to be played, one sentence each: a scene name, a localisation
// key or a leaderboard; on a winding road the winding build of the road templates and the winding
// copies; the copy count of the rules that need one. Empty when the row is complete.
std::vector<std::string> levelRowProblems(const LevelInfo& row);

}  // namespace brak
