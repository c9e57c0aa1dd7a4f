// The per-level tuning of the level spawner: every number and switch in which one level's track
// differs from another's, one row per level. City's row is the defaults below, and every other
// row states only where its level differs from City; the spawner reads its row instead of
// carrying literals, and the strategies that differ in kind (winding roads, Rally, Farmland) are
// picked by the row's `strategy`. What the level is (its scene, road kind and the templates it
// asks of a car) is its level row's (core/level_info.h).
#pragma once

#include <array>
#include <string_view>

#include "core/types.h"
#include "platform/math.h"

namespace brak {

// How a level's spawner differs in kind from the reference.
enum class SpawnerStrategy : std::uint8_t {
  Reference,  // the City spawner with its row's numbers
  Farmland,   // tractor levels for one-template cars
  Touge,      // a winding road: lane bands, the lone-coin rule
  Rally,      // a winding road with reversed segments and hidden obstacles, no coins
};

// Where the hiding coins go on avoidance levels: middle gap + m rows.
enum class HidingCoins : std::uint8_t {
  Spread,      // m = 10, 12, 14, 16
  SlotNumber,  // m = 5, 6, 7, 8
  LaneBands,   // the coin band of the winding roads
  None,        // no coins at all
};

// The local Euler rotation given to a recycled obstacle tagged "Obstacle".
struct ObstacleSpin {
  bool apply = true;  // false: the rotation is left alone
  bool randomX = true;
  bool randomZ = false;
  Vec3 angles{0, 90, 90};  // degrees; a random axis replaces its value by 0 to 360
};

struct ObstacleRows {
  int distance = 20;  // `obstacleDistance`
  int count = 10;     // cycling obstacles
};

struct SpawnerTuning {
  Levels level = Levels::City;
  const char* variant = "SpawnManagerCity";  // the spawner's name for this level
  SpawnerStrategy strategy = SpawnerStrategy::Reference;
  float bound = 14;                // `commonObstaclesBound` (B)
  ObstacleRows fewRaces{20, 10};   // while races are below 6
  ObstacleRows manyRaces{15, 10};  // from 6 races
  float threshold = 5;             // past `beginObstacle`, an avoidance row is recycled
  // Wall-tap rows: false = -B to 0 / 0 to B; true = both position flags set with the inner
  // bound `wallTapInner` (the rows then lie from -`bound` to -`wallTapInner` and back).
  bool narrowWallTapRows = false;
  float wallTapInner = 0;
  ObstacleSpin spin;
  float turn360X = 9;         // the turn-360 pickup's across-road range, +-
  float magnetDivisor = 130;  // 0: no magnet
  int coinRows = 2;           // rows beyond the given position of a plain coin (0: none)
  // From the level row's templates: the ring's road template (Farmland: 1 if the car has two),
  // how the obstacles are copied and the template OfTemplate copies (the spawner may change it).
  int roadTemplate = 0;
  ObstacleCopies copies = ObstacleCopies::OfTemplate;
  int obstacleTemplate = 0;
  bool rotateCopies = false;  // copies made with `copyRotation` (local Euler)
  Vec3 copyRotation{};
  bool shuffle = false;  // the obstacles' cycling order is shuffled at start
  HidingCoins hidingCoins = HidingCoins::Spread;
  bool checkMagnetOnCheckShield = false;
  bool wallTapTutorialMove = true;
  Vec3 carPosition{0, 0.53f, 0};

  // The level's own rows of this run, and those the difficulty plays (see `hardnessRows`).
  ObstacleRows rows(int raceCount) const { return raceCount < 6 ? fewRaces : manyRaces; }
  ObstacleRows rows(int raceCount, int hardness) const;
};

inline constexpr int kSpawnerTuningCount = kLevelCount;

// One row per level, in `Levels` order.
const std::array<SpawnerTuning, kSpawnerTuningCount>& spawnerTunings();
// The row of a level; an out-of-range value gives the City row.
const SpawnerTuning& spawnerTuning(Levels level);
// Whether a strategy lays a winding road, which its level row's road kind must say too.
constexpr bool windingStrategy(SpawnerStrategy s) {
  return s == SpawnerStrategy::Touge || s == SpawnerStrategy::Rally;
}

// The difficulty, saved as "Hardness" by the main menu: 0 easy (what a save that never chose one
// reads), 1 normal, 2 hard. Each is the base spawner's obstacle rows; every level plays its own
// rows with their spacing scaled as the difficulty's spacing is to easy's (rounded to whole road
// units, never below 1), and as many obstacles as reach at least as far ahead as its own rows
// do, so that no obstacle appears nearer than on easy. Easy plays every level's rows as they are.
inline constexpr std::array<ObstacleRows, 3> kHardnessRows{{{20, 8}, {15, 10}, {10, 13}}};
// The difficulty a saved value plays: 0, 1 or 2 as saved, any other value as 1.
constexpr int playedHardness(int saved) {
  return saved >= 0 && saved < static_cast<int>(kHardnessRows.size()) ? saved : 1;
}
// The same, logging one line for a value that is not 0, 1 or 2.
int hardnessLevel(int saved);
// A level's rows at difficulty `hardness` (0 to 2).
ObstacleRows hardnessRows(ObstacleRows own, int hardness);

// Lane bands of the winding roads: by t = distance travelled - `begin`, the x range of a
// recycled obstacle and of a coin or power-up.
struct LaneBand {
  float obstacleMin, obstacleMax;
  float coinMin, coinMax;
};
const LaneBand& laneBand(float t);

// The hiding-coin multiplier of `slot` (5 to 8) on avoidance levels.
int hidingCoinRows(HidingCoins kind, int slot);

}  // namespace brak
