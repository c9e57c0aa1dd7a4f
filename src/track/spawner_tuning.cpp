// The rows of the level spawner, one per level. Each row starts from the City row (the defaults
// of `SpawnerTuning`) with the templates of its level row, and states only what its level
// changes, in the order of the row's fields.
#include "track/spawner_tuning.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace brak {
namespace {

using S = SpawnerStrategy;
using H = HidingCoins;

// With `apply` false the angles are ignored, so they can stay empty.
constexpr ObstacleSpin kNoSpin{false, false, false, {}};
// Both random flags are off, so all three angles apply as given. The braces fill `ObstacleSpin` by
// position and must follow its field order.
constexpr ObstacleSpin fixedSpin(float x, float y, float z) { return {true, false, false, {x, y, z}}; }

// Works in two passes: the loop gives every row City's defaults plus its own level and templates,
// then the blocks below overwrite single fields. The blocks must come second, or the loop would
// undo any template they set.
constexpr std::array<SpawnerTuning, kSpawnerTuningCount> makeRows() {
  std::array<SpawnerTuning, kSpawnerTuningCount> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SpawnerTuning& r = rows[i];
    const LevelTemplates& t = kLevelInfos[i].templates;
    r.level = kLevelInfos[i].level;
    r.roadTemplate = t.road, r.copies = t.copies, r.obstacleTemplate = t.obstacle;
  }
  // Indexes by enum value while the loop fills by position, so `kLevelInfos` must be in `Levels`
  // order; otherwise a block would tune another level's row.
  auto at = [&rows](Levels l) -> SpawnerTuning& { return rows[static_cast<std::size_t>(l)]; };

  // City: the defaults. Zombieland has no spawner of its own either: City's, whose collect mode
  // the zombie cars play.
  {
    SpawnerTuning& r = at(Levels::Bridge);
    r.variant = "SpawnManagerBridge";
    r.bound = 13, r.manyRaces = {20, 10};
    r.narrowWallTapRows = true, r.wallTapInner = 3, r.spin = kNoSpin;
  }
  {
    SpawnerTuning& r = at(Levels::Farmland);
    r.variant = "SpawnManagerFarmland", r.strategy = S::Farmland;
  }
  {
    SpawnerTuning& r = at(Levels::Touge);
    r.variant = "SpawnManagerTouge", r.strategy = S::Touge;
    r.manyRaces = {40, 5}, r.spin = kNoSpin;
    r.hidingCoins = H::LaneBands, r.wallTapTutorialMove = false;
    r.carPosition = {-5, 0.53f, 0};
  }
  {
    SpawnerTuning& r = at(Levels::Wardesert);
    r.variant = "SpawnManagerWardesert";
    r.manyRaces = {20, 10};
    r.checkMagnetOnCheckShield = true;
  }
  {
    SpawnerTuning& r = at(Levels::Desert);
    r.variant = "SpawnManagerDesert";
    // Fewer but wider-spaced rows keep City's reach: 40 * 5 equals 20 * 10, and 25 * 6 equals 15 *
    // 10.
    r.bound = 11.5f, r.fewRaces = {40, 5}, r.manyRaces = {25, 6}, r.threshold = 15;
    r.narrowWallTapRows = true, r.wallTapInner = 2.5f, r.spin = kNoSpin;
    r.turn360X = 7, r.magnetDivisor = 150, r.coinRows = 1;
    r.rotateCopies = true, r.copyRotation = {270, 90, 90}, r.shuffle = true;
    r.hidingCoins = H::SlotNumber, r.wallTapTutorialMove = false;
  }
  {
    SpawnerTuning& r = at(Levels::Rally);
    r.variant = "SpawnManagerRally", r.strategy = S::Rally;
    r.manyRaces = {40, 5}, r.spin = kNoSpin;
    // A coinless level needs three settings together: no magnet, no plain coin rows, and `H::None`
    // for the hiding coins.
    r.magnetDivisor = 0, r.coinRows = 0;
    r.hidingCoins = H::None, r.wallTapTutorialMove = false;
    r.carPosition = {-11, 0.53f, 0};
  }
  {
    SpawnerTuning& r = at(Levels::Port);
    r.variant = "SpawnManagerPort";
    r.bound = 11.5f, r.fewRaces = {25, 8}, r.manyRaces = {25, 8}, r.threshold = 15;
    r.narrowWallTapRows = true, r.wallTapInner = 2.5f, r.spin = kNoSpin;
    r.turn360X = 7, r.magnetDivisor = 150, r.coinRows = 1;
    r.rotateCopies = true, r.copyRotation = {0, 90, 90}, r.shuffle = true;
    r.hidingCoins = H::SlotNumber, r.wallTapTutorialMove = false;
  }
  {
    SpawnerTuning& r = at(Levels::AuBeach);
    r.variant = "SpawnManagerAuBeach";
    r.threshold = 10, r.spin = kNoSpin;
    // The angles are zero, yet the flag matters: it, not the value, decides whether `copyRotation`
    // is used.
    r.rotateCopies = true, r.copyRotation = {0, 0, 0}, r.shuffle = true;
  }
  {
    SpawnerTuning& r = at(Levels::RusWinter);
    r.variant = "SpawnManagerRusWinter";
    r.bound = 13;
    r.narrowWallTapRows = true, r.wallTapInner = 3, r.spin = kNoSpin;
    r.turn360X = 7, r.checkMagnetOnCheckShield = true;
  }
  {
    SpawnerTuning& r = at(Levels::SurfSpot);
    r.variant = "SpawnManagerSurfSpot";
    r.bound = 13, r.manyRaces = {20, 10}, r.threshold = 10;
    r.narrowWallTapRows = true, r.wallTapInner = 3, r.spin = fixedSpin(0, 90, 90);
    r.turn360X = 7, r.checkMagnetOnCheckShield = true;
  }
  {
    SpawnerTuning& r = at(Levels::Formula1);
    r.variant = "SpawnManagerFormula1";
    r.bound = 13, r.manyRaces = {20, 10}, r.threshold = 10;
    r.narrowWallTapRows = true, r.wallTapInner = 3, r.spin = fixedSpin(0, 0, 90);
    r.turn360X = 7, r.checkMagnetOnCheckShield = true;
  }
  {
    SpawnerTuning& r = at(Levels::SkyRocks);
    r.variant = "SpawnManagerSkyRocks";
    r.bound = 13, r.manyRaces = {25, 8}, r.threshold = 10;
    r.narrowWallTapRows = true, r.wallTapInner = 3, r.spin = fixedSpin(90, 0, 0);
    r.turn360X = 7, r.checkMagnetOnCheckShield = true;
  }
  return rows;
}

// Built at compile time, so the rows are ready before any start-up code runs and references to
// them stay valid for the whole program.
constexpr std::array<SpawnerTuning, kSpawnerTuningCount> kRows = makeRows();

// Winding roads: (t from, obstacle x range, coin and power-up x range); the last row is for any
// other t.
constexpr LaneBand kBands[] = {
    {-3, 10.8f, -19.5f, -2.2f},   // -35 <= t < 0
    {-10, 0.9f, -13, -3},         // 0 <= t < 35
    {-20, -1.6f, -4, 3.3f},       // 35 <= t < 70
    {-14, -0.7f, 2.4f, 14},       // 70 <= t < 105
    {-3.3f, 7, 2, 17},            // 105 <= t < 140
    {1.4f, 17.9f, -1, 7},         // 140 <= t < 175
    {1.2f, 7.7f, -11.5f, -0.9f},  // elsewhere
};

}  // namespace

const std::array<SpawnerTuning, kSpawnerTuningCount>& spawnerTunings() { return kRows; }

const SpawnerTuning& spawnerTuning(Levels level) {
  const int i = static_cast<int>(level);
  // Checked on the signed number, before the cast to an unsigned index would turn a negative value
  // into a huge one.
  if (i < 0 || i >= kSpawnerTuningCount) {
    logLine("Spawner: no tuning for level " + std::to_string(i) + "; using City's");
    return kRows[0];
  }
  return kRows[static_cast<std::size_t>(i)];
}

int hardnessLevel(int saved) {
  const int played = playedHardness(saved);
  if (played != saved) logLine("Spawner: Hardness " + std::to_string(saved) + " is not 0, 1 or 2; playing 1");
  return played;
}

// Scales the spacing by chosen / easy, then raises the count to cover the old reach. City's {15,
// 10} on normal: 15 * 15 / 20 = 11.25 gives 11, and a reach of 150 needs 14 rows (154), so {11,
// 14}.
ObstacleRows hardnessRows(ObstacleRows own, int hardness) {
  // Easy leaves here with its rows untouched, as do an unknown difficulty and a spacing that
  // cannot be scaled.
  if (hardness <= 0 || hardness >= static_cast<int>(kHardnessRows.size()) || own.distance <= 0) return own;
  const ObstacleRows& easy = kHardnessRows[0];
  const ObstacleRows& chosen = kHardnessRows[static_cast<std::size_t>(hardness)];
  // Whole numbers throughout: the rows must come out alike on every machine.
  const int distance =
      std::max(1, (2 * own.distance * chosen.distance + easy.distance) / (2 * easy.distance));
  // Taken from the unscaled row, since this is the distance the closer rows must still cover.
  const int reach = own.distance * own.count;
  // Adding `distance - 1` rounds the division up. Desert's {25, 6} on hard: 12.5 rounds to 13, and
  // 150 / 13 becomes 12 rows, reaching 156.
  return {distance, std::max(own.count, (reach + distance - 1) / distance)};
}

// The race count picks the row first; only that row is then scaled.
ObstacleRows SpawnerTuning::rows(int raceCount, int hardness) const {
  return hardnessRows(rows(raceCount), hardness);
}

const LaneBand& laneBand(float t) {
  // Shifting by 35 makes the first band index 0: t = -35 gives 0, t = 0 gives 1, t = 140 gives 5.
  // The range check keeps the index from going negative.
  if (t >= -35 && t < 175) return kBands[static_cast<int>(std::floor((t + 35) / 35))];
  return kBands[6];
}

int hidingCoinRows(HidingCoins kind, int slot) {
  // Slots 5 to 8 give 10, 12, 14 and 16, for every kind except `SlotNumber`, which uses the slot
  // itself.
  return kind == HidingCoins::SlotNumber ? slot : 10 + 2 * (slot - 5);
}

}  // namespace brak
