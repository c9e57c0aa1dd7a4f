// The game's authored data: the ordered car catalogue with its rarity groups, display names and
// video-unlock table, and the quest list (read by core/quests.h). Loaded from data/catalogue.json
// and data/quests.json and checked on load; a broken file gives one message naming the file and
// the entry at fault.
#pragma once

// Index: data model (CarGroup, CarExtras, Catalogue, GameData) / loading / file formats.
//
// Template names follow one scheme; the content layer registers a template under each name:
//   carTemplate            "car/<carName>"              the drivable car
//   fadePanel              "fade/<carName>"             the car's fade panel
//   roads[]                "road/<theme>-<variant>"     e.g. "road/city-a", "road/winter-b"
//   obstacles[]            "obstacle/<kind>"            e.g. "obstacle/cone", "obstacle/zombie",
//                                                       "obstacle/snowman"
//   pillarLeft/pillarRight "pillar/<theme>-left", "pillar/<theme>-right"
//   turn360                "pickup/turn360"
//   shield                 "pickup/shield"
//   hideObstaclesPowerUp   "pickup/hide"
// The loader checks the part before the slash, so that swapped fields are caught.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/loaded.h"
#include "core/quests.h"
#include "core/types.h"

namespace brak {

// Rarity group of a car. Car 0 alone is the starting car; it counts as common in the carousel.
enum class CarGroup : int { Start = 0, Common = 1, Rare = 2, Epic = 3 };

// What the catalogue file says about a car beyond its track record.
struct CarExtras {
  CarGroup group = CarGroup::Common;
  EngineType engineType = EngineType::L4;
  std::uint32_t colour = 0xffffff;  // body paint hint for the renderer, 0xRRGGBB
};

// Obstacle kinds that collect mode runs over for points ("Zombie" and "Snowman" tags); a car
// whose first obstacle is one of them plays its levels in collect mode.
inline constexpr std::array<std::string_view, 6> kCollectableObstacles = {
    "obstacle/zombie",  "obstacle/brute",     "obstacle/runner",
    "obstacle/snowman", "obstacle/snowgiant", "obstacle/snowkid"};
inline bool isCollectableObstacle(std::string_view name) {
  for (std::string_view k : kCollectableObstacles)
    if (k == name) return true;
  return false;
}

// The ordered car catalogue. A car is its index everywhere; index 0 is the starting car. The
// groups follow each other in order: [0, endCommon) common (car 0 included), [endCommon, endRare)
// rare, [endRare, endEpic) epic, and endEpic is the number of cars. Within each group the last
// cars are its video-unlock cars.
struct Catalogue {
  std::vector<LevelSettings> cars;
  std::vector<CarExtras> extras;  // parallel to cars
  // Carousel order: one per car, then the magnet entry, then the shield entry.
  std::vector<std::string> displayNames;
  // By car index: true = unlocked by watching adsPurchaseTarget rewarded videos ("AdsShownCount").
  std::vector<bool> adsPurchaseCarNumbers;
  std::vector<std::int32_t> adsPurchaseTarget;  // 0 where the car is not a video car
  int endCommon = 0;
  int endRare = 0;
  int endEpic = 0;

  int size() const { return static_cast<int>(cars.size()); }
  // The two permanent power-up entries that follow the cars in the carousel.
  int magnetEntry() const { return size(); }
  int shieldEntry() const { return size() + 1; }
  CarGroup groupOf(int carIndex) const { return extras.at(static_cast<std::size_t>(carIndex)).group; }
  // The rarity the screens show, by the group ends: 0 common (the starting car too), 1 rare,
  // 2 epic.
  int rarityOf(int carIndex) const { return carIndex < endCommon ? 0 : carIndex < endRare ? 1 : 2; }

  // The group ends in the forms the screens hold them.
  std::array<int, 2> carGroupsCount() const { return {endCommon, endRare}; }  // carousel
  int commonCount() const { return endCommon; }                               // roulette
  int rareCount() const { return endRare; }
  int epicCount() const { return endEpic; }
  std::array<int, 3> carGroupCount() const { return {endCommon, endRare, endEpic}; }  // run
  // Video-unlock cars at the end of a group.
  int videoCarCount(CarGroup group) const;
  // The roulette's form: video cars at the end of the common group and of the rare group.
  std::array<int, 2> adsCarCount() const {
    return {videoCarCount(CarGroup::Common), videoCarCount(CarGroup::Rare)};
  }
};

// The localisation key of a rarity's name (0 common, 1 rare, 2 epic).
constexpr std::string_view rarityKey(int rarity) {
  return rarity <= 0 ? "common" : rarity == 1 ? "rare" : "epic";
}

struct GameData {
  Catalogue catalogue;
  std::vector<QuestInfo> quests;
};

// `source` is the file name used in messages.
Loaded<Catalogue> parseCatalogue(std::string_view jsonText, std::string_view source);
Loaded<Catalogue> loadCatalogue(const std::filesystem::path& path);

// Loads catalogue.json and quests.json from dataDir and cross-checks them.
Loaded<GameData> loadGameData(const std::filesystem::path& dataDir);

// File format (every field required unless marked optional; unknown fields are refused);
// quests.json is described in core/quests.h.
//
// catalogue.json
//   { "groupEnds": {"common": int, "rare": int, "epic": int},
//     "cars": [ { "carName": text, "group": "start"|"common"|"rare"|"epic",
//                 "engineType": "L4"|"L6"|"V8", "colour": "#RRGGBB",
//                 "videoTarget": int >= 1 (optional: the car is unlocked by that many videos),
//                 "carTemplate", "fadePanel", "pillarLeft", "pillarRight",
//                 "turn360", "shield", "hideObstaclesPowerUp": text,
//                 "roads", "obstacles": [text, ...] (at least one),
//                 "has360", "hasJymkhana", "hasShield", "hasHiding": bool,
//                 "level": [level name, ...] (1 entry, or at least 3, no repeats) }, ... ],
//     "displayNames": [text, ...] (cars in order, then the magnet, then the shield) }

}  // namespace brak
