// The pickups the car collects on the road, one row each: the tag its template carries (and by
// which the car's contacts know it), the template, the mesh it shows and the effect on the car,
// the clip it plays, what the autopilot thinks it is worth, and its volume. The car switches on
// the row's kind; the autopilot, the templates, the meshes and the sounds read the row.
//
// Meshes, effects and clips are named here and resolved by the content layer (content/ owns the
// meshes and the clips); checkPickups says what a table's rows lack.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"

namespace brak {

// What touching the pickup does: the car's contact code switches on it.
enum class PickupKind : std::uint8_t {
  Coin,     // one coin more
  Turn360,  // the car spins once round, for points
  Shield,   // the car survives its next obstacle
  Hiding,   // the obstacles ahead hide for a while
};
inline constexpr std::size_t kPickupKindCount = 4;

struct PickupInfo {
  PickupKind kind = PickupKind::Coin;
  std::string_view tag;  // on the template's root; the car's contacts find the row by it
  // The template: one name for every level, or the level row's field that names the level's own
  // (exactly one of the two).
  std::string_view templateName;
  std::string LevelSettings::*levelTemplate = nullptr;
  std::string_view mesh;    // the content mesh the pickup shows, by its name
  std::string_view effect;  // the content mesh the car shows while the pickup lasts; empty: none
  std::string_view sound;   // the clip played on pickup, by its name
  float worth = 0;          // to the autopilot; an obstacle about to be hit costs 1000 or more
  float volume = 0;         // edge of its cubic trigger volume, metres
  float seconds = 0;        // how long it lasts, scaled seconds; 0: at once or until spent
};

// Every pickup, one row per kind, in PickupKind order.
std::span<const PickupInfo> pickups();
// The row of a kind.
const PickupInfo& pickupInfo(PickupKind kind);
// The row whose tag is `tag`, or null: most things the car touches are not pickups.
const PickupInfo* pickupByTag(std::string_view tag);

// What a table's rows lack for their kinds, one line each ("Shield: no effect"); empty when every
// row has all it needs and each kind has exactly one row. The names of meshes and clips are
// checked by the content layer that owns them.
std::vector<std::string> checkPickups(std::span<const PickupInfo> rows);

}  // namespace brak
